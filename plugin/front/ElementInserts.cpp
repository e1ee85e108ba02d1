/*
 * Carries out the host's insert commands on the configuration document. An Add operation looks up
 * the target by its key, builds the new element in a Scratch document, copies it into the
 * configuration with insert, and has finish replace the key with the reply words. The Build
 * functions do the making: frame objects take their properties from the options, and transactions
 * made from a command take their frame from state.Commands. The order matters, because the key is
 * gone once finish has run, and a throw must come before insert to leave the configuration alone.
 */
#include "plugin/front/ElementInserts.h"

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/BroadcastMark.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/MailboxBooks.h"
#include "plugin/document/MessageScheme.h"
#include "plugin/document/NodeLimit.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/TreeEditing.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {
namespace {

constexpr int32_t kTextBroadcaster = 1133;
constexpr int32_t kTextMailbox = 1134;
constexpr const char* kInstanceType = "[InstanceType]";

int32_t kKindData() {
    return KindID("Data");
}
int32_t kKindVariableData() {
    return KindID("VariableDataObject");
}

// An element made in a scratch document of its own, so that a builder that fails half way
// leaves the configuration untouched.
struct Scratch {
    pugi::xml_document doc;
    // Members are initialised in declaration order, so doc must stay above holder, which is
    // appended to it. insert copies holder's children, so this wrapper itself does not reach the
    // configuration.
    pugi::xml_node holder = doc.append_child("Scratch");
};

pugi::xml_node newElement(pugi::xml_node into, const std::string& type, const std::string& name) {
    pugi::xml_node e = into.append_child(type.c_str());
    e.append_attribute("Type").set_value(type.c_str());
    e.append_attribute("Name").set_value(name.c_str());
    return e;
}

void addProperty(pugi::xml_node into, const std::string& name, double value, bool typed) {
    pugi::xml_node p = into.append_child(doctype::Property);
    if (typed) {
        p.append_attribute("Type").set_value(doctype::Property);
    }
    p.append_attribute("Name").set_value(name.c_str());
    p.append_attribute("Value").set_value(qel::FormatDouble(value).c_str());
}

// Inserts copies of the built elements before the target (in its parent), as its last children
// or as its first children.
enum class Place { Before, LastChild, FirstChild };
void insert(pugi::xml_node target, pugi::xml_node holder, Place place) {
    // pugixml answers an insertion through an empty parent with an empty node and no error, so
    // without this throw the caller would go on to report success with nothing added.
    if (place == Place::Before && !target.parent()) {
        throw qel::AutomationError(qel::rterr::InvalidCall, "Action",
                                   "Nothing can be inserted in front of the configuration's root");
    }
    // Taken once, before the loop, so that several built elements keep their order: A and B put
    // before X give A, B, X, whereas asking for the first child each time would give B, A, X.
    pugi::xml_node firstChild = target.first_child();
    for (pugi::xml_node built = holder.first_child(); built; built = built.next_sibling()) {
        switch (place) {
        case Place::Before:
            target.parent().insert_copy_before(built, target);
            break;
        case Place::LastChild:
            target.append_copy(built);
            break;
        case Place::FirstChild:
            firstChild ? target.insert_copy_before(built, firstChild) : target.append_copy(built);
            break;
        }
    }
}

// Overwrites the key the element was found by, so it has to follow RequireElement; it also follows
// insert, so that a failed insertion does not set Changed.
void finish(PluginState& state, std::string& nodeKey, std::string words) {
    nodeKey = std::move(words);
    state.Changed = true;
}

// The words are joined without a separator. A child with both flags set gives
// ExpandedRebuildLastChildLabelEdit; an element put before the target gives Rebuild, plus
// LabelEdit if asked, and expandedWhenChild is then ignored.
std::string replyOf(bool before, bool expandedWhenChild, bool labelEdit) {
    std::string r;
    if (!before && expandedWhenChild) {
        r += reply::Expanded;
    }
    r += reply::Rebuild;
    if (!before) {
        r += reply::LastChild;
    }
    if (labelEdit) {
        r += reply::LabelEdit;
    }
    return r;
}

CModbusCommands& commands(PluginState& state) {
    if (!state.Commands) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action",
                                   "The command list of the protocol has not been loaded");
    }
    return *state.Commands;
}

} // namespace

std::shared_ptr<pugi::xml_document> CopyDocument(const pugi::xml_document& from) {
    auto copy = std::make_shared<pugi::xml_document>();
    copy->reset(from);
    return copy;
}

// Gives the new object one Property for each Property definition in the kind's options folder,
// holding that definition's Default. Both checks come before newElement, so a raise does not leave
// a half-made object in into.
pugi::xml_node BuildFrameObject(pugi::xml_node into, int32_t kindID, pugi::xml_node options,
                                int32_t instanceType) {
    const std::string kindName = KindName(kindID);
    const pugi::xml_node folder = FindOptionFolder(kindName, options);
    if (kindName.empty() || !folder) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action",
                                   "The options describe no frame object of kind " +
                                       std::to_string(kindID));
    }
    pugi::xml_node object = newElement(into, kindName, kindName);
    // For instance 1, the [Address] of the two data kinds starts 512 above the option's default: a
    // Default of 2 becomes 514, but stays 2 for instance 2. Other kinds and properties keep their
    // defaults.
    const bool shifted =
        (kindID == kKindData() || kindID == kKindVariableData()) && instanceType == 1;
    for (pugi::xml_node def = folder.first_child(); def; def = def.next_sibling()) {
        if (std::string_view(def.attribute("Type").value()) != doctype::Property) {
            continue;
        }
        const std::string name = def.attribute("Name").value();
        double value = qel::ChildNumber("Default", def);
        if (shifted && name == "[Address]") {
            value += 512;
        }
        addProperty(object, name, value, false);
    }
    return object;
}

pugi::xml_node BuildEmptyTransaction(pugi::xml_node into, int32_t instanceType) {
    pugi::xml_node t = newElement(into, doctype::Transaction, doctype::Transaction);
    addProperty(t, kInstanceType, instanceType, false);
    return t;
}

// Builds one side of a command: instance 2 takes the Response frame, any other value the Query
// frame. The frame says which objects to make and in what order, and its values then replace the
// options' defaults.
pugi::xml_node BuildTransactionFromCommand(PluginState& state, pugi::xml_node into,
                                           int32_t commandIndex, int32_t instance,
                                           pugi::xml_node options, bool withBroadcast) {
    CModbusCommands& list = commands(state);
    const std::shared_ptr<CModbusTransaction> frame =
        instance == 2 ? list.Response(commandIndex) : list.Query(commandIndex);
    pugi::xml_node t = newElement(into, doctype::Transaction, doctype::Transaction);
    addProperty(t, kInstanceType, instance, false);
    for (int16_t i = 1; i <= frame->Count(); ++i) {
        pugi::xml_node object = BuildFrameObject(t, frame->ID(i), options, instance);
        SetUserName(object, namedby::Command);
        // A negative value leaves the option's default in place; 0 is a real value and is written.
        // With a default of 5, a frame value of 0 gives 0, while -1 leaves 5.
        if (frame->Value(i) > -1) {
            for (pugi::xml_node p : object.children(doctype::Property)) {
                if (std::string_view(p.attribute("Name").value()) == "[Value]") {
                    p.attribute("Value").set_value(qel::FormatDouble(frame->Value(i)).c_str());
                    break;
                }
            }
        }
    }
    // Types 0 and 1 add nothing to the transaction; a type of 3 adds [ErrorType] with the value 3.
    if (list.TypeOfCommand(commandIndex) > 1) {
        addProperty(t, "[ErrorType]", list.TypeOfCommand(commandIndex), true);
    }
    if (withBroadcast) {
        if (const BroadcastMark mark = BroadcastMarkOfFrame(list, *frame); !mark.property.empty()) {
            addProperty(t, mark.property, mark.broadcastValue, true);
        }
    }
    return t;
}

void AddNode(PluginState& state, std::string& nodeKey, pugi::xml_node config,
             const std::string& typeName, bool before) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    // The menus hide New Node at the limit, but a command kept from a click made earlier, or sent
    // without the menu, must not pass it either.
    if (typeName == doctype::Node && NodeLimitRefused(state, config, 1)) {
        return;
    }
    Scratch s;
    newElement(s.holder, typeName, typeName);
    insert(target, s.holder, before ? Place::Before : Place::LastChild);
    finish(state, nodeKey, replyOf(before, false, true));
}

// The command list is needed for the broadcast mark alone, so an ordinary transaction can be added
// before the list is loaded. An instanceType of 0 or less leaves [InstanceType] out.
void AddTransaction(PluginState& state, std::string& nodeKey, pugi::xml_node config, bool before,
                    bool broadcast, int32_t instanceType) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    Scratch s;
    pugi::xml_node t = newElement(s.holder, doctype::Transaction, doctype::Transaction);
    if (broadcast) {
        CModbusCommands& list = commands(state);
        if (const BroadcastMark mark = BroadcastMarkOfCommand(list, 0); !mark.property.empty()) {
            addProperty(t, mark.property, mark.broadcastValue, true);
        }
    }
    if (instanceType > 0) {
        addProperty(t, kInstanceType, instanceType, true);
    }
    insert(target, s.holder, before ? Place::Before : Place::LastChild);
    finish(state, nodeKey, replyOf(before, true, true));
}

// The broadcaster goes ahead of the children already there, so the reply needs FirstChild, which
// replyOf does not produce. With keepSelection that word is left out and the reply is
// ExpandedRebuild.
void AddBroadcaster(PluginState& state, std::string& nodeKey, pugi::xml_node config,
                    bool keepSelection) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    Scratch s;
    newElement(s.holder, doctype::Broadcaster, state.Text(kTextBroadcaster));
    insert(target, s.holder, Place::FirstChild);
    std::string words = std::string(reply::Expanded) + reply::Rebuild;
    if (!keepSelection) {
        words += reply::FirstChild;
    }
    finish(state, nodeKey, words);
}

void AddMailbox(PluginState& state, std::string& nodeKey, pugi::xml_node config,
                const std::string& typeName, int16_t index, bool before) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    Scratch s;
    newElement(s.holder, typeName, state.Text(kTextMailbox))
        .append_attribute("MailBoxIndex")
        .set_value(index);
    insert(target, s.holder, before ? Place::Before : Place::LastChild);
    finish(state, nodeKey, replyOf(before, true, false));
}

void AddTransactionsFolder(PluginState& state, std::string& nodeKey, pugi::xml_node config,
                           bool before) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    Scratch s;
    pugi::xml_node folder = newElement(s.holder, doctype::Transactions, doctype::Transactions);
    if (PairsTransactions(state.MessageScheme)) {
        // The pair consists of instances 1 and 2, and the scheme decides which comes first: scheme
        // 2 gives 2, then 3 - 2 = 1; the other paired schemes give 1, then 3 - 1 = 2.
        const int32_t first = state.MessageScheme == 2 ? 2 : 1;
        BuildEmptyTransaction(folder, first);
        BuildEmptyTransaction(folder, 3 - first);
    }
    insert(target, s.holder, before ? Place::Before : Place::LastChild);
    finish(state, nodeKey, replyOf(before, true, true));
}

// With a paired scheme both sides of the command are built in a new Transactions folder; otherwise
// a single transaction goes straight to the target. Building is finished before insert, so if the
// second side fails, the first is not left behind.
void AddTransactionsFromCommand(PluginState& state, std::string& nodeKey, int32_t commandIndex,
                                pugi::xml_node config, pugi::xml_node options, bool before) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    Scratch s;
    if (PairsTransactions(state.MessageScheme)) {
        pugi::xml_node folder = newElement(s.holder, doctype::Transactions, doctype::Transactions);
        const int32_t first = state.MessageScheme == 2 ? 2 : 1;
        BuildTransactionFromCommand(state, folder, commandIndex, first, options, false);
        BuildTransactionFromCommand(state, folder, commandIndex, 3 - first, options, false);
    } else {
        const int32_t instance = commands(state).InstanceUsed(commandIndex) == 2 ? 2 : 1;
        BuildTransactionFromCommand(state, s.holder, commandIndex, instance, options, false);
    }
    insert(target, s.holder, before ? Place::Before : Place::LastChild);
    finish(state, nodeKey, replyOf(before, true, false));
}

void AddTransactionFromCommand(PluginState& state, std::string& nodeKey, int32_t commandIndex,
                               pugi::xml_node config, pugi::xml_node options, bool before) {
    pugi::xml_node target = RequireElement(config, nodeKey);
    Scratch s;
    // The error handler holds what the gateway receives when a node answers wrongly: the
    // command's response, without a broadcast mark (that would read back as a broadcast).
    if (IsErrorHandlerType(commands(state).TypeOfCommand(commandIndex))) {
        BuildTransactionFromCommand(state, s.holder, commandIndex, kDirectionResponse, options,
                                    false);
    } else {
        BuildTransactionFromCommand(state, s.holder, commandIndex, kDirectionQuery, options, true);
    }
    insert(target, s.holder, before ? Place::Before : Place::LastChild);
    finish(state, nodeKey, replyOf(before, true, true));
}

// The size is checked with the object already in the live document, so a refusal has to undo the
// insertion. That swaps the pointer in config, and node handles taken from the old document do not
// belong to the new one.
void AddFrameObject(PluginState& state, std::string& nodeKey,
                    std::shared_ptr<pugi::xml_document>& config, pugi::xml_node options,
                    const std::string& kindName, bool before, int32_t instanceType) {
    if (!config) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action", "There is no configuration");
    }
    // This copy and the books below must be taken before the insertion and the size check; later
    // ones could already hold the change to be undone.
    const std::shared_ptr<pugi::xml_document> entry = CopyDocument(*config);
    const MailboxBooks books(state);
    pugi::xml_node target = RequireElement(*config, nodeKey);
    Scratch s;
    BuildFrameObject(s.holder, KindID(kindName), options, instanceType);
    insert(target, s.holder, before ? Place::Before : Place::LastChild);
    finish(state, nodeKey, replyOf(before, true, true));
    if (CheckImageSize(state, options, *config)) {
        config = CopyDocument(*entry);
        books.PutBack(state);
    }
}

} // namespace kiv
