/*
 * Decides which menus and property definitions of the options document are visible for the
 * selected element, and tells the caller what changed. Validate resets the kind table and the
 * counters, runs the naming pass, and only then builds a Run, which works out from the counts how
 * many transactions may still be added. The global menu rules come first, then those for the
 * selected element and for its options folder. Each rule adds its result to the run's two flags,
 * and these, with the result of the naming pass, make up the answer string.
 */
#include "plugin/document/Validate.h"

#include <algorithm>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "language/Parlance.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/NodeLimit.h"
#include "plugin/document/NodeShape.h"
#include "plugin/document/NodeSlaveAddress.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

namespace {

// A new message is offered while the configuration holds fewer than this: with 13 the entry shows,
// with 14 it does not.
constexpr int32_t kMailboxSlots = 14;

namespace text {
// These are numbers of texts, not of menus: an entry is found by comparing its Name attribute with
// the wording the number gives, so a caption in the options document has to match that text
// exactly.
constexpr int32_t Delete = 1011;
constexpr int32_t Cut = 1012;
constexpr int32_t Copy = 1013;
constexpr int32_t PasteAsChild = 1014;
constexpr int32_t AddTransactionsFolder = 1020;
constexpr int32_t AddTransaction = 1021;
constexpr int32_t NewCommand = 1022;
constexpr int32_t AddNode = 1019;
constexpr int32_t EditTransaction = 1043;
constexpr int32_t NewMailbox = 1070;
constexpr int32_t EditMailbox = 1072;
constexpr int32_t InsertCommandBefore = 1088;
constexpr int32_t InsertTransactionBefore = 1089;
constexpr int32_t LoadNode = 1102;
constexpr int32_t LoadNodeBefore = 1103;
constexpr int32_t AddBroadcaster = 1113;
constexpr int32_t ErrorHandlerCommand = 1139;
constexpr int32_t Disconnect = 1181;
constexpr int32_t Connect = 1182;
constexpr int32_t Rename = 1211;
} // namespace text

namespace action {
// Entries looked up by these numbers are found whatever their wording is.
constexpr int32_t PasteBefore = -20;
constexpr int32_t NewMailboxBefore = 21;
constexpr int32_t AddNodeBefore = 22;
constexpr int32_t AddFolderBefore = 23;
constexpr int32_t InsertCommandBefore = 24;
constexpr int32_t Disconnect = 57;
constexpr int32_t Connect = 58;
constexpr int32_t StartLog = 9001;
constexpr int32_t StopLog = 9002;
} // namespace action

constexpr int32_t kLogModeOff = 99;

// An empty type matches nothing, even with an element on the clipboard; callers pass an empty
// string to keep a paste entry hidden.
bool clipboardHolds(const PluginState& state, const std::string& type) {
    const pugi::xml_node clip = state.ClipboardElement.Element();
    return clip && !type.empty() && HasType(clip, type);
}

// A menu or definition that was not found is passed over and counts as no change, so a rule may
// name entries that a folder does not have.
bool show(pugi::xml_node element, bool visible) {
    return element && qel::SetElementVisible(visible, element);
}

pugi::xml_node menuByCaption(pugi::xml_node folder, const std::string& caption) {
    return qel::FindByAttribute("Name", caption, folder);
}

// One call's flags and the values every rule reads.
class Run {
public:
    // With a limit of 100 and 99 transactions present, room_ is 1: a single transaction still
    // fits, but where the scheme puts two in a folder pairRoom_ is false. The lower bound of 1
    // keeps pairRoom_ false at a full limit even when the scheme gives no number per folder.
    Run(PluginState& state, pugi::xml_node options, pugi::xml_node config)
        : state_(state), options_(options), config_(config),
          room_(TransactionLimit(options) - state.TransactionCount),
          pairRoom_(room_ >= std::max(1, TransactionsPerFolder(state.MessageScheme))) {}

    // The rules only ever OR into these two flags, so a later rule that changes nothing cannot
    // clear what an earlier one reported.
    bool menus = false;
    bool definitions = false;

    // Needs no selected element, since it works on the options root alone. Each pair of entries
    // gets opposite values, so one of the two is shown and the other hidden.
    void globalMenu() {
        const pugi::xml_node global = RootElement(options_).child("GlobalMenu");
        if (!global) {
            return;
        }
        const bool online = !state_.Link().IsOffline();
        const bool logOff = state_.LogMode == kLogModeOff;
        menus |= show(qel::FindMenuByAction(global, action::Disconnect), online);
        menus |= show(qel::FindMenuByAction(global, action::Connect), !online);
        menus |= show(qel::FindMenuByAction(global, action::StartLog), logOff);
        menus |= show(qel::FindMenuByAction(global, action::StopLog), !logOff);
    }

    // The folder may be null here, as Validate calls this for any selected element; folderRules is
    // called only with a folder.
    void selectedElement(pugi::xml_node selected, pugi::xml_node folder) {
        if (HasType(selected, doctype::Transaction)) {
            const int32_t instance =
                qel::ToInt32(LookupPropertyValue(selected, "[InstanceType]", options_));
            for (const pugi::xml_node definition : ChildrenOfType(folder, doctype::Property)) {
                const std::string hiddenIn = definition.child("HiddenInInstance").text().get();
                // A definition marked Input is hidden when the instance type is 2, one marked
                // Output for every other value. With instance type 2, therefore, Output and
                // unmarked definitions stay visible; Both hides in either case.
                const bool hidden = hiddenIn == "Both" || (hiddenIn == "Input" && instance == 2) ||
                                    (hiddenIn == "Output" && instance != 2);
                definitions |= show(definition, !hidden);
            }
        }
        caption(folder, text::Rename, UserNameOf(selected) != namedby::Command);
    }

    void folderRules(pugi::xml_node selected, pugi::xml_node folder) {
        const std::string_view type = TypeOf(folder);
        const bool online = !state_.Link().IsOffline();
        // Asks about the count as it would be after adding: with 4 nodes present the question is
        // whether 5 are allowed.
        const bool moreNodes = NodeLimitAllows(state_, state_.NodeCount + 1);
        if (type == doctype::Gateway) {
            caption(folder, text::Disconnect, online);
            caption(folder, text::Connect, !online);
        } else if (type == doctype::Mailbox) {
            // The first PreloadedCount messages are locked: with 3 preloaded, index 3 cannot be
            // edited, cut, copied or deleted, while index 4 can. The start switch lifts this for
            // all of them.
            const bool editable = MailboxIndexOf(selected) > state_.PreloadedCount ||
                                  state_.HasStartSwitch("mbxedit");
            for (const int32_t t : {text::EditMailbox, text::Cut, text::Copy, text::Delete}) {
                caption(folder, t, editable);
            }
            // Inserting in front depends on the free slots alone, so it is offered at a locked
            // message too.
            menus |= ShowMenusByAction(state_, action::NewMailboxBefore, 0, 0, mailboxRoom(),
                                       doctype::Mailbox, folder);
        } else if (type == doctype::Fieldbus) {
            fieldbus(selected, folder);
        } else if (type == doctype::SubNetwork) {
            caption(folder, text::AddNode, moreNodes);
            caption(folder, text::LoadNode, moreNodes);
            menus |= ShowMenuByText(state_, moreNodes && clipboardFits(), clipboardNodeType(), "",
                                    folder);
            // The whole configuration is searched, so one Broadcaster anywhere is enough to stop a
            // second from being offered.
            caption(folder, text::AddBroadcaster,
                    !FirstDescendantOfType(RootElement(config_), doctype::Broadcaster) &&
                        state_.Broadcasting);
        } else if (type == doctype::Node) {
            // Strictly above: with a minimum of 1 and a single node, neither cutting nor deleting
            // it is offered.
            const bool aboveMinimum = state_.MinNodes < state_.NodeCount;
            caption(folder, text::Cut, aboveMinimum);
            caption(folder, text::Delete, aboveMinimum);
            // New transactions go last: behind a short folder they would read back regrouped.
            const bool lastFits = ReadsBackWithNewTransactions(selected, {}, state_.MessageScheme);
            caption(folder, text::AddTransaction, room_ >= 1 && lastFits);
            caption(folder, text::AddTransactionsFolder, pairRoom_ && lastFits);
            caption(folder, text::NewCommand, pairRoom_ && lastFits);
            menus |= ShowMenuByText(state_, clipboardFits() && clipboardReadsBack(selected, {}),
                                    doctype::Transaction, doctype::Transactions, folder);
            caption(folder, text::LoadNodeBefore, moreNodes);
            menus |= ShowMenusByAction(state_, action::AddNodeBefore, 0, 0, moreNodes,
                                       clipboardNodeType(), folder);
        } else if (type == doctype::Broadcaster) {
            // Below a Broadcaster a command needs room for only one transaction, where below a
            // node it needs room for all that a folder takes.
            caption(folder, text::AddTransaction, room_ >= 1);
            caption(folder, text::NewCommand, room_ >= 1);
        } else if (type == doctype::ErrorHandler) {
            caption(folder, text::ErrorHandlerCommand, room_ >= 1);
        } else if (type == doctype::Transactions) {
            const pugi::xml_node node = selected.parent();
            // The new transactions would stand in front of the selected folder, so the node is
            // tested with that place and not with its end, as the rules for a node do.
            const bool fits = ReadsBackWithNewTransactions(node, selected, state_.MessageScheme);
            // Paste Before asks for a Transactions element that reads back in front of this one.
            const std::string pasted =
                clipboardReadsBack(node, selected) ? doctype::Transactions : "";
            menus |= ShowMenusByAction(state_, action::AddFolderBefore, action::InsertCommandBefore,
                                       0, pairRoom_ && clipboardFits() && fits, pasted, folder);
        } else if (type == doctype::Transaction && HasType(selected, doctype::Transaction)) {
            transaction(selected, folder);
        } else if (IsKindName(std::string(type))) {
            // The selected element is an object inside a transaction, so the kinds are counted
            // over its parent. The counting has to come first, because it clears the addAllowed
            // flags that the loop reads.
            countKinds(selected.parent());
            for (const int32_t id : kindsInListOrder()) {
                const KindMenuEntry& entry = state_.Kinds().menu(id);
                if (entry.kindMenuText != 0) {
                    caption(folder, entry.kindMenuText, entry.addAllowed);
                }
            }
        }
    }

private:
    void caption(pugi::xml_node folder, int32_t number, bool visible) {
        menus |= show(menuByCaption(folder, state_.Text(number)), visible);
    }

    bool mailboxRoom() const {
        return CountDescendantsOfType(RootElement(config_), doctype::Mailbox) <
               static_cast<size_t>(kMailboxSlots);
    }

    void fieldbus(pugi::xml_node selected, pugi::xml_node folder) {
        const bool room = mailboxRoom();
        const bool sizesEditable = state_.IOSizeEditing != 0;
        caption(folder, text::NewMailbox, room);
        definitions |= show(PropertyDefinition(folder, "[IOSizes]"), sizesEditable);
        menus |= ShowMenuByText(state_, room, doctype::Mailbox, "", folder);
        // A message added or pasted here would stand last: not after the one that ends the
        // initialisation, whatever name the user gave that one.
        if (!MailboxMayStand(state_, config_, nullptr, selected, {}).allowed) {
            // Has to follow the room rules above, because the last call decides: this block only
            // hides, so it overrules what they showed and leaves hidden what they hid.
            caption(folder, text::NewMailbox, false);
            caption(folder, text::PasteAsChild, false);
        }
        // The value is looked up only while the sizes may be edited at all. The two size
        // definitions then show for the value 2 alone, and they are searched from the options
        // root, not in the folder.
        const bool userSizes =
            sizesEditable && LookupPropertyValue(selected, "[IOSizes]", options_) == 2;
        const pugi::xml_node root = RootElement(options_);
        definitions |= show(qel::FindByAttribute("Name", "[InIOSize]", root), userSizes);
        definitions |= show(qel::FindByAttribute("Name", "[OutIOSize]", root), userSizes);
    }

    // The protocol's kinds in list order.
    std::vector<int32_t> kindsInListOrder() const {
        std::vector<int32_t> ids;
        // Positions count from 1, so the loop includes the size itself. Kinds that the table does
        // not have are dropped here, which lets the callers ask for a menu entry of every id
        // returned.
        for (int16_t position = 1; position <= static_cast<int16_t>(frameObjectKinds().size());
             ++position) {
            const int32_t id = KindID(KindNameByIndex(position));
            if (state_.Kinds().KindPresent(id)) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    // Counts the transaction's objects per kind; a kind at its limit may not be added again.
    void countKinds(pugi::xml_node transaction) {
        // Adds to the counts already in the state's table, so it must run only once after the
        // reset in Validate; a second pass over the same transaction would count each object
        // twice. Each branch of folderRules leads to it once at most.
        FrameKindTable& kinds = state_.Kinds();
        for (pugi::xml_node c = transaction.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) {
                continue;
            }
            const int32_t id = KindID(std::string(TypeOf(c)));
            if (!kinds.KindPresent(id)) {
                continue;
            }
            KindMenuEntry& entry = kinds.menu(id);
            ++entry.count;
            // The count includes the object just seen: with a limit of 1 the first object already
            // bars another of its kind. Nothing here sets the flag again.
            if (entry.count >= kinds.KindInstanceLimit(id, options_)) {
                entry.addAllowed = false;
            }
        }
    }

    // Sets the entries for a transaction in general first and then narrows them by parent, so the
    // blocks for a Transactions folder and the Error Handler must stay last.
    void transaction(pugi::xml_node selected, pugi::xml_node folder) {
        countKinds(selected);
        for (const int32_t id : kindsInListOrder()) {
            const KindMenuEntry& entry = state_.Kinds().menu(id);
            if (entry.transactionMenuText != 0) {
                caption(folder, entry.transactionMenuText, entry.addAllowed);
            }
        }
        // A transaction without frame objects has nothing to edit.
        caption(folder, text::EditTransaction, !FrameObjects(selected).empty());
        const std::string insertTransaction = state_.Text(text::InsertTransactionBefore);
        const std::string insertCommand = state_.Text(text::InsertCommandBefore);
        // In front of a transaction of a node a command inserts a pair where the scheme pairs.
        const bool fits = HasType(selected.parent(), doctype::Node) ? pairRoom_ : room_ >= 1;
        // The same flag also governs Paste Before, which in addition needs a transaction on the
        // clipboard.
        menus |= ShowMenusByName(state_, insertTransaction, insertCommand, "", fits,
                                 doctype::Transaction, folder);
        const pugi::xml_node parent = selected.parent();
        if (HasType(parent, doctype::Transactions)) {
            const std::string in = state_.Commands ? state_.Commands->InName : std::string();
            const std::string out = state_.Commands ? state_.Commands->OutName : std::string();
            // Passing false hides the insert entries for both directions and the one for a
            // command, and Paste Before with them, whatever the clipboard holds. Single
            // transactions are thus neither put into an existing folder nor deleted from it
            // through these entries.
            menus |=
                ShowMenusByName(state_, insertTransaction + " " + in, insertTransaction + " " + out,
                                insertCommand, false, doctype::Transaction, folder);
            caption(folder, text::Delete, false);
        } else if (HasType(parent, doctype::ErrorHandler)) {
            // Repeats the general call with false, which takes back the insert entries and Paste
            // Before that it may have shown.
            menus |= ShowMenusByName(state_, insertTransaction, insertCommand, "", false,
                                     doctype::Transaction, folder);
        }
    }

    // Whether the node, with the clipboard's element pasted in front of `before` (null: last),
    // reads back as it then stands.
    bool clipboardReadsBack(pugi::xml_node node, pugi::xml_node before) const {
        return ReadsBackWithInsert(node, state_.ClipboardElement.Element(), before,
                                   state_.MessageScheme);
    }

    // The type a paste of a node asks of the clipboard: none when the node there would not read
    // back as it stands (copied where another protocol arranged its transactions otherwise).
    std::string clipboardNodeType() const {
        const pugi::xml_node clip = state_.ClipboardElement.Element();
        return HasType(clip, doctype::Node) && !FindNodeShapeFault(clip, state_.MessageScheme)
                   ? doctype::Node
                   : "";
    }

    // Whether the element on the clipboard, pasted, keeps the transactions within the limit.
    bool clipboardFits() const {
        const pugi::xml_node clip = state_.ClipboardElement.Element();
        // The element itself is counted apart from what lies below it: a single transaction gives
        // 0 + 1 = 1, a folder with two gives 2 + 0 = 2, and an element with none gives 0.
        const auto adds = static_cast<int32_t>(CountDescendantsOfType(clip, doctype::Transaction)) +
                          (HasType(clip, doctype::Transaction) ? 1 : 0);
        return room_ >= adds;
    }

    PluginState& state_;
    pugi::xml_node options_;
    pugi::xml_node config_;
    // How many transactions the protocol's limit leaves to add; a menu that adds transactions
    // shows only while all it adds fits (a paired scheme adds two at a time).
    int32_t room_;
    // Its initialiser reads room_, and members are initialised in the order they are declared, so
    // it has to stay below room_.
    bool pairRoom_;
};

} // namespace

// Sets up to three entries found by caption, with an empty caption standing for none. Paste Before
// is set on every call, even when all captions are empty, and shows only if visible is true and
// the clipboard holds an element of clipType. Returns whether any of them changed.
bool ShowMenusByName(const PluginState& state, const std::string& caption1,
                     const std::string& caption2, const std::string& caption3, bool visible,
                     const std::string& clipType, pugi::xml_node folder) {
    bool changed = false;
    for (const std::string* caption : {&caption1, &caption2, &caption3}) {
        if (!caption->empty()) {
            changed |= show(menuByCaption(folder, *caption), visible);
        }
    }
    changed |= show(qel::FindMenuByAction(folder, action::PasteBefore),
                    visible && clipboardHolds(state, clipType));
    return changed;
}

// Works as ShowMenusByName does, but finds the entries by action number, with 0 standing for none.
// An empty clipType hides Paste Before while the other entries still follow visible.
bool ShowMenusByAction(const PluginState& state, int32_t action1, int32_t action2, int32_t action3,
                       bool visible, const std::string& clipType, pugi::xml_node folder) {
    bool changed = false;
    for (const int32_t number : {action1, action2, action3}) {
        if (number != 0) {
            changed |= show(qel::FindMenuByAction(folder, number), visible);
        }
    }
    changed |= show(qel::FindMenuByAction(folder, action::PasteBefore),
                    visible && clipboardHolds(state, clipType));
    return changed;
}

// Sets only the entry for pasting below the folder; either of the two types on the clipboard will
// do, and an empty one never matches.
bool ShowMenuByText(const PluginState& state, bool visible, const std::string& clipType1,
                    const std::string& clipType2, pugi::xml_node folder) {
    const bool pasteable = clipboardHolds(state, clipType1) || clipboardHolds(state, clipType2);
    return show(menuByCaption(folder, state.Text(text::PasteAsChild)), visible && pasteable);
}

// The order of steps matters: reset, naming pass, language, the run with its counts, the address
// mirroring, the snapshot, and last the rules for the selection. Both the configuration and the
// options may be changed on the way.
std::string Validate(PluginState& state, std::shared_ptr<pugi::xml_document>& options,
                     std::shared_ptr<pugi::xml_document>& config, const std::string& nodeKey) {
    // A missing document becomes a null node here, so the pointer is not dereferenced.
    const pugi::xml_node optionsNode = options ? pugi::xml_node(*options) : pugi::xml_node();
    const pugi::xml_node configNode = config ? pugi::xml_node(*config) : pugi::xml_node();

    // countKinds only adds to the counts and only clears addAllowed, so without a fresh table a
    // kind that reached its limit in one call would stay barred in the next.
    state.Kinds().ResetKindTable();
    state.ResetNamingCounters();
    const bool names = NamingPass(state).ApplyNamingPass(configNode, optionsNode);

    const pugi::xml_node optionsRoot = RootElement(optionsNode);
    NameMessageSwitches(configNode, optionsRoot);
    // The language has to be settled before any rule runs, because the rules find most menu
    // entries by the wording of their texts.
    if (optionsRoot.child("IgnoreLocale")) {
        const int32_t lcid = qel::ToInt32(qel::ChildNumber("IgnoreLocale", optionsRoot));
        // Selecting a language rescans its texts; the host sends the same one on every call.
        if (lcid != state.Language().LCID()) {
            state.Language().setLCID(lcid);
        }
    }

    // The counters of the naming pass decide the limits, so the run starts after it.
    Run run(state, optionsNode, configNode);
    run.globalMenu();

    // Without a selected element the folder is null as well, so both rule calls below are skipped
    // and only the global menu is brought up to date.
    const pugi::xml_node selected = FindByNodeKey(configNode, nodeKey);
    const pugi::xml_node folder =
        selected ? OptionsFolder(optionsNode, TypeOf(selected)) : pugi::xml_node();

    // The grid shows the selected element's values next: the transactions of a node show the
    // address they are saved with, whatever was inserted or read since.
    if (const pugi::xml_node node = AddressingNode(selected)) {
        MirrorNodeSlaveAddress(node, optionsNode);
    }

    // Taken after the naming pass and the mirroring, so that the snapshot has the names and
    // addresses they leave behind.
    state.KeepConfigSnapshot(config.get());

    if (selected) {
        run.selectedElement(selected, folder);
    }
    if (folder) {
        run.folderRules(selected, folder);
    }

    std::string answer;
    // The parts are appended in a fixed order: menus, definitions, names. An empty answer means
    // that none of the three reported a change.
    if (run.menus) {
        answer += kAnswerMenus;
    }
    if (run.definitions) {
        answer += kAnswerDefinitions;
    }
    if (names) {
        answer += kAnswerNames;
    }
    return answer;
}

} // namespace kiv
