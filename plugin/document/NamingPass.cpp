/*
 * Matches transactions against the protocol's commands by identifier, frame object kinds and
 * checksum type, and writes names, linked values and Static flags into the configuration from the
 * result. The free functions identify a command; NamingPass applies it, with ApplyNamingPass
 * walking mailboxes, nodes, Broadcasters and ErrorHandlers in that order. A transaction or folder
 * is identified before its names are written, because the result decides between the command's
 * names and numbered default ones. An identification result of 0 means no match. The running
 * numbers live in PluginState, and the ones used for names start again at each node, Broadcaster
 * or ErrorHandler.
 */
#include "plugin/document/NamingPass.h"
#include "plugin/document/PropertyNames.h"

#include <optional>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/BroadcastMark.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

// Keys for state_.Text. The node text is shown as it is; the other three go through numbered(), so
// a text "T" with number 2 shows as "T 2".
constexpr int32_t kTextMailbox = 1134;
constexpr int32_t kTextNode = 1117;
constexpr int32_t kTextTransactionsFolder = 1017;
constexpr int32_t kTextTransaction = 1016;
// Separates the name the user gave from the one the system would show, which follows in
// parentheses: "Pump####(Read)" is the user's "Pump" on an element matched to a command "Read".
constexpr const char* kSuffixMark = "####";
constexpr const char* kChecksumType = "[ChecksumType]";

bool hasSuffix(const std::string& name) {
    return name.find(kSuffixMark) != std::string::npos;
}

// pugixml gives an empty string for a missing attribute, so an element without a name and one with
// an empty name look the same to the callers.
std::string nameOf(pugi::xml_node element) {
    return element.attribute("Name").value();
}

// Appends the attribute when it is missing: in pugixml, setting a value on an empty attribute
// handle does nothing, and the value would be lost silently.
void setAttribute(pugi::xml_node element, const char* attribute, const char* value) {
    pugi::xml_attribute a = element.attribute(attribute);
    if (!a) {
        a = element.append_attribute(attribute);
    }
    a.set_value(value);
}

void setName(pugi::xml_node element, const std::string& name) {
    setAttribute(element, "Name", name.c_str());
}

// Flags the direct Property children only. The passes below write "-1" for a value shown as fixed
// and "0" for one that is not.
void setStatic(pugi::xml_node frameObject, const char* flag) {
    for (pugi::xml_node p = frameObject.child(doctype::Property); p;
         p = p.next_sibling(doctype::Property)) {
        setAttribute(p, "Static", flag);
    }
}

std::string numbered(const std::string& base, int32_t number) {
    return base + " " + std::to_string(number);
}

// The command half a transaction of this direction is compared with; none for a direction that
// is neither query nor response.
std::shared_ptr<CModbusTransaction> halfFor(CModbusCommands& commands, int32_t command,
                                            int32_t direction) {
    if (direction == kDirectionQuery) {
        return commands.Query(command);
    }
    if (direction == kDirectionResponse) {
        return commands.Response(command);
    }
    return nullptr;
}

int32_t instanceTypeOf(pugi::xml_node transaction, pugi::xml_node options) {
    return qel::ToInt32(LookupPropertyValue(transaction, kInstanceType, options));
}

// Compares kind by kind. The caller has already made sure that both sides have the same length,
// since the loop is bounded by the objects alone. The half counts positions from 1, so objects[0]
// is held against ID(1).
bool frameMatches(const std::vector<pugi::xml_node>& objects, const CModbusTransaction& half,
                  pugi::xml_node options) {
    for (size_t j = 0; j < objects.size(); ++j) {
        const auto position = static_cast<int16_t>(j + 1);
        const std::string type(TypeOf(objects[j]));
        if (KindID(type) != half.ID(position)) {
            return false;
        }
        // For every kind but the checksum, the kind alone decides. Two commands with the same
        // kinds in the same order can still differ in their checksum type.
        if (half.ID(position) != kind::Checksum) {
            continue;
        }
        double expected = qel::ToInt16(half.Value(position));
        // -1 in the command means that it names no checksum type of its own, so the Default of the
        // options' definition is expected instead. Without a definition the -1 stays and is
        // compared as it is.
        if (expected == -1) {
            const pugi::xml_node definition =
                PropertyDefinition(OptionsFolder(options, type), kChecksumType);
            if (definition) {
                expected = qel::ChildNumber("Default", definition);
            }
        }
        if (LookupPropertyValue(objects[j], kChecksumType, options) != expected) {
            return false;
        }
    }
    return true;
}

// IdentifyCommand among the commands `considered` lets through.
template <typename Considered>
int32_t identify(CModbusCommands* commands, pugi::xml_node transaction, pugi::xml_node options,
                 bool anyId, const Considered& considered) {
    // Lets callers hand over state_.Commands.get() unchecked: no command list, or an empty one,
    // identifies nothing.
    if (commands == nullptr || commands->Count() == 0) {
        return 0;
    }
    // Other directions match no command. Leaving here also keeps halfFor out of its null branch,
    // which matters because the loop below uses the half without a check.
    const int32_t direction = instanceTypeOf(transaction, options);
    if (direction != kDirectionQuery && direction != kDirectionResponse) {
        return 0;
    }
    const std::vector<pugi::xml_node> objects = FrameObjects(transaction);
    const auto n = static_cast<int32_t>(objects.size());
    const int32_t idPosition = commands->CommandIDRef();
    // Without an identifier position there is no object to read the identifier from: the frame
    // alone decides, as for the error handler's commands.
    const bool compareId = !anyId && idPosition >= 0;
    // Looked up at the first candidate that needs it and kept for the rest. If the lookup raises,
    // it does so only when some command got as far as the comparison.
    std::optional<double> identifier;
    for (int32_t i = 1; i <= commands->Count(); ++i) {
        // idPosition counts from 0: with 1, the frame needs at least two objects and objects[1] is
        // read below, so this test must stay ahead of that access. A negative position lets every
        // length through. The test holds with anyId as well, although the identifier is then not
        // read.
        if (n < idPosition + 1 || !considered(i)) {
            continue;
        }
        if (compareId) {
            if (!identifier) {
                identifier =
                    LookupPropertyValue(objects[static_cast<size_t>(idPosition)], kValue, options);
            }
            if (*identifier != commands->CommandID(i)) {
                continue;
            }
        }
        const auto half = halfFor(*commands, i, direction);
        if (n != half->Count()) {
            continue;
        }
        // The first match in list order wins, so where two commands accept the same frame, their
        // order in the list decides.
        if (frameMatches(objects, *half, options)) {
            return i;
        }
    }
    return 0;
}

} // namespace

int32_t IdentifyCommand(CModbusCommands* commands, pugi::xml_node transaction,
                        pugi::xml_node options, bool anyId) {
    // Lets every command through, those of the broadcast and error handler types included.
    return identify(commands, transaction, options, anyId, [](int32_t) { return true; });
}

int32_t IdentifyBroadcastCommand(CModbusCommands* commands, pugi::xml_node transaction,
                                 pugi::xml_node options) {
    // Broadcast commands get a round of their own first. A single round over all commands could
    // stop at an earlier command of another type that accepts the same frame.
    const int32_t broadcast = identify(commands, transaction, options, false, [&](int32_t i) {
        return IsBroadcastType(commands->TypeOfCommand(i));
    });
    return broadcast != 0 ? broadcast : IdentifyCommand(commands, transaction, options, false);
}

int32_t IdentifyErrorHandlerCommand(CModbusCommands* commands, pugi::xml_node transaction,
                                    pugi::xml_node options) {
    // With anyId set, commands of the error handler type are told apart only by direction, frame
    // length, kinds and checksum type.
    return identify(commands, transaction, options, true,
                    [&](int32_t i) { return IsErrorHandlerType(commands->TypeOfCommand(i)); });
}

int32_t IdentifyFolderCommand(CModbusCommands* commands, pugi::xml_node folder,
                              pugi::xml_node options) {
    // Each transaction is compared with the one before it, which is enough to prove them all
    // equal. Results 3 and 3 give 3; 3 and 5, or 3 and 0, give 0. A folder without transactions
    // gives 0 too.
    int32_t command = 0;
    bool first = true;
    bool agree = true;
    // Every transaction is identified, so that a value that is no number is told wherever it
    // stands.
    for (const pugi::xml_node t : ChildrenOfType(folder, doctype::Transaction)) {
        const int32_t identified = IdentifyCommand(commands, t, options, false);
        agree = agree && (first || identified == command);
        command = identified;
        first = false;
    }
    return agree ? command : 0;
}

// Collects the elements that can show a command's name, in the order ApplyNamingPass visits them.
// Under message scheme 3 a node's transactions are named singly; under the others the folder
// carries the command's name, so its transactions are left out. A change to the walk in nameNode
// has to be repeated here.
std::vector<pugi::xml_node> CommandNamedElements(pugi::xml_node config, int32_t messageScheme) {
    std::vector<pugi::xml_node> named;
    const auto add = [&named](const std::vector<pugi::xml_node>& elements) {
        named.insert(named.end(), elements.begin(), elements.end());
    };
    for (const pugi::xml_node node : DescendantsOfType(config, doctype::Node)) {
        add(messageScheme == 3 ? DescendantsOfType(node, doctype::Transaction)
                               : ChildrenOfType(node, doctype::Transactions));
    }
    for (const char* holder : {doctype::Broadcaster, doctype::ErrorHandler}) {
        for (const pugi::xml_node h : DescendantsOfType(config, holder)) {
            add(DescendantsOfType(h, doctype::Transaction));
        }
    }
    return named;
}

// Chooses the same identification the naming pass uses for the element, so both must change
// together. The nearest Broadcaster or ErrorHandler above a transaction decides; with neither, the
// plain identification applies.
int32_t CommandOfNamedElement(CModbusCommands* commands, pugi::xml_node element,
                              pugi::xml_node options) {
    if (HasType(element, doctype::Transactions)) {
        return IdentifyFolderCommand(commands, element, options);
    }
    for (pugi::xml_node holder = element.parent(); holder; holder = holder.parent()) {
        if (HasType(holder, doctype::Broadcaster)) {
            return IdentifyBroadcastCommand(commands, element, options);
        }
        if (HasType(holder, doctype::ErrorHandler)) {
            return IdentifyErrorHandlerCommand(commands, element, options);
        }
    }
    return IdentifyCommand(commands, element, options, false);
}

// Without a mark, find returns npos and substr gives back the whole name. With several, everything
// from the first one on is cut.
std::string StripNameSuffix(const std::string& name) {
    return name.substr(0, name.find(kSuffixMark));
}

// Writes the name in any case but reports a change only when a name that was not empty gives way
// to a different one; a first name is no change. The comparison has to come before setName,
// because the old attribute is the very one being overwritten.
bool SetNameIfChanged(pugi::xml_node element, const std::string& newName) {
    const pugi::xml_attribute old = element.attribute("Name");
    const bool changed = old && *old.value() != '\0' && newName != old.value();
    setName(element, newName);
    return changed;
}

// For transactions whose frame objects take nothing from a command: flags left by an earlier match
// would otherwise keep showing values as fixed.
void ClearStaticFlags(pugi::xml_node transaction) {
    for (const pugi::xml_node object : FrameObjects(transaction)) {
        setStatic(object, "0");
    }
}

// Hands a frame object's values to the object of the same name in the neighbouring transaction of
// the folder. The match is by name, so the frame object must have its final name before the call.
void CopyPartnerValues(pugi::xml_node transaction, pugi::xml_node frameObject) {
    try {
        if (!HasType(transaction.parent(), doctype::Transactions)) {
            return;
        }
        // The element before the transaction is preferred; the one after it is taken only when
        // there is none. Text and comment nodes count as siblings in pugixml and are stepped over.
        pugi::xml_node partner = transaction.previous_sibling();
        while (partner && partner.type() != pugi::node_element) {
            partner = partner.previous_sibling();
        }
        if (!partner) {
            partner = transaction.next_sibling();
            while (partner && partner.type() != pugi::node_element) {
                partner = partner.next_sibling();
            }
        }
        if (!partner) {
            return;
        }
        // Found by comparing the attribute, so a name with quotes or apostrophes is no query.
        const pugi::xml_node target = qel::FindByAttribute("Name", nameOf(frameObject), partner);
        if (!target) {
            return;
        }
        // The partner's properties lead: one the source lacks keeps its value, and none is added.
        // Only Value is copied, so Static stays each object's own.
        for (pugi::xml_node p = target.child(doctype::Property); p;
             p = p.next_sibling(doctype::Property)) {
            const pugi::xml_node source = OwnProperty(frameObject, p.attribute("Name").value());
            if (!source) {
                continue;
            }
            setAttribute(p, "Value", source.attribute("Value").value());
        }
    } catch (const std::exception&) {
        // Copying is a convenience: a failure leaves the partner as it was.
    }
}

NamingPass::NamingPass(PluginState& state) : state_(state) {}

int32_t NamingPass::IdentifyCommand(pugi::xml_node transaction, pugi::xml_node options,
                                    bool anyId) const {
    // The namespace is needed: unqualified, the name would find this method, whose parameters do
    // not fit.
    return kiv::IdentifyCommand(state_.Commands.get(), transaction, options, anyId);
}

// Needs a command list. The callers ask only for commands of 1 or more, and identification gives
// those only when a list exists.
std::string NamingPass::commandName(int32_t command) const {
    return state_.Commands->Name(command);
}

void NamingPass::ResetFrameObjectUserNames(pugi::xml_node transaction, int32_t command) const {
    // Without a match, direct children marked "2" become user-named and so keep the name they
    // show, since NumberFrameObjects renames only objects marked System.
    if (command <= 0) {
        for (pugi::xml_node c = transaction.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element &&
                std::string_view(c.attribute("UserName").value()) == "2") {
                SetUserName(c, namedby::User);
            }
        }
        return;
    }
    // find_node serves as a walk here: the predicate always returns false, so the search does not
    // stop before the last descendant. On a match even frame objects the user named are handed
    // over to the command.
    transaction.find_node([](pugi::xml_node n) {
        if (IsFrameObject(n)) {
            SetUserName(n, namedby::Command);
        }
        return false;
    });
}

// Names a transaction by its direction, with OutName for queries and InName for responses. Only
// the marks User and System are acted on; with another mark the name stays.
void NamingPass::NameTransaction(pugi::xml_node transaction, pugi::xml_node options) {
    const int32_t direction = instanceTypeOf(transaction, options);
    const std::string inName = state_.Commands ? state_.Commands->InName : std::string();
    const std::string outName = state_.Commands ? state_.Commands->OutName : std::string();
    const bool query = direction == kDirectionQuery;
    const bool response = direction == kDirectionResponse;
    const int32_t namedBy = UserNameOf(transaction);
    if (namedBy == namedby::User) {
        const std::string name = nameOf(transaction);
        // A suffix from an earlier pass stays as it is, so repeated passes do not pile up
        // suffixes.
        if (hasSuffix(name) || (!query && !response)) {
            return;
        }
        const std::string& directionName = query ? outName : inName;
        // The user typed what the system would show, upper and lower case aside, so the
        // transaction is the system's again and later passes may rename it.
        if (equalsNoCase(name, directionName)) {
            SetUserName(transaction, namedby::System);
        } else {
            setName(transaction, name + "####(" + directionName + ")");
        }
        return;
    }
    if (namedBy != namedby::System) {
        return;
    }
    if (state_.MessageScheme != 3) {
        if (query) {
            setName(transaction, outName);
        } else if (response) {
            setName(transaction, inName);
        }
        return;
    }
    // Queries and responses count separately: with the names "Out" and "In", the sequence query,
    // response, query becomes "Out 1", "In 1", "Out 2". When both names are empty, one shared
    // count is used whatever the direction.
    if (inName.empty() && outName.empty()) {
        setName(transaction, numbered(state_.Text(kTextTransaction), ++state_.NumberingCounter));
    } else if (query) {
        setName(transaction, numbered(outName, ++state_.OutCounter));
    } else if (response) {
        setName(transaction, numbered(inName, ++state_.InCounter));
    }
}

// Gives default names kind by kind, so the numbers count objects of the same kind and not
// positions in the frame.
void NamingPass::NumberFrameObjects(pugi::xml_node transaction) const {
    for (int16_t position = 1; position <= static_cast<int16_t>(frameObjectKinds().size());
         ++position) {
        const std::string kindName = KindNameByIndex(position);
        if (!state_.Kinds().KindPresent(KindID(kindName))) {
            continue;
        }
        const std::vector<pugi::xml_node> objects = ChildrenOfType(transaction, kindName);
        const std::string local = LocalKindName(kindName, state_.Texts());
        int32_t running = 0;
        for (const pugi::xml_node object : objects) {
            if (UserNameOf(object) != namedby::System) {
                continue;
            }
            // Whether a number is shown depends on all objects of the kind, but only system-named
            // ones advance it. Of three, with the second named by the user, the first gets 1 and
            // the third gets 2; a lone object shows the bare kind name.
            ++running;
            setName(object, objects.size() < 2 ? local : numbered(local, running));
        }
    }
}

void NamingPass::NameFrameObjectsFromCommand(int32_t command, pugi::xml_node transaction,
                                             pugi::xml_node options) const {
    if (!state_.Commands) {
        return;
    }
    const int32_t direction = instanceTypeOf(transaction, options);
    const auto half = halfFor(*state_.Commands, command, direction);
    if (!half) {
        return;
    }
    const std::vector<pugi::xml_node> objects = FrameObjects(transaction);
    // A frame shorter than the command's is named as far as it goes.
    const auto count = std::min<size_t>(static_cast<size_t>(half->Count()), objects.size());
    for (size_t i = 0; i < count; ++i) {
        const pugi::xml_node object = objects[i];
        const auto j = static_cast<int16_t>(i + 1);
        SetUserName(object, namedby::Command);
        // The name has to be in place before CopyPartnerValues below, which looks for its
        // counterpart by it.
        setName(object, half->Name(j));
        // A linked field takes its value from the property the command names, replacing whatever
        // was entered. This comes before the copy below, so that the partner receives the linked
        // value and not the old one.
        if (!half->Link(j).empty()) {
            if (pugi::xml_node value = qel::FindByAttribute("Name", kValue, object)) {
                const double linked = InheritedValue(half->Link(j), object, options);
                setAttribute(value, "Value", qel::FormatDouble(linked).c_str());
            }
        }
        // Master holds the direction whose transaction leads for this field. Only that transaction
        // passes its values on; copying from both would let the one handled last win.
        if (half->Master(j) > 0 && half->Master(j) == direction) {
            CopyPartnerValues(transaction, object);
        }
        setStatic(object, half->IsStatic(j) ? "-1" : "0");
    }
}

void NamingPass::LinkFrameObjectsFromLayout(pugi::xml_node transaction,
                                            pugi::xml_node options) const {
    if (!state_.Commands) {
        return;
    }
    std::shared_ptr<CModbusTransaction> layout;
    try {
        // Identification numbers commands from 1; number 0 asks for the protocol's general frame
        // layout, which serves transactions that match no command.
        layout = halfFor(*state_.Commands, 0, instanceTypeOf(transaction, options));
    } catch (const qel::AutomationError& e) {
        // A protocol without a frame layout links nothing.
        if (e.number() != qel::rterr::ObjectNotSet) {
            throw;
        }
    }
    if (!layout) {
        return;
    }
    const std::vector<pugi::xml_node> objects = FrameObjects(transaction);
    const auto count = std::min<size_t>(static_cast<size_t>(layout->Count()), objects.size());
    for (size_t i = 0; i < count; ++i) {
        const auto j = static_cast<int16_t>(i + 1);
        // Only an object of the kind the layout has there stands for the linked field.
        if (layout->Link(j).empty() || KindID(std::string(TypeOf(objects[i]))) != layout->ID(j)) {
            continue;
        }
        if (pugi::xml_node value = qel::FindByAttribute("Name", kValue, objects[i])) {
            const double linked = InheritedValue(layout->Link(j), objects[i], options);
            setAttribute(value, "Value", qel::FormatDouble(linked).c_str());
            // An edit would be overwritten by the next pass: the value is shown as fixed.
            setAttribute(value, "Static", "-1");
        }
    }
}

void NamingPass::nameUnmatched(pugi::xml_node transaction, pugi::xml_node options) const {
    // Clearing must come before linking: LinkFrameObjectsFromLayout sets "-1" on the values it
    // fills in, and a later clear would wipe that out.
    NumberFrameObjects(transaction);
    ClearStaticFlags(transaction);
    LinkFrameObjectsFromLayout(transaction, options);
}

// Returns true when a name was replaced in a way the steps below report; mailbox, node and frame
// object names do not count towards it. NodeCount, FolderCount and TransactionCount are only added
// to here, so their starting values are up to the caller.
bool NamingPass::ApplyNamingPass(pugi::xml_node config, pugi::xml_node options) {
    const pugi::xml_node root = RootElement(config);
    if (!root) {
        return false;
    }
    bool changed = false;
    nameMailboxes(root);
    const std::vector<pugi::xml_node> nodes = DescendantsOfType(root, doctype::Node);
    for (const pugi::xml_node node : nodes) {
        // The call stands left of || on purpose: the other way round, the first change would
        // short-circuit and the remaining nodes would go unnamed. The same holds for the loops
        // below.
        changed = nameNode(node, options) || changed;
    }
    for (const pugi::xml_node broadcaster : DescendantsOfType(root, doctype::Broadcaster)) {
        state_.NumberingCounter = 0;
        for (const pugi::xml_node t : DescendantsOfType(broadcaster, doctype::Transaction)) {
            changed = nameBroadcasterTransaction(t, options) || changed;
        }
    }
    for (const pugi::xml_node handler : DescendantsOfType(root, doctype::ErrorHandler)) {
        changed = nameErrorHandler(handler, options) || changed;
    }
    return changed;
}

void NamingPass::nameMailboxes(pugi::xml_node root) const {
    int32_t number = 0;
    for (const pugi::xml_node mailbox : DescendantsOfType(root, doctype::Mailbox)) {
        // Preloaded mailboxes are neither named nor counted. With a PreloadedCount of 2 and
        // mailboxes 1 to 5, mailbox 3 gets number 1; if the user named mailbox 4, mailbox 5 still
        // gets number 3.
        if (MailboxIndexOf(mailbox) <= state_.PreloadedCount) {
            continue;
        }
        // A name given in the message editor stays; the others keep their place in the count.
        ++number;
        if (UserNameOf(mailbox) != namedby::User) {
            setName(mailbox, numbered(state_.Text(kTextMailbox), number));
        }
    }
}

bool NamingPass::nameNode(pugi::xml_node node, pugi::xml_node options) {
    ++state_.NodeCount;
    if (UserNameOf(node) == namedby::System) {
        setName(node, state_.Text(kTextNode));
    }
    // The numbers start again in each node, so names such as "Out 1" can occur once per node.
    state_.NumberingCounter = 0;
    state_.InCounter = 0;
    state_.OutCounter = 0;
    state_.FolderNumberingCounter = 0;
    bool changed = false;
    if (state_.MessageScheme == 3) {
        for (const pugi::xml_node t : DescendantsOfType(node, doctype::Transaction)) {
            changed = nameDirectTransaction(t, options) || changed;
        }
        return changed;
    }
    for (const pugi::xml_node folder : ChildrenOfType(node, doctype::Transactions)) {
        changed = nameFolder(folder, options) || changed;
    }
    return changed;
}

bool NamingPass::nameDirectTransaction(pugi::xml_node transaction, pugi::xml_node options) {
    ++state_.TransactionCount;
    const int32_t command = IdentifyCommand(transaction, options, false);
    ResetFrameObjectUserNames(transaction, command);
    // A matched transaction always shows its command's name; whether that is a change is judged
    // against the name it showed before this pass, not against the direction name set on the way.
    const std::string before = nameOf(transaction);
    // Runs for a matched transaction too, because it advances the counters: of three system-named
    // queries with the second one matched, the others are numbered 1 and 3.
    NameTransaction(transaction, options);
    if (command < 1) {
        nameUnmatched(transaction, options);
        // Default names given to an unmatched transaction are not reported as a change.
        return false;
    }
    setName(transaction, before);
    const bool changed = SetNameIfChanged(transaction, commandName(command));
    NameFrameObjectsFromCommand(command, transaction, options);
    return changed;
}

// Settles a user's name against the command's. Equal apart from case, the element goes back to the
// system and nothing is reported; otherwise the command's name is appended as a suffix. Callers
// check hasSuffix first, or a second suffix would be added.
bool NamingPass::markUserName(pugi::xml_node element, const std::string& name) const {
    const std::string current = nameOf(element);
    if (equalsNoCase(current, name)) {
        SetUserName(element, namedby::System);
        return false;
    }
    setName(element, current + "####(" + name + ")");
    return true;
}

bool NamingPass::nameFolder(pugi::xml_node folder, pugi::xml_node options) {
    // Adds two per folder without looking at how many transactions it holds.
    state_.TransactionCount += 2;
    ++state_.FolderCount;
    const std::vector<pugi::xml_node> transactions = ChildrenOfType(folder, doctype::Transaction);
    const int32_t command = IdentifyFolderCommand(state_.Commands.get(), folder, options);
    for (const pugi::xml_node t : transactions) {
        NameTransaction(t, options);
    }
    // Has to run before the naming below: NumberFrameObjects goes by the marks this leaves.
    for (const pugi::xml_node t : transactions) {
        ResetFrameObjectUserNames(t, command);
    }
    bool changed = false;
    const int32_t namedBy = UserNameOf(folder);
    if (namedBy == namedby::User) {
        if (command < 1) {
            // The command no longer matches, so its suffix goes: "Pump####(Read)" becomes "Pump",
            // which counts as a change.
            changed = SetNameIfChanged(folder, StripNameSuffix(nameOf(folder)));
            // Flags and links are refreshed as in nameUnmatched, but the frame objects of a
            // user-named folder are not renumbered.
            for (const pugi::xml_node t : transactions) {
                ClearStaticFlags(t);
                LinkFrameObjectsFromLayout(t, options);
            }
        } else {
            if (!hasSuffix(nameOf(folder))) {
                changed = markUserName(folder, commandName(command));
            }
            // Linked values follow their properties whatever the folder is called: a renamed
            // folder's telegrams still go to its node's slave address.
            for (const pugi::xml_node t : transactions) {
                NameFrameObjectsFromCommand(command, t, options);
            }
        }
    } else if (namedBy == namedby::System) {
        if (command < 1) {
            // Only system-named folders without a command use up a number, so their numbering has
            // no gaps where matched or user-named folders stand between them.
            ++state_.FolderNumberingCounter;
            changed = SetNameIfChanged(folder, numbered(state_.Text(kTextTransactionsFolder),
                                                        state_.FolderNumberingCounter));
            for (const pugi::xml_node t : transactions) {
                nameUnmatched(t, options);
            }
        } else {
            changed = SetNameIfChanged(folder, commandName(command));
            for (const pugi::xml_node t : transactions) {
                NameFrameObjectsFromCommand(command, t, options);
            }
        }
    }
    return changed;
}

void NamingPass::markBroadcast(pugi::xml_node transaction, pugi::xml_node options) const {
    const BroadcastMark mark = BroadcastMarkOf(state_.Commands.get(), transaction, options);
    if (mark.property.empty()) {
        return;
    }
    // Whatever brought the transaction here (a paste of a node's transaction carries the node's
    // address), it reaches every device: the file and the gateway keep a transaction in the
    // Broadcaster only by that value.
    pugi::xml_node property = OwnProperty(transaction, mark.property);
    // A transaction without the property gets one of its own, with the Type and Name it needs to
    // be found by the next pass.
    if (!property) {
        property = transaction.append_child(doctype::Property);
        property.append_attribute("Type").set_value(doctype::Property);
        property.append_attribute("Name").set_value(mark.property.c_str());
    }
    setAttribute(property, "Value", qel::FormatDouble(mark.broadcastValue).c_str());
}

bool NamingPass::nameBroadcasterTransaction(pugi::xml_node transaction, pugi::xml_node options) {
    ++state_.TransactionCount;
    // Comes first, so that identification and naming already work on the transaction with its
    // broadcast value.
    markBroadcast(transaction, options);
    const int32_t command = IdentifyBroadcastCommand(state_.Commands.get(), transaction, options);
    ResetFrameObjectUserNames(transaction, command);
    return nameOwnTransaction(transaction, command, options);
}

// Names a transaction that stands outside a node, for Broadcasters and ErrorHandlers alike; they
// differ only in how the command was found. NameTransaction is not involved, so the direction
// names play no part and a user's name takes the command's name as its suffix.
bool NamingPass::nameOwnTransaction(pugi::xml_node transaction, int32_t command,
                                    pugi::xml_node options) {
    const int32_t namedBy = UserNameOf(transaction);
    bool changed = false;
    if (namedBy == namedby::User) {
        if (command < 1) {
            changed = SetNameIfChanged(transaction, StripNameSuffix(nameOf(transaction)));
            nameUnmatched(transaction, options);
        } else {
            if (!hasSuffix(nameOf(transaction))) {
                changed = markUserName(transaction, commandName(command));
            }
            NameFrameObjectsFromCommand(command, transaction, options);
        }
    } else if (namedBy == namedby::System) {
        if (command < 1) {
            // Only unmatched, system-named transactions advance the counter: unmatched, matched,
            // unmatched are numbered 1, not at all, and 2.
            changed = SetNameIfChanged(
                transaction, numbered(state_.Text(kTextTransaction), ++state_.NumberingCounter));
            nameUnmatched(transaction, options);
        } else {
            changed = SetNameIfChanged(transaction, commandName(command));
            NameFrameObjectsFromCommand(command, transaction, options);
        }
    }
    return changed;
}

bool NamingPass::nameErrorHandler(pugi::xml_node handler, pugi::xml_node options) {
    // The handler's transactions keep the slave address they were given: what the gateway
    // receives in place of an answer comes from no particular node, and the file and the gateway
    // give back the address each was written with.
    state_.NumberingCounter = 0;
    bool changed = false;
    for (const pugi::xml_node t : DescendantsOfType(handler, doctype::Transaction)) {
        ++state_.TransactionCount;
        // A handler's transaction is matched without regard to its identifier, and its frame
        // objects then take the names of the command found.
        const int32_t command = IdentifyErrorHandlerCommand(state_.Commands.get(), t, options);
        ResetFrameObjectUserNames(t, command);
        changed = nameOwnTransaction(t, command, options) || changed;
    }
    return changed;
}

} // namespace kiv
