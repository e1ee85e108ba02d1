// Saving and opening again on configurations built from the input through the plug-in's own
// inserts, copy, cut, paste, delete, node files, renaming, slave-address changes, error handler
// commands and edits of the command list (written to its file, as the window does), mailbox
// messages new, copied, pasted and given another frame number or their references typed over as
// plain bytes in the message editor (so that messages alike stand side by side), each one only
// where the tree's menus offer it, up to the transaction limit. Whatever the reopened
// configuration lacks or holds otherwise must be among what the warning before the saving named,
// an element that comes back holding more must be named or hold something named, and nothing it
// named comes back as it was. Every telegram written carries its node's slave address where its
// command links that address. A file that reads back without a repair saves again byte for byte.
// Every node file saved from the tree, or from the configuration as it was read, loads again.
#include "ShippedEngine.h"
#include "common/XMLFunctions.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigWrite.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ErrorRows.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageDecoder.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/ImageLayout.h"
#include "plugin/document/MailboxRecords.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/NewDefaultDocument.h"
#include "plugin/document/ReadBackForecast.h"
#include "plugin/document/ShapeComparison.h"
#include "plugin/document/Validate.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/ElementInserts.h"
#include "plugin/front/NodeFile.h"
#include "plugin/front/PropertyChange.h"
#include "plugin/front/TreeEditing.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/CModbusTransaction.h"
#include "plugin/model/GatewayMemory.h"
#include "testing/fuzz/FuzzCheck.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kiv;

namespace {

// The link library's configuration files, over the shared image.

int32_t saveFile(const char* path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(fuzz::Image().data()),
              static_cast<std::streamsize>(fuzz::Image().size()));
    return out ? 1 : 0;
}

int32_t openFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    fuzz::Image().fill(0);
    in.read(reinterpret_cast<char*>(fuzz::Image().data()),
            static_cast<std::streamsize>(fuzz::Image().size()));
    return in.gcount() == static_cast<std::streamsize>(fuzz::Image().size()) ? 1 : 0;
}

GwycomTable imageFiles() {
    GwycomTable t;
    t.iGetConfigValue = fuzz::ImageWord;
    t.SetConfigValue = fuzz::SetImageWord;
    t.SaveCfgFile = saveFile;
    t.OpenCfgFile = openFile;
    t.ReadCfgFile = openFile;
    t.CloseComPort = [] { return true; };
    return t;
}

// A front without windows: the name window is never needed (the configuration has a name).
class QuietFront : public IPluginFront {
public:
    explicit QuietFront(PluginState& state) : state_(state) {}
    void CheckHandshakeAreas(pugi::xml_node options, pugi::xml_node config, bool raise,
                             bool& found) override {
        found = kiv::CheckHandshakeAreas(state_, options, config, raise) || found;
    }
    void SetAddressDefaults(pugi::xml_node options, pugi::xml_node config, bool force) override {
        kiv::SetAddressDefaults(state_, options, config, force);
    }
    void ShowErrorList(const std::vector<ErrorRow>&) override {}
    bool SelectName(std::string&, std::string&, std::string&, bool) override { return false; }
    bool NewPassword(std::string&) override { return false; }
    int32_t ShowVersionInfo(const std::string&) override { return -1; }
    WizardList ListWizards(const std::string&, bool) override { return {}; }
    int16_t SelectModule(const WizardList&, bool&) override { return -1; }
    qel::ComPtr<qel::IGWYWizard> CreateWizard(const WizardList&, int32_t, bool) override {
        return {};
    }
    qel::ComPtr<qel::IUnknown> PluginObject() override { return {}; }

private:
    PluginState& state_;
};

std::array<std::unique_ptr<fuzz::ShippedEngine>, 3> engines;
// Each engine's command list as loaded: an input's edits of the list must not reach the next one.
std::array<std::shared_ptr<const CModbusCommands>, 3> loadedCommands;
fs::path scratch;
// The product files the engines read: a copy, since an edit of the command list is written to
// its file as the command list window writes it, and opening a file reads the list from there.
fs::path products;
bool listFilesEdited = false;

// The product copy's command files as shipped again.
void restoreCommandFiles() {
    const fs::path shipped = fuzz::ShippedProductFolder();
    for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
        if (entry.path().extension() == ".cmd") {
            fs::copy_file(entry.path(), products / fs::relative(entry.path(), shipped),
                          fs::copy_options::overwrite_existing);
        }
    }
}

// The node file dialogs answered with one file of the scratch folder, every question with its
// default, for as long as the object lives.
class NodeFileAnswers {
public:
    NodeFileAnswers() : kept_(qel::promptHandler()) {
        const std::string file = (scratch / "node.xml").string();
        qel::setPromptHandler([file](const qel::Prompt& p) {
            if (p.kind == qel::Prompt::Kind::SaveFile || p.kind == qel::Prompt::Kind::OpenFile) {
                qel::PromptAnswer a;
                a.text = file;
                return a;
            }
            return qel::defaultAnswer(p);
        });
    }
    ~NodeFileAnswers() { qel::setPromptHandler(kept_); }
    NodeFileAnswers(const NodeFileAnswers&) = delete;
    NodeFileAnswers& operator=(const NodeFileAnswers&) = delete;

private:
    qel::PromptHandler kept_;
};

// Keys every shown element that has none yet, or one another element took first (a node loaded
// from its file brings the keys it was saved with), as the host's tree does when it is built again.
void rekey(pugi::xml_node root, int& counter, std::set<std::string>& seen) {
    for (pugi::xml_node c : root.children()) {
        if (c.type() != pugi::node_element || std::string_view(c.name()) == doctype::Property) {
            continue;
        }
        pugi::xml_attribute key = c.attribute("NodeKey");
        if (!key) {
            key = c.append_attribute("NodeKey");
        }
        if (!seen.insert(key.value()).second || std::string_view(key.value()).empty()) {
            const std::string fresh = "Node-" + std::to_string(++counter);
            key.set_value(fresh.c_str());
            seen.insert(fresh);
        }
        rekey(c, counter, seen);
    }
}

bool hiddenMenu(pugi::xml_node menu) {
    const pugi::xml_node hidden = qel::FindDescendant("Hidden", menu);
    return hidden && std::string_view(hidden.text().get()) == "True";
}

class Builder {
public:
    Builder(fuzz::ShippedEngine& engine, qel::fuzz::Input& in) : e_(engine), in_(in) {
        options = std::make_shared<pugi::xml_document>();
        options->reset(*engine.options);
        config = NewDefaultDocument(engine.state, *options);
        refresh({});
    }

    // One action from the input on an element it picks; false when the input is used up.
    bool step() {
        if (in_.remaining() < 2) {
            return false;
        }
        const uint8_t what = in_.byte();
        std::vector<pugi::xml_node> elements;
        for (const pugi::xpath_node& n : config->select_nodes("//*[@NodeKey]")) {
            elements.push_back(n.node());
        }
        const pugi::xml_node target = elements[in_.byte() % elements.size()];
        std::string key = target.attribute("NodeKey").value();
        refresh(key); // the menus of the selected element
        const auto kept = std::make_shared<pugi::xml_document>();
        kept->reset(*config);
        try {
            act(what, target, key);
        } catch (const qel::AutomationError&) {
            config = kept; // a refused action leaves nothing behind
        }
        // What no longer fits the gateway is taken back, as after every insert.
        const pugi::xml_node sub = DeviceElement(*config, doctype::SubNetwork);
        if (ComputeImageEnd(sub, *options) > imagemap::AreaEnd) {
            config = kept;
        }
        refresh(key);
        return true;
    }

    std::shared_ptr<pugi::xml_document> options;
    std::shared_ptr<pugi::xml_document> config;

private:
    PluginState& state() { return e_.state; }

    void refresh(const std::string& key) {
        std::set<std::string> seen;
        rekey(config->document_element(), counter_, seen);
        Validate(state(), options, config, key);
        state().KeepConfigSnapshot(config.get());
    }

    bool offered(pugi::xml_node target, int32_t action) const {
        const pugi::xml_node folder = OptionsFolder(*options, TypeOf(target));
        const pugi::xml_node menu = qel::FindMenuByAction(folder, action);
        return menu && !hiddenMenu(menu);
    }

    bool pasteAsChildOffered(pugi::xml_node target) {
        const pugi::xml_node folder = OptionsFolder(*options, TypeOf(target));
        const pugi::xml_node menu = qel::FindByAttribute("Name", state().Text(1014), folder);
        return menu && !hiddenMenu(menu);
    }

    int32_t command() {
        const auto& commands = state().Commands;
        const int32_t count = commands ? commands->Count() : 0;
        return count > 0 ? 1 + in_.byte() % count : 0;
    }

    void act(uint8_t what, pugi::xml_node target, std::string& key) {
        const pugi::xml_node root = config->document_element();
        static constexpr int32_t kActions[] = {
            2,   22,  30,  15,  23,  4,   47,  48,  25,  49, 50, 17, 24,  11, -17, -15,
            -16, -14, -20, -32, -12, -14, -20, -12, -32, 36, 28, 29, -99, 19, 20,  21};
        const int32_t action = kActions[what % std::size(kActions)];
        const bool isNode = HasType(target, doctype::Node);
        switch (action) {
        case -14:
            if (pasteAsChildOffered(target)) {
                PasteNode(state(), key, root, *options, false);
            }
            return;
        case -32: {
            // Renaming needs no menu: the tree edits any label but the devices'.
            if (!isNode && !HasType(target, doctype::Transactions) &&
                !HasType(target, doctype::Transaction)) {
                return;
            }
            static const char* const kNames[] = {
                "Pump 9", "Node", "A", "Valve", "Transactions 1", "A long name of twenty-five"};
            target.attribute("Name").set_value(kNames[in_.byte() % std::size(kNames)]);
            SetUserName(target, namedby::User);
            return;
        }
        case -99:
            editCommand();
            return;
        case 36:
            errorHandlerCommand(target, key);
            return;
        case 28:
        case 29:
            nodeFile(target, key, action == 29);
            return;
        case -12: {
            if (HasType(target, doctype::Fieldbus)) {
                // The grid's Fieldbus type: Modbus TCP, whose mailbox definitions bring preloaded
                // messages, or the default type, which has none.
                SetPropertyValue(target, "[FieldbusType]", (in_.byte() & 1) != 0 ? 5 : 1);
            } else if (isNode) {
                // The grid takes only what the node's definition allows (1 to 247).
                SetPropertyValue(target, "[SlaveAddress]", 1 + in_.byte() % 5);
            } else {
                return;
            }
            ActionCall call(state());
            PropertyChanged(
                state(), call, key, config, options,
                [](std::shared_ptr<pugi::xml_document>&, std::shared_ptr<pugi::xml_document>&) {
                    throw qel::AutomationError(qel::kErrAbort, "Fuzz", "no new one");
                });
            return;
        }
        default:
            break;
        }
        if (!offered(target, action)) {
            return;
        }
        switch (action) {
        case 2:
        case 22:
            AddNode(state(), key, root, doctype::Node, action == 22);
            return;
        case 30:
            AddBroadcaster(state(), key, root, false);
            return;
        case 15:
        case 23:
            AddTransactionsFolder(state(), key, root, action == 23);
            return;
        case 4:
        case 47:
        case 48:
        case 25:
        case 49:
        case 50: {
            const bool before = action == 25 || action == 49 || action == 50;
            const int32_t instance = action == 47 || action == 49   ? 2
                                     : action == 48 || action == 50 ? 1
                                                                    : 0;
            const pugi::xml_node deciding = before ? target.parent() : target;
            if (HasType(deciding, doctype::Node) || HasType(deciding, doctype::Broadcaster)) {
                AddTransaction(state(), key, root, before, HasType(deciding, doctype::Broadcaster),
                               instance);
            }
            return;
        }
        case 17:
        case 24: {
            const bool before = action == 24;
            const pugi::xml_node deciding = before ? target.parent() : target;
            const int32_t c = command();
            if (c == 0) {
                return;
            }
            if (HasType(deciding, doctype::Node)) {
                AddTransactionsFromCommand(state(), key, c, root, *options, before);
            } else if (HasType(deciding, doctype::Broadcaster)) {
                AddTransactionFromCommand(state(), key, c, root, *options, before);
            }
            return;
        }
        case 11:
            AddFrameObject(state(), key, config, *options, "Byte", false, 0);
            return;
        case -17:
            DeleteNode(state(), key, root);
            return;
        case -15:
            CopyNode(state(), key, root, *options);
            return;
        case -16:
            CopyNode(state(), key, root, *options);
            DeleteNode(state(), key, root);
            return;
        case -20:
            PasteNode(state(), key, root, *options, true);
            return;
        case 19:
            editMessage(state().MailboxRecord(MailboxIndexOf(target)));
            return;
        case 20:
        case 21:
            newMessage(target, key, action == 21);
            return;
        default:
            return;
        }
    }

    // The message editor's OK with another frame number (a copy then differs from the message it
    // was copied from only where no definition looks), or with plain bytes typed over the rows of
    // every reference (a copy then holds other bytes where its definition gives the
    // configuration's values).
    void editMessage(MbxMessageRecord& record) {
        const uint8_t how = in_.byte();
        if (how < 0x80) {
            record.Header[mbxword::FrameNumber] = static_cast<uint16_t>(how % 4);
            return;
        }
        const CmbxCustomFields none;
        const CmbxCustomFields& fields = state().CustomFields ? *state().CustomFields : none;
        const int size = std::min(record.DataSize(), static_cast<int>(record.Entries.size()));
        for (int p = 0; p < size;) {
            const int16_t e = record.Entries[static_cast<size_t>(p)];
            const int width = CmbxHandler::ReferenceWidth(e, fields);
            for (int b = 0; e < 0 && b < width && p + b < size; ++b) {
                record.Entries[static_cast<size_t>(p + b)] = in_.byte();
            }
            p += width;
        }
    }

    // A new message as the editor's OK leaves it: the defaults, a frame number, and now and then
    // the command that makes it end the initialisation.
    void newMessage(pugi::xml_node target, std::string& key, bool before) {
        MbxMessageRecord record;
        InitMailboxRecord(record);
        record.Entries.assign(1, 0);
        const uint8_t b = in_.byte();
        record.Header[mbxword::FrameNumber] = static_cast<uint16_t>(b % 4);
        if (b >= 0xF0) {
            record.Header[mbxword::Command] = 3;
        }
        const pugi::xml_node parent = before ? target.parent() : target;
        const int16_t index = FindFreeMailboxIndex(state(), *config);
        if (index == 0 ||
            !MailboxMayStand(state(), *config, &record, parent, before ? target : pugi::xml_node())
                 .allowed) {
            return;
        }
        AddMailbox(state(), key, config->document_element(), doctype::Mailbox, index, before);
        ++state().MailboxCount;
        state().MailboxRecord(index) = record;
    }

    // Insert Error Handler Command: one of the list's error handler commands.
    void errorHandlerCommand(pugi::xml_node target, std::string& key) {
        const pugi::xml_node folder = OptionsFolder(*options, TypeOf(target));
        const pugi::xml_node menu = qel::FindByAttribute("Name", state().Text(1139), folder);
        const auto& commands = state().Commands;
        if (!HasType(target, doctype::ErrorHandler) || !menu || hiddenMenu(menu) || !commands) {
            return;
        }
        std::vector<int32_t> handlers;
        for (int32_t i = 1; i <= commands->Count(); ++i) {
            if (commands->TypeOfCommand(i) > 1) {
                handlers.push_back(i);
            }
        }
        if (!handlers.empty()) {
            AddTransactionFromCommand(state(), key, handlers[in_.byte() % handlers.size()],
                                      config->document_element(), *options, false);
        }
    }

    // The node saved to a node file and loaded from it: before a node (29) or as the
    // sub-network's last node (28), as the menus offer it.
    void nodeFile(pugi::xml_node target, std::string& key, bool before) {
        const pugi::xml_node sub = DeviceElement(*config, doctype::SubNetwork);
        const std::vector<pugi::xml_node> nodes = ChildrenOfType(sub, doctype::Node);
        if (nodes.empty()) {
            return;
        }
        const pugi::xml_node saved =
            HasType(target, doctype::Node) ? target : nodes[in_.byte() % nodes.size()];
        const pugi::xml_node place = before ? saved : sub;
        if (!offered(place, before ? 29 : 28)) {
            return;
        }
        const NodeFileAnswers answers;
        std::error_code ignored;
        fs::remove(scratch / "node.xml", ignored);
        SaveNodeToFile(state(), *config, saved.attribute("NodeKey").value());
        key = place.attribute("NodeKey").value();
        try {
            LoadNodeFromFile(state(), key, *config, *options, before);
        } catch (const qel::AutomationError& e) {
            QEL_FUZZ_CHECK(e.number() != qel::kErrShowAndGoOn,
                           "a node file saved from the tree is refused: " + e.description());
            throw;
        }
    }

    // A command of the list edited as its editor does it, through the list: a frame object taken
    // out of its query or response, so transactions built from it no longer match it.
    void editCommand() {
        const auto& commands = state().Commands;
        if (!commands || commands->Count() == 0) {
            return;
        }
        const int32_t i = 1 + in_.byte() % commands->Count();
        const bool query = (in_.byte() & 1) != 0;
        const auto half = query ? commands->Query(i) : commands->Response(i);
        if (!half || half->Count() < 2) {
            return;
        }
        const auto out = static_cast<size_t>(1 + in_.byte() % (half->Count() - 1));
        auto edited = std::make_shared<CModbusTransaction>();
        for (size_t j = 0; j < half->entries().size(); ++j) {
            const TransactionEntry& e = half->entries()[j];
            if (j != out) {
                edited->Add(e.Name, e.ID, e.IsStatic, e.Link, e.Value, e.Master, e.EditMode);
            }
        }
        commands->EditStandard = true;
        commands->ReplaceCustomCommand(
            i, commands->Name(i), commands->CommandID(i), commands->TypeOfCommand(i),
            query ? edited : commands->Query(i), query ? commands->Response(i) : edited,
            commands->InstanceUsed(i));
        // The window writes the list at once: reading a file later loads the edited one.
        listFilesEdited = true;
        commands->Save();
    }

    fuzz::ShippedEngine& e_;
    qel::fuzz::Input& in_;
    int counter_ = 0;
};

// The image as written: every transaction of a node whose command links a frame object to the
// slave address carries the address of its block, which the reading gives its node, in that
// object; the block's address is the node's.
// strayNamed: the warning named a transaction of the Broadcaster or the Error Handler, which may
// then read back into a node of the address its block carries.
void checkTelegramAddresses(PluginState& state, pugi::xml_document& options,
                            const pugi::xml_node built, bool strayNamed) {
    ErrorRowRecorder rows;
    const auto decoded = DecodeConfigImage(state, options, rows);
    QEL_FUZZ_CHECK(decoded != nullptr, "the written image does not decode");
    const pugi::xml_node o = options.document_element();
    // An address outside its range reads back as the range check makes it, as the warning says.
    const ImageLayout layout(o);
    const StoredDefinition* addressDefinition = nullptr;
    for (const StoredDefinition& d : layout.TransactionDefinitions()) {
        if (d.name == "[SlaveAddress]") {
            addressDefinition = &d;
        }
    }
    std::vector<double> nodeAddresses;
    for (const pugi::xml_node n :
         ChildrenOfType(DeviceElement(built, doctype::SubNetwork), doctype::Node)) {
        if (FirstDescendantOfType(n, doctype::Transaction)) {
            const double given = LookupPropertyValue(n, "[SlaveAddress]", o);
            bool checked = false;
            nodeAddresses.push_back(
                addressDefinition ? ValueAsRead(state, rows, given, *addressDefinition, checked)
                                  : given);
        }
    }
    for (const pugi::xml_node node :
         ChildrenOfType(DeviceElement(*decoded, doctype::SubNetwork), doctype::Node)) {
        if (!FirstDescendantOfType(node, doctype::Transaction)) {
            continue; // the empty nodes a reading makes up
        }
        const double address = LookupPropertyValue(node, "[SlaveAddress]", o);
        QEL_FUZZ_CHECK(strayNamed || std::find(nodeAddresses.begin(), nodeAddresses.end(),
                                               address) != nodeAddresses.end(),
                       "a node's transactions are written with the address " +
                           std::to_string(address) + ", which no node of the configuration has");
        for (const pugi::xml_node t : DescendantsOfType(node, doctype::Transaction)) {
            const int32_t command = IdentifyCommand(state.Commands.get(), t, o, true);
            if (command == 0) {
                continue;
            }
            const double direction = LookupPropertyValue(t, "[InstanceType]", o);
            const auto half = direction == kDirectionQuery      ? state.Commands->Query(command)
                              : direction == kDirectionResponse ? state.Commands->Response(command)
                                                                : nullptr;
            const std::vector<pugi::xml_node> objects = FrameObjects(t);
            for (int16_t j = 1; half && j <= half->Count() && j <= std::ssize(objects); ++j) {
                if (half->Link(j) != "[SlaveAddress]") {
                    continue;
                }
                const double carried = qel::FindByAttribute("Name", "[Value]", objects[j - 1])
                                           .attribute("Value")
                                           .as_double(-1);
                // The block's address went through the range check on reading; the telegram's
                // byte is compared after the same check, so an address 0 written in both agrees.
                bool checked = false;
                const double carriedAsRead =
                    addressDefinition
                        ? ValueAsRead(state, rows, carried, *addressDefinition, checked)
                        : carried;
                QEL_FUZZ_CHECK(carriedAsRead == LookupPropertyValue(t, "[SlaveAddress]", o),
                               "a telegram of " + std::string(node.attribute("Name").value()) +
                                   " carries the slave address " + std::to_string(carried) +
                                   ", its node has " + std::to_string(address));
            }
        }
    }
}

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file the program wrote, opened and saved again with nothing changed, holds the same bytes:
// whatever the reading gave the configuration that the file did not hold would change it unasked.
void checkSavedAgainAsRead(PluginState& state, IPluginFront& front, pugi::xml_document& options,
                           pugi::xml_document& opened, const std::string& path) {
    std::string again = (scratch / "again.cfg").string();
    try {
        if (!ConfigSet(state, front, qel::DevDisk, options, again, opened)) {
            return;
        }
    } catch (const qel::AutomationError&) {
        QEL_FUZZ_CHECK(false, "a configuration read from a file cannot be saved again");
    }
    const std::string first = fileBytes(path);
    const std::string second = fileBytes(again);
    QEL_FUZZ_CHECK(first.size() == second.size(), "saved again, the file has another size");
    const auto [at, unused] = std::mismatch(first.begin(), first.end(), second.begin());
    QEL_FUZZ_CHECK(at == first.end(),
                   "opened and saved again, the file differs at offset " +
                       std::to_string(at - first.begin()) + ": " +
                       std::to_string(static_cast<uint8_t>(*at)) + " became " +
                       std::to_string(static_cast<uint8_t>(second[at - first.begin()])));
}

// A message that reads back as a user message (a copy of a preloaded one among them) holds what
// the file holds at its place, whatever its definition would give there: it takes no value of the
// configuration. Only where the rest reads back as it was built, so that the areas the messages
// measure are the same.
void checkUserMessagesKeepTheirBytes(const PluginState& state,
                                     const std::vector<MessageShape>& opened,
                                     const std::string& path) {
    const std::string file = fileBytes(path);
    int32_t place = 0;
    for (const MessageShape& m : opened) {
        if (m.bytes.empty()) {
            continue; // not in the image
        }
        const auto at = static_cast<size_t>(mbximage::FirstRecord + mbximage::RecordSize * place++);
        if (MailboxIndexOf(m.element) <= state.PreloadedCount ||
            at + mbximage::RecordSize > file.size()) {
            continue;
        }
        QEL_FUZZ_CHECK(m.bytes == file.substr(at, mbximage::RecordSize),
                       "the user message " + m.name + " (mailbox message " + std::to_string(place) +
                           ") reads back with other bytes than the file holds");
    }
}

// The element's text without the keys the host gives it.
std::string withoutKeys(pugi::xml_node element) {
    pugi::xml_document copy;
    copy.append_copy(element);
    for (const pugi::xpath_node& keyed : copy.select_nodes("//*[@NodeKey]")) {
        keyed.node().remove_attribute("NodeKey");
    }
    std::ostringstream text;
    copy.save(text);
    return text.str();
}

// Every node a reading gives is saved to a node file that loads again, into the same
// configuration without its nodes, as it was saved.
void checkNodeFilesLoad(PluginState& state, pugi::xml_document& options,
                        const pugi::xml_document& opened) {
    const NodeFileAnswers answers;
    const bool changed = state.Changed;
    for (const pugi::xml_node node :
         ChildrenOfType(DeviceElement(opened, doctype::SubNetwork), doctype::Node)) {
        pugi::xml_document into;
        into.reset(opened);
        pugi::xml_node sub = DeviceElement(into, doctype::SubNetwork);
        for (const pugi::xml_node n : ChildrenOfType(sub, doctype::Node)) {
            sub.remove_child(n);
        }
        std::error_code ignored;
        fs::remove(scratch / "node.xml", ignored);
        SaveNodeToFile(state, opened, node.attribute("NodeKey").value());
        std::string key = sub.attribute("NodeKey").value();
        try {
            LoadNodeFromFile(state, key, into, options, false);
        } catch (const qel::AutomationError& e) {
            QEL_FUZZ_CHECK(false, "a node file saved from a configuration as read is refused: " +
                                      e.description());
        }
        const pugi::xml_node loaded = FirstChildOfType(sub, doctype::Node);
        QEL_FUZZ_CHECK(loaded && withoutKeys(loaded) == withoutKeys(node),
                       "a node comes back from its node file otherwise than it was saved");
    }
    state.Changed = changed;
}

std::string labels(const std::vector<ShapeDifference>& differences) {
    std::string out;
    for (const ShapeDifference& d : differences) {
        out += (d.onlyInOther ? "\n  only after opening: " : "\n  ") + d.label;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::IsolateFuzzRun("qel-readback-fuzz");
    scratch = fs::temp_directory_path() / ("qel-readback-files-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    products = scratch / "product";
    fs::copy(fuzz::ShippedProductFolder(), products, fs::copy_options::recursive);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qel::fuzz::Input in(data, size);
    const size_t protocol = in.byte() % engines.size();
    if (!engines[protocol]) {
        engines[protocol] = std::make_unique<fuzz::ShippedEngine>(
            imageFiles(), 1, static_cast<int32_t>(protocol) + 1, products);
        // No gateway: a new configuration takes the fieldbus type of its options.
        engines[protocol]->link.SetOffline(true);
    }
    fuzz::ShippedEngine& engine = *engines[protocol];
    PluginState& state = engine.state;
    // Every message may be copied and edited, preloaded ones too.
    state.StartOptions = "mbxedit";
    if (!loadedCommands[protocol] && state.Commands) {
        loadedCommands[protocol] = std::make_shared<const CModbusCommands>(*state.Commands);
    }
    if (loadedCommands[protocol]) {
        *state.Commands = *loadedCommands[protocol]; // the same object: others may point to it
    }
    if (listFilesEdited) {
        restoreCommandFiles();
        listFilesEdited = false;
    }
    // Names and values an earlier input left in the image must not stand in for this one's.
    fuzz::Image().fill(0);
    state.ClipboardElement = {};
    Builder built(engine, in);
    for (int steps = 0; steps < 120 && built.step(); ++steps) {
    }

    const std::vector<ShapeDifference> warned =
        ElementsNotReadBack(state, *built.config, *built.options);
    std::set<pugi::xml_node> named;
    for (const ShapeDifference& d : warned) {
        named.insert(d.element);
    }
    // The messages as written, taken while the plug-in holds the built ones' records (the
    // decoding that checks the telegrams replaces them).
    std::vector<MessageShape> builtMessages;
    try {
        builtMessages = MessageShapes(state, *built.config, *built.options);
    } catch (const qel::AutomationError&) {
        return 0; // messages the encoder refuses: the saving refuses them too
    }
    QuietFront front(state);
    state.ConfigName = "fuzz";
    std::string path = (scratch / "fuzz.cfg").string();
    fs::remove(fs::path(path).replace_extension(".cfx"));
    try {
        if (!ConfigSet(state, front, qel::DevDisk, *built.options, path, *built.config)) {
            return 0; // a duplicate address answered No
        }
    } catch (const qel::AutomationError&) {
        return 0; // sizes the gateway refuses
    }
    {
        pugi::xml_document decodeOptions;
        decodeOptions.reset(*built.options);
        const bool strayNamed = std::ranges::any_of(warned, [](const ShapeDifference& d) {
            for (pugi::xml_node e = d.element; e; e = e.parent()) {
                const std::string_view type = e.attribute("Type").value();
                if (type == doctype::ErrorHandler || type == doctype::Broadcaster) {
                    return true;
                }
            }
            return false;
        });
        checkTelegramAddresses(state, decodeOptions, *built.config, strayNamed);
    }
    int16_t device = qel::DevDisk;
    auto options = std::make_shared<pugi::xml_document>();
    options->reset(*built.options);
    auto opened = ConfigGet(state, front, device, options, path);
    QEL_FUZZ_CHECK(opened != nullptr, "the saved file does not open");
    // The reading took every value as the file holds it (it repaired nothing).
    const bool readAsHeld = !state.Changed;
    // Every message read has a record of its own, however alike two of them are: an edit or a
    // delete of one must never reach another.
    std::set<int32_t> records;
    for (const pugi::xml_node m : DescendantsOfType(*opened, doctype::Mailbox)) {
        QEL_FUZZ_CHECK(records.insert(MailboxIndexOf(m)).second,
                       "two messages read back share the record " +
                           std::to_string(MailboxIndexOf(m)));
    }
    int counter = 0;
    std::set<std::string> seen;
    rekey(opened->document_element(), counter, seen);
    Validate(state, options, opened, "");

    auto differences = CompareShapes(state, *built.config, *opened, *built.options);
    const std::vector<MessageShape> openedMessages = MessageShapes(state, *opened, *options);
    if (readAsHeld && differences.empty()) {
        checkUserMessagesKeepTheirBytes(state, openedMessages, path);
    }
    for (const ShapeDifference& d :
         CompareMessages(state, builtMessages, openedMessages, *built.config)) {
        differences.push_back(d);
    }
    std::set<pugi::xml_node> changed;
    for (const ShapeDifference& d : differences) {
        const std::string listed =
            "\nnamed:" + labels(warned) + "\ndifferences:" + labels(differences);
        if (!d.onlyInOther) {
            changed.insert(d.element);
            QEL_FUZZ_CHECK(named.count(d.element) != 0, "not named: " + d.label + listed);
        } else if (d.element) {
            // An element that comes back holding more than it did: it, or something of it, is
            // named.
            changed.insert(d.element);
            QEL_FUZZ_CHECK(std::ranges::any_of(named,
                                               [&](pugi::xml_node n) {
                                                   for (; n; n = n.parent()) {
                                                       if (n == d.element) {
                                                           return true;
                                                       }
                                                   }
                                                   return false;
                                               }),
                           "comes back holding more, nothing of it named: " +
                               ShapeLabel(state, d.element, *built.options) + listed);
        } else {
            QEL_FUZZ_CHECK(!warned.empty(), "new after opening, nothing named:" + listed);
        }
    }
    for (const ShapeDifference& d : warned) {
        QEL_FUZZ_CHECK(changed.count(d.element) != 0, "named, yet it comes back: " + d.label +
                                                          "\nnamed:" + labels(warned) +
                                                          "\ndifferences:" + labels(differences));
    }
    // What came back whole is written back as it was read (a file that read back otherwise was
    // named before the saving, and its elements may stand elsewhere now).
    if (readAsHeld && differences.empty()) {
        checkSavedAgainAsRead(state, front, *options, *opened, path);
    }
    checkNodeFilesLoad(state, *options, *opened);
    return 0;
}
