// The plug-in object's command entry: entry steps, the table of action indexes, the size check
// after insertions, and the end steps that keep the snapshot, compute the caption and raise the
// call's recorded error.
#include "plugin/front/CQELGenericXMLConfig.h"

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/MailboxBooks.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NameExtension.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/ConfigurationListing.h"
#include "plugin/front/ConnectionActions.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/ElementInserts.h"
#include "plugin/front/FirmwareDownload.h"
#include "plugin/front/LogCommands.h"
#include "plugin/front/MailboxActions.h"
#include "plugin/front/NodeFile.h"
#include "plugin/front/NodeMonitorAction.h"
#include "plugin/front/NodeNameLimit.h"
#include "plugin/front/PollActions.h"
#include "plugin/front/PropertyChange.h"
#include "plugin/front/SavePrompt.h"
#include "plugin/front/ServiceActions.h"
#include "plugin/front/StartOptions.h"
#include "plugin/front/StatusWindowActions.h"
#include "plugin/front/TransactionLimitCheck.h"
#include "plugin/front/TreeEditing.h"
#include "plugin/front/frmOptions.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/TextUtil.h"

#include <filesystem>
#include <optional>

namespace kiv {
namespace {

constexpr int32_t kTextSplashCaption = 1270;
constexpr int32_t kTextDispatchTitle = 1079;
constexpr int32_t kTextDispatchCaption = 1266;
constexpr char kListSeparator = '\x01';

// The name the caption shows: the configuration's file while it has one, so that after a Save As
// the band names the file the configuration now lives in; the configuration's own name while it
// has no file (new, or uploaded from the gateway).
std::string shownName(const PluginState& state) {
    // A path equal to the text for a new configuration counts as no file. Otherwise folder and
    // extension are dropped: "/cfg/line1.xml" shows as "line1".
    if (state.CurrentPath.empty() || state.CurrentPath == state.Text(configtext::NewName)) {
        return state.ConfigName;
    }
    return std::filesystem::path(state.CurrentPath).stem().string();
}

// An absent document gives an empty node here and in optionsRoot, so a caller can hand the result
// on without testing the document first.
pugi::xml_node rootOf(const qel::XmlDocument& doc) {
    return doc ? RootElement(*doc) : pugi::xml_node();
}

pugi::xml_node optionsRoot(const qel::XmlDocument& doc) {
    return doc ? doc->document_element() : pugi::xml_node();
}

// For actions that cannot work without a configuration. It throws, so it has to be called inside a
// statement given to ActionCall::Run; thrown outside one, the error would leave Action before the
// snapshot and the caption are done.
pugi::xml_node requireConfig(const qel::XmlDocument& config) {
    if (!config || !RootElement(*config)) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, "Action", "There is no configuration");
    }
    return RootElement(*config);
}

// The configuration as it was when an inserting action began, with the mailbox bookkeeping that
// goes with it; taken before the row changes anything.
struct EntryCopy {
    std::shared_ptr<pugi::xml_document> config;
    MailboxBooks books;
    bool changed;
    int32_t transactions;
    std::string nodeKey;
    // The copy is a document of its own, so changes to the live one do not reach it. Without a
    // configuration it stays null, and the functions that put things back then leave the document
    // alone. The key is copied as well, because an insertion may overwrite the caller's variable
    // with its reply.
    EntryCopy(const qel::XmlDocument& current, const PluginState& state,
              const std::string& key = {})
        : config(current ? CopyDocument(*current) : nullptr), books(state), changed(state.Changed),
          transactions(WrittenTransactionCount(rootOf(current))), nodeKey(key) {}
};

// After an insertion: the handshake warning (unless left out), then the image size; a
// configuration too large for the image is replaced by a new document equal to the one on entry,
// and `tooLarge`, when given, says so. False when a step raised.
bool sizeCheck(PluginState& state, ActionCall& call, qel::XmlDocument& config,
               const qel::XmlDocument& options, const EntryCopy& entry, bool handshake,
               bool* tooLarge = nullptr) {
    // Leaving the warning out counts as having run, so the result then depends on the size step
    // alone.
    const bool handshakeRan = !handshake || call.Run([&] {
        CheckHandshakeAreas(state, optionsRoot(options), rootOf(config), false);
    });
    // Runs even when the handshake step raised: a failed warning must not let an oversized
    // configuration through unchecked.
    const bool sizeRan = call.Run([&] {
        if (CheckImageSize(state, optionsRoot(options), rootOf(config)) && entry.config) {
            // Puts in a copy of the entry's copy rather than the copy itself, which a later
            // transactionLimitRefused may still need to restore from. The caller's document is now
            // another object, so nodes taken from the earlier one must not be used as part of the
            // configuration any more; take the root anew with rootOf.
            config = CopyDocument(*entry.config);
            entry.books.PutBack(state);
            if (tooLarge) {
                *tooLarge = true;
            }
        }
    });
    return handshakeRan && sizeRan;
}

// The grid's switch rows follow the messages a tree edit placed or took away.
void followSwitches(PluginState& state, ActionCall& call, const qel::XmlDocument& config,
                    const qel::XmlDocument& options) {
    // Needs both documents and does nothing when one is absent. It runs as a statement of its own,
    // so an error here is recorded like that of the edit before it.
    call.Run([&] {
        if (config && options) {
            FollowMessageSwitches(state, rootOf(config), optionsRoot(options));
        }
    });
}

// A node load that failed anywhere leaves everything as it was on entry. The content goes back
// into the same document object: the host keeps its tree and keys after an error.
void putBackInPlace(PluginState& state, qel::XmlDocument& config, const EntryCopy& entry,
                    bool changed) {
    if (config && entry.config) {
        // reset() replaces the whole content, so node handles taken before this call are no longer
        // valid, although the document object is the same.
        config->reset(*entry.config);
    }
    // The bookkeeping belongs to the document content; restoring one without the other would leave
    // them describing different configurations.
    entry.books.PutBack(state);
    state.Changed = changed;
}

// After an action that may add transactions (and after the image size check, which may already
// have put the entry's configuration back): one that took the configuration past the protocol's
// transaction limit is refused (the box names the limit) and everything is as it was on entry, in
// the same document object and with the entry's key as the reply, so that the host's tree stays
// as it is. True when refused.
bool transactionLimitRefused(PluginState& state, ActionCall& call, qel::XmlDocument& config,
                             const qel::XmlDocument& options, const EntryCopy& entry,
                             std::string& nodeKey) {
    // Stays false when the check itself raises: the error is recorded, but the insertion is not
    // undone for it.
    bool refused = false;
    call.Run([&] {
        // The count on entry goes along with the present configuration, so the check can tell what
        // this action added from what was there before.
        refused =
            TransactionLimitPassed(state, optionsRoot(options), rootOf(config), entry.transactions);
    });
    if (refused) {
        putBackInPlace(state, config, entry, entry.changed);
        nodeKey = entry.nodeKey;
    }
    return refused;
}

} // namespace

// Runs one command in a fixed order: note the selection, answer the quick queries, dispatch, keep
// the snapshot, build the caption, and only then raise a recorded error. NodeKey carries input and
// reply: depending on the index it holds the selected element's key, a number as text or other
// parameters on entry, and a new key, a reply word or an answer on return.
std::string CQELGenericXMLConfig::Action(int32_t& ActionIndex, qel::XmlDocument& CurrentConfig,
                                         qel::XmlDocument& CurrentOptions, std::string& NodeKey) {
    // Created before anything else, because it notes the protocol and interface selection that a
    // recorded error puts back.
    ActionCall call(state_);
    if (CurrentOptions) {
        // Refreshed before the switch, so the quick queries leave it up to date too. Without
        // options the earlier setting stays.
        state_.WarningOnUnsaved = qel::ChildBool("WarningOnUnsaved", optionsRoot(CurrentOptions));
    }
    const int32_t index = ActionIndex;

    // Queries that answer at once: no snapshot, no caption, never an error.
    switch (index) {
    case -48:
        return regSettings_.AppName();
    case -47:
        return state_.ProgramName;
    case -46:
        return state_.Text(kTextSplashCaption);
    case -45:
        return state_.Text(kTextDispatchTitle);
    case -42:
        // Asked by the window while a command runs, too: a connect still waiting for its
        // answer is not online yet.
        return link_.IsOffline() || state_.Connecting ? "False" : "True";
    case -38:
        return state_.ProductVersion;
    case -40:
        return OpenOptionsPage(optionsForm_, state_, CurrentOptions, CurrentConfig, this);
    case -41:
        CloseOptionsPage(optionsForm_, state_);
        return {};
    case -44:
        return state_.ReconnectPending ? "True" : "False";
    case -50:
        RefreshPortList(front_, CurrentOptions.get());
        return {};
    // This index is handled in two places. Blocked, it ends here with an empty caption and without
    // the end steps; otherwise it leaves the switch and Dispatch opens the monitor.
    case 18:
        if (NodeMonitorBlocked(front_, call)) {
            return {};
        }
        break;
    default:
        break;
    }

    // Dispatch returns true for an index it knows even when the action raised, so this concerns
    // unknown indexes only. Unknown positive ones are recorded as an error, such as "Action Index
    // 9999 not recognized"; zero and unknown negative ones pass without one and still get a
    // caption.
    if (!Dispatch(index, call, CurrentConfig, CurrentOptions, NodeKey) && index > 0) {
        call.Record(qel::kErrAbort, "Action Index " + std::to_string(index) + " not recognized");
    }

    // Has to follow Dispatch, which may have put another document into CurrentConfig. It also
    // comes before the throw below, so the snapshot is kept after a failed action as well.
    state_.KeepConfigSnapshot(CurrentConfig.get());
    const std::string caption = Caption(CurrentOptions);
    // The one place where an error recorded during the call reaches the host. The caption has been
    // computed by then but is not returned.
    if (call.HasError()) {
        throw qel::AutomationError(call.ErrorNumber(), "Action", call.ErrorText());
    }
    return caption;
}

// Finds the name of the selected protocol through two parallel lists in the "[Protocol]"
// definition, names in List and numbers in ListData, then fills the caption text with product,
// protocol and configuration name. Without options, a definition or a selection the protocol part
// stays empty.
std::string CQELGenericXMLConfig::Caption(const qel::XmlDocument& options) {
    std::string protocol;
    // Faulty options cost only the protocol name. An exception let out here would reach the host
    // in place of the error the call has recorded.
    try {
        const pugi::xml_node definition =
            options ? qel::FindByAttribute("Name", "[Protocol]", optionsRoot(options))
                    : pugi::xml_node();
        if (definition && state_.ProtocolIndex > 0) {
            const auto list = splitText(qel::ChildText("List", definition), kListSeparator);
            const auto data = splitText(qel::ChildText("ListData", definition), kListSeparator);
            const int32_t value =
                ListIndexToValue(state_.ProtocolIndex, "[Protocol]", optionsRoot(options));
            // The shorter list sets the limit, so a name without a number or the reverse is
            // ignored. With names A and B, numbers 3 and 7 and a selected value of 7, the second
            // round sets B. The loop does not stop at a hit, so of two equal numbers the later
            // name is shown.
            for (size_t i = 0; i < list.size() && i < data.size(); ++i) {
                // An entry that does not parse as a number is skipped without giving up the rest
                // of the list.
                const auto number = qel::TryParseDecimal(data[i]);
                if (number && qel::ToInt32(*number) == value) {
                    protocol = list[i];
                }
            }
        }
    } catch (const std::exception&) {
        protocol.clear();
    }
    const std::string caption = state_.Text(kTextDispatchCaption);
    // Without a caption text the parts are joined in a fixed form: product, protocol, " - " and
    // the configuration name.
    if (caption.empty()) {
        return state_.ProductName + " " + protocol + " - " + shownName(state_);
    }
    return filledText(
        caption, {{"%rpn", state_.ProductName}, {"%ipn", protocol}, {"%ccn", shownName(state_)}});
}

// Returns whether the index is known, not whether the action succeeded; errors stay in `call`. A
// new case has to return true even after a failure, or Action would record a positive index as not
// recognized and overwrite the real error. Statements that can throw belong in Run.
bool CQELGenericXMLConfig::Dispatch(int32_t index, ActionCall& call, qel::XmlDocument& config,
                                    qel::XmlDocument& options, std::string& nodeKey) {
    switch (index) {
    case -25:
        // Two separate statements: when the first raises, the setup still runs with the language
        // set before. Index -49 takes the first step alone.
        call.Run([&] { language_.setLCID(qel::ToInt32(qel::ParseDecimal(nodeKey))); });
        call.Run([&] { SetUpLanguageAndPorts(); });
        return true;
    case -49:
        call.Run([&] { language_.setLCID(qel::ToInt32(qel::ParseDecimal(nodeKey))); });
        return true;
    case -11:
        ApplyStartOptions(front_, call, nodeKey);
        return true;
    case -18:
        call.Run([&] { StartPoll(front_); });
        return true;
    case -19:
        call.Run([&] { CollectPoll(front_, call, nodeKey); });
        return true;
    case -36:
        LinkWentDown(front_, call, nodeKey);
        return true;
    case -39:
        LinkCameUp(front_, nodeKey);
        return true;
    case -43:
    case 58:
        call.Run([&] { Connect(front_); });
        return true;
    case 57:
        Disconnect(front_, call, nodeKey);
        return true;
    case 9001:
        StartLog(front_, call);
        return true;
    case 9002:
        StopLog(front_, call, nodeKey);
        return true;
    case -37:
        call.Run([&] { EditLogLength(front_, false); });
        return true;
    case -1:
    case -2:
    case -5:
        call.Run([&] {
            // The second question is put only when the first left the reply empty. An answer to
            // the first therefore goes back to the host as it is, and is not overwritten by the
            // second.
            nodeKey = AskSaveMailboxDefinitions(state_, rootOf(config));
            if (nodeKey.empty()) {
                nodeKey = AskSaveChanges(state_);
            }
        });
        return true;
    case -7:
        call.Run([&] {
            nodeKey = AskSaveMailboxDefinitions(state_, rootOf(config));
            if (nodeKey.empty()) {
                nodeKey = AskSaveChanges(state_);
            }
            // The port is stored only when both questions left the reply empty; any other answer
            // skips it.
            if (nodeKey.empty()) {
                SaveComPort();
            }
        });
        return true;
    case -8:
    case -9:
        call.Run([&] { ShowHelp(state_); });
        return true;
    case -21:
        call.Run([&] { DownloadFirmware(state_, optionsRoot(options), true); });
        return true;
    case -28:
        call.Run([&] { FactoryRestore(state_, services_, optionsRoot(options)); });
        return true;
    case -29:
        call.Run([&] { KeyReleased(state_, services_, optionsRoot(options), nodeKey); });
        return true;
    case -34:
        call.Run([&] { DownloadFirmwareToModule(state_); });
        return true;
    case -22:
        call.Run([&] { StartProductionTest(state_); });
        return true;
    case -23:
        call.Run([&] { ResetGateway(state_); });
        return true;
    case -30:
        call.Run([&] { BlockConfiguration(state_, services_); });
        return true;
    case -31:
        call.Run([&] { SaveFatalEventRecord(state_, optionsRoot(options)); });
        return true;
    case -12:
        // The callback reads the interface and protocol indexes when it is called, not when it is
        // created, so a selection that PropertyChanged has made by then decides which file the new
        // configuration is built from.
        PropertyChanged(state_, call, nodeKey, config, options,
                        [this](qel::XmlDocument& cfg, qel::XmlDocument& opts) {
                            NewConfiguration(state_, services_, qel::DevNewDocument,
                                             ProtocolFileBase(state_, state_.InterfaceIndex,
                                                              state_.ProtocolIndex,
                                                              optionsRoot(opts)),
                                             cfg, opts);
                        });
        return true;
    case -6:
        call.Run([&] {
            // The result is left in the state and not handed back through the parameters; NodeKey
            // and the document variable keep their values.
            state_.PendingKeptDocument =
                BuildNameExtensionDocument(state_, optionsRoot(options), requireConfig(config));
        });
        return true;
    case 62:
        call.Run([&] { ReapplyFieldbusType(state_, nodeKey, config, options); });
        return true;
    case -15:
        call.Run([&] { CopyNode(state_, nodeKey, requireConfig(config), optionsRoot(options)); });
        return true;
    case -16:
        call.Run([&] { CopyNode(state_, nodeKey, requireConfig(config), optionsRoot(options)); });
        call.Run([&] { DeleteNode(state_, nodeKey, requireConfig(config)); });
        // Runs after the deletion so that it looks at the messages still present, and also when a
        // statement before it raised.
        followSwitches(state_, call, config, options);
        return true;
    case -17:
        call.Run([&] { DeleteNode(state_, nodeKey, requireConfig(config)); });
        followSwitches(state_, call, config, options);
        return true;
    case -14:
    case -20: {
        // Taken before PasteNode changes the document, the bookkeeping or the key; a copy made
        // later could not restore the state on entry.
        const EntryCopy entry(config, state_, nodeKey);
        call.Run([&] {
            PasteNode(state_, nodeKey, requireConfig(config), optionsRoot(options), index == -20);
        });
        // The order matters: the size check may put another document in place, the transaction
        // check then judges and, if needed, resets that one, and the switch rows come last so that
        // they follow whatever configuration remains.
        sizeCheck(state_, call, config, options, entry, true);
        transactionLimitRefused(state_, call, config, options, entry, nodeKey);
        followSwitches(state_, call, config, options);
        return true;
    }
    case -32:
        call.Run([&] {
            // The key has to be read here, since the same variable receives the reply word further
            // down.
            const pugi::xml_node element = RequireElement(requireConfig(config), nodeKey);
            // A name that shows nothing, or one the gateway would keep only in part, leaves the
            // element as it was.
            if (!BlankNameRefused(state_, element) && !NodeNameRefused(state_, element)) {
                SetUserName(element, namedby::User);
                state_.Changed = true;
            }
            // The reply is the same for an accepted and a refused name. When a step raises, this
            // line is not reached and the key stays as it was.
            nodeKey = reply::Rename;
        });
        return true;
    case 61:
        nodeKey = reply::StartLabelEdit;
        return true;
    case -24:
        call.Run([&] {
            nodeKey = ConfigurationListing(state_, requireConfig(config), optionsRoot(options));
        });
        return true;
    case -33:
        call.Run([&] { NewConfigByWizard(state_, services_, config, options, nodeKey); });
        return true;
    case 14:
        call.Run(
            [&] { EditTransaction(front_, nodeKey, requireConfig(config), optionsRoot(options)); });
        return true;
    case 26:
        call.Run([&] {
            int32_t start = 17, stop = 18;
            // The monitor opens without a loaded command list too and then gets empty texts for
            // both names.
            const CModbusCommands* c = state_.Commands.get();
            front_.windows->ShowNetworkMonitor(front_.windowIcon(), Icon(start), Icon(stop),
                                               state_.Link(), optionsRoot(options),
                                               requireConfig(config), state_.MessageScheme,
                                               c ? c->InName : "", c ? c->OutName : "");
        });
        return true;
    case 18:
        // Only reached when the check at the start of Action did not block the monitor.
        call.Run([&] {
            OpenNodeMonitor(
                front_, [this](int32_t n) { return Icon(n); }, optionsRoot(options),
                requireConfig(config), nodeKey);
        });
        return true;
    case 27:
        call.Run([&] { SaveNodeToFile(state_, requireConfig(config), nodeKey); });
        return true;
    case 19:
        call.Run([&] {
            EditMailboxMessage(front_, nodeKey, requireConfig(config), optionsRoot(options));
        });
        return true;
    case 20:
    case 21:
        call.Run([&] {
            NewMailboxMessage(front_, nodeKey, requireConfig(config), optionsRoot(options),
                              index == 21);
        });
        return true;
    case 31:
        // Uses rootOf and not requireConfig, so a missing configuration is no error at this point;
        // the callee gets an empty node. The same holds for the custom messages below.
        call.Run([&] { WriteMailboxDefinitions(state_, rootOf(config)); });
        return true;
    case 59:
        call.Run([&] { EditCustomMessages(front_, rootOf(config), optionsRoot(options)); });
        return true;
    case -26:
        call.Run([&] { EditConfigName(state_, services_); });
        return true;
    case 1:
        call.Run([&] { ShowGatewayInformation(front_, Picture(), optionsRoot(options)); });
        return true;
    case 28:
    case 29: {
        const EntryCopy entry(config, state_, nodeKey);
        // Filled only when loading finishes, so it doubles as the sign that there is something to
        // report.
        std::optional<NodeFileLoad> load;
        const bool loaded = call.Run([&] {
            load = LoadNodeFromFile(state_, nodeKey, requireConfig(config), optionsRoot(options),
                                    index == 29);
        });
        bool tooLarge = false;
        // A failed load skips the size check. An error in either step undoes everything in place,
        // and returning true leaves the recorded error for Action to raise. A configuration that
        // is merely too large is no error here: sizeCheck has already replaced it and returns
        // true, so control goes on below with tooLarge set.
        if (!loaded || !sizeCheck(state_, call, config, options, entry, true, &tooLarge)) {
            putBackInPlace(state_, config, entry, entry.changed);
            nodeKey = entry.nodeKey;
            return true;
        }
        // Whatever the file's node needed to go in is told only when it stays in.
        if (!transactionLimitRefused(state_, call, config, options, entry, nodeKey) && !tooLarge &&
            load) {
            call.Run([&] { NodeFileInserted(state_, *load); });
        }
        return true;
    }
    default:
        // The groups are tried in turn and the first that claims the index wins: status windows,
        // then insertions, then ports.
        if (IsStatusWindowAction(index)) {
            call.Run([&] {
                OpenStatusWindow(front_, index, optionsRoot(options), [this] { return Picture(); });
            });
            return true;
        }
        if (DispatchInsert(index, call, config, options, nodeKey)) {
            return true;
        }
        // The Ports menu's items come after every fixed index, whatever the number of ports.
        if (IsPortChoice(front_, index)) {
            call.Run([&] { ChoosePort(front_, index, optionsRoot(options)); });
            return true;
        }
        return false;
    }
}

// Looks the index up in two tables, then in the switch, then among the rows that insert from a
// command. False means that no insertion has this index, and Dispatch goes on to the port choices.
bool CQELGenericXMLConfig::DispatchInsert(int32_t index, ActionCall& call, qel::XmlDocument& config,
                                          qel::XmlDocument& options, std::string& nodeKey) {
    const pugi::xml_node opts = optionsRoot(options);
    // The selected element, or its parent for the rows that insert in front of it.
    auto deciding = [&](bool parent) {
        // Throws without a configuration, and RequireElement looks the key up anew on each call.
        // Use both lambdas inside Run only.
        const pugi::xml_node e = RequireElement(requireConfig(config), nodeKey);
        return parent ? e.parent() : e;
    };
    auto instanceOf = [&](bool parent) {
        return qel::ToInt32(qel::GetPropertyValue("[InstanceType]", deciding(parent), opts));
    };

    struct NewTransaction {
        int32_t index;
        bool before;
        int32_t instance;
    };
    // Columns are index, insert in front, and instance. Index 50 inserts in front of the selected
    // element, so the parent's type decides, with instance 1; index 4 goes by the selected element
    // itself, with instance 0.
    static constexpr NewTransaction kTransactions[] = {
        {4, false, 0}, {47, false, 2}, {48, false, 1}, {25, true, 0}, {49, true, 2}, {50, true, 1}};
    for (const NewTransaction& row : kTransactions) {
        if (row.index == index) {
            const EntryCopy entry(config, state_, nodeKey);
            call.Run([&] {
                const std::string_view type = TypeOf(deciding(row.before));
                // With another type of element the row does nothing and records no error, but the
                // index still counts as known.
                if (type == doctype::Node || type == doctype::Broadcaster) {
                    AddTransaction(state_, nodeKey, requireConfig(config), row.before,
                                   type == doctype::Broadcaster, row.instance);
                }
            });
            // These rows are checked against the transaction limit only; the image size check is
            // not part of them.
            transactionLimitRefused(state_, call, config, options, entry, nodeKey);
            return true;
        }
    }

    struct NewFrameObject {
        int32_t index;
        const char* kind;
        bool before;
        bool instanceFromElement;
    };
    // Columns are index, kind, insert in front, and instance taken from an element. Index 37 adds
    // "Data" in front of the selection with the [InstanceType] of the parent, index 8 uses that of
    // the selected element, and index 9 adds "Checksum" with instance 0. An index must stand in
    // one row only, since the first hit ends the search.
    static constexpr NewFrameObject kFrameObjects[] = {{8, "Data", false, true},
                                                       {45, "VariableDataObject", false, true},
                                                       {37, "Data", true, true},
                                                       {46, "VariableDataObject", true, true},
                                                       {9, "Checksum", false, false},
                                                       {11, "Byte", false, false},
                                                       {12, "Word", false, false},
                                                       {13, "DWord", false, false},
                                                       {32, "ByteInterval", false, false},
                                                       {33, "WordInterval", false, false},
                                                       {34, "DWordInterval", false, false},
                                                       {35, "RuntimeModifyable", false, false},
                                                       {38, "Byte", true, false},
                                                       {39, "Word", true, false},
                                                       {40, "DWord", true, false},
                                                       {41, "ByteInterval", true, false},
                                                       {42, "WordInterval", true, false},
                                                       {43, "DWordInterval", true, false},
                                                       {44, "RuntimeModifyable", true, false}};
    for (const NewFrameObject& row : kFrameObjects) {
        if (row.index == index) {
            call.Run([&] {
                // Evaluated before AddFrameObject, so a missing element or configuration raises
                // while the document is still unchanged.
                const int32_t instance = row.instanceFromElement ? instanceOf(row.before) : 0;
                AddFrameObject(state_, nodeKey, config, opts, row.kind, row.before, instance);
            });
            return true;
        }
    }

    switch (index) {
    case 2:
    case 22:
        call.Run(
            [&] { AddNode(state_, nodeKey, requireConfig(config), doctype::Node, index == 22); });
        return true;
    case 30:
        call.Run([&] { AddBroadcaster(state_, nodeKey, requireConfig(config), false); });
        return true;
    case 15:
    case 23: {
        // A new folder is held to the transaction limit like a single transaction, so the entry is
        // copied here too.
        const EntryCopy entry(config, state_, nodeKey);
        call.Run(
            [&] { AddTransactionsFolder(state_, nodeKey, requireConfig(config), index == 23); });
        transactionLimitRefused(state_, call, config, options, entry, nodeKey);
        return true;
    }
    default:
        break;
    }

    // An index in this range carries the command number itself: 10003 stands for command number 3.
    const bool fromList = index >= 10000 && index <= 10999;
    if (index == 17 || index == 24 || index == 36 || fromList) {
        const EntryCopy entry(config, state_, nodeKey);
        const bool before = index == 24;
        call.Run([&] {
            // Index 36 is treated as a node whatever is selected, without looking the element up.
            // For index 24 the parent decides, for the others the selected element.
            const std::string_view type = index == 36 ? doctype::Node : TypeOf(deciding(before));
            const bool node = type == doctype::Node;
            const bool broadcaster = type == doctype::Broadcaster;
            if (!node && !broadcaster) {
                // Outside a node or broadcaster nothing is inserted. Index 17 and the numbered
                // commands still open the command choice, whose result is dropped; index 24 does
                // nothing.
                if (index == 17 || fromList) {
                    ChooseCommand(front_, true, 0, requireConfig(config), opts);
                }
                return;
            }
            int32_t command = 0;
            if (fromList) {
                // A numbered command can only be resolved through the loaded list, so a missing
                // list is an error and not a silent return.
                if (!state_.Commands) {
                    throw qel::AutomationError(
                        qel::rterr::ObjectNotSet, "Action",
                        "The command list of the protocol has not been loaded");
                }
                // The insert functions below take the position in the list, not the command
                // number, hence the conversion.
                command = state_.Commands->IndexFromCommandNumber(index - 10000);
            } else {
                command = ChooseCommand(front_, false, index == 36 ? 2 : (node ? 0 : -1),
                                        requireConfig(config), opts);
            }
            // 0 means that there is no command to insert. The return leaves only this statement;
            // the checks after it still run, on an unchanged configuration.
            if (command == 0) {
                return;
            }
            // Nodes go through the plural function, except for index 36; that index and the
            // broadcasters add through the singular one.
            if (node && index != 36) {
                AddTransactionsFromCommand(state_, nodeKey, command, requireConfig(config), opts,
                                           before);
            } else {
                AddTransactionFromCommand(state_, nodeKey, command, requireConfig(config), opts,
                                          before);
            }
        });
        // Row 36 goes without the handshake warning.
        sizeCheck(state_, call, config, options, entry, index != 36);
        // Comes after the size check, which may have put the entry's configuration back; the limit
        // is then judged on that one.
        transactionLimitRefused(state_, call, config, options, entry, nodeKey);
        return true;
    }
    return false;
}

} // namespace kiv
