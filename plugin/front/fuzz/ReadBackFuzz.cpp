// Saving and opening again on configurations built from the input through the plug-in's own
// inserts, copy, cut, paste, delete, renaming and slave-address changes, each one only where the
// tree's menus offer it. Whatever the reopened configuration lacks or holds otherwise must be
// among what the warning before the saving named.
#include "ShippedEngine.h"
#include "common/XMLFunctions.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "platform/AutomationError.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigWrite.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageEncoder.h"
#include "plugin/document/NewDefaultDocument.h"
#include "plugin/document/ReadBackForecast.h"
#include "plugin/document/ShapeComparison.h"
#include "plugin/document/Validate.h"
#include "plugin/front/ActionCall.h"
#include "plugin/front/ElementChecks.h"
#include "plugin/front/ElementInserts.h"
#include "plugin/front/PropertyChange.h"
#include "plugin/front/TreeEditing.h"
#include "plugin/model/CModbusCommands.h"
#include "testing/fuzz/FuzzCheck.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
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
fs::path scratch;

// Keys every shown element that has none yet, as the host's tree does.
void rekey(pugi::xml_node root, int& counter) {
    for (pugi::xml_node c : root.children()) {
        if (c.type() != pugi::node_element || std::string_view(c.name()) == doctype::Property) {
            continue;
        }
        if (!c.attribute("NodeKey")) {
            c.append_attribute("NodeKey").set_value(("Node-" + std::to_string(++counter)).c_str());
        }
        rekey(c, counter);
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
        rekey(config->document_element(), counter_);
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
        static constexpr int32_t kActions[] = {2,  22, 30, 15,  23,  4,   47,  48,  25,  49, 50,
                                               17, 24, 11, -17, -15, -16, -14, -20, -32, -12};
        const int32_t action = kActions[what % std::size(kActions)];
        const bool isNode = HasType(target, doctype::Node);
        switch (action) {
        case -14:
            if (pasteAsChildOffered(target)) {
                PasteNode(state(), key, root, false);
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
        case -12: {
            if (!isNode) {
                return;
            }
            SetPropertyValue(target, "[SlaveAddress]", in_.byte() % 6);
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
            CopyNode(state(), key, root);
            return;
        case -16:
            CopyNode(state(), key, root);
            DeleteNode(state(), key, root);
            return;
        case -20:
            PasteNode(state(), key, root, true);
            return;
        default:
            return;
        }
    }

    fuzz::ShippedEngine& e_;
    qel::fuzz::Input& in_;
    int counter_ = 0;
};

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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qel::fuzz::Input in(data, size);
    const size_t protocol = in.byte() % engines.size();
    if (!engines[protocol]) {
        engines[protocol] = std::make_unique<fuzz::ShippedEngine>(
            imageFiles(), 1, static_cast<int32_t>(protocol) + 1);
        // No gateway: a new configuration takes the fieldbus type of its options.
        engines[protocol]->link.SetOffline(true);
    }
    fuzz::ShippedEngine& engine = *engines[protocol];
    PluginState& state = engine.state;
    state.ClipboardElement = {};
    Builder built(engine, in);
    for (int steps = 0; steps < 40 && built.step(); ++steps) {
    }

    const std::vector<ShapeDifference> warned =
        ElementsNotReadBack(state, *built.config, *built.options);
    std::set<pugi::xml_node> named;
    for (const ShapeDifference& d : warned) {
        named.insert(d.element);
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
    int16_t device = qel::DevDisk;
    auto options = std::make_shared<pugi::xml_document>();
    options->reset(*built.options);
    auto opened = ConfigGet(state, front, device, options, path);
    QEL_FUZZ_CHECK(opened != nullptr, "the saved file does not open");
    int counter = 0;
    rekey(opened->document_element(), counter);
    Validate(state, options, opened, "");

    const auto differences = CompareShapes(state, *built.config, *opened, *built.options);
    bool lost = false;
    for (const ShapeDifference& d : differences) {
        lost = lost || !d.onlyInOther;
        QEL_FUZZ_CHECK(d.onlyInOther || named.count(d.element) != 0,
                       "not named: " + d.label + "\nnamed:" + labels(warned) +
                           "\ndifferences:" + labels(differences));
    }
    QEL_FUZZ_CHECK(lost || differences.empty(),
                   "new after opening, nothing named:" + labels(differences));
    return 0;
}
