// The host's share of a property edit that the plug-in answers with "Rebuild": the tree rebuilt
// whole from the largest configuration the gateway's image holds, expansion and selection
// restored by path, and the grid filled for the selected transaction. The plug-in here answers at
// once, so only the host's work is measured.
#include "../../plugin/document/bench/LargestEngines.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "language/Parlance.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/LargestConfiguration.h"
#include "plugin/document/NamingPass.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A plug-in that answers every property change with "Rebuild" and says it is online.
class RebuildingPlugIn final : public qel::ComObject<qel::IQELGenericXMLConfig> {
public:
    std::string Name() override { return "Bench"; }
    void Config(int16_t&, qel::XmlDocument&, std::string&, std::string&,
                qel::XmlDocument&) override {}
    qel::XmlDocument Config(int16_t&, qel::XmlDocument&, std::string&, std::string&) override {
        return {};
    }
    qel::XmlDocument Options(std::string&) override { return {}; }
    qel::PicturePtr Icon(int32_t&) override { return {}; }
    std::string Action(int32_t& ActionIndex, qel::XmlDocument&, qel::XmlDocument&,
                       std::string& NodeKey) override {
        if (ActionIndex == -12)
            NodeKey = "Rebuild";
        return ActionIndex == -42 ? "True" : "Caption";
    }
    std::string Validate(qel::XmlDocument&, qel::XmlDocument&, std::string&) override { return {}; }
    qel::PicturePtr Picture() override { return {}; }
};

// The engine's options and largest configuration of one protocol, named as the plug-in names it.
struct Engine {
    explicit Engine(int32_t protocolIndex)
        : link([](int32_t) { return std::string(); }), state(language, kinds, link),
          protocol(protocolIndex) {
        const fs::path home = fs::temp_directory_path() / "host-rebuild-bench";
        fs::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        language.setAppID(qel::kPluginAppID);
        language.setPath((fs::path(KIV_PRODUCT_DATA) / "lang").string());
        language.setLCID(0x409);
        state.PluginFolder = KIV_PRODUCT_DATA;
        link.setPortSource([] { return std::vector<kiv::SerialPortEntry>{}; });
        const auto skeleton = kiv::BuildOptionsDocument(state, "", 1, 1);
        options = kiv::BuildOptionsDocument(
            state, kiv::ProtocolFileBase(state, 1, protocolIndex, *skeleton), protocolIndex, 1);
        largest = kiv::BuildLargestConfiguration(state, *options);
        kiv::NamingPass(state).ApplyNamingPass(*largest.config, *options);
    }
    qel::Parlance language;
    kiv::FrameKindTable kinds;
    kiv::gwycfgDecl link;
    kiv::PluginState state;
    std::shared_ptr<pugi::xml_document> options;
    kiv::LargestConfiguration largest;
    int32_t protocol;
};

void BM_RebuildAfterEdit(benchmark::State& bench) {
    Engine& engine = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    host::frmMain main({}, fs::path(KIV_PRODUCT_DATA));
    main.resize(900, 700);
    main.DeviceConfig = qel::makeObject<RebuildingPlugIn>();
    main.OptionsDoc = engine.options;
    main.ConfigDoc = std::make_shared<pugi::xml_document>();
    main.ConfigDoc->reset(*engine.largest.config);
    main.show();
    main.LoadTree();
    // The user works on the first transaction, with every node of the sub-network open.
    QTreeWidgetItem* transaction = nullptr;
    for (QTreeWidgetItemIterator it(main.tvTreeView); *it != nullptr; ++it) {
        const pugi::xml_node e = qel::FindByAttribute("NodeKey", host::frmMain::keyOf(*it),
                                                      main.ConfigDoc->document_element());
        const std::string type = e.attribute("Type").value();
        if (type == "Node" || type == "Device")
            (*it)->setExpanded(true);
        if (type == "Transaction" && transaction == nullptr)
            transaction = *it;
    }
    if (transaction == nullptr) {
        bench.SkipWithError("the configuration holds no transaction");
        return;
    }
    main.tvTreeView->setCurrentItem(transaction);
    const std::string path = transaction->text(0).toStdString();
    for (auto _ : bench) {
        main.RunNodeAction(-12);
        QApplication::processEvents();
    }
    if (main.tvTreeView->currentItem() == nullptr ||
        main.tvTreeView->currentItem()->text(0).toStdString() != path)
        bench.SkipWithError("the rebuild lost the selection");
    int nodes = 0;
    for (QTreeWidgetItemIterator it(main.tvTreeView); *it != nullptr; ++it)
        ++nodes;
    bench.SetLabel(kivbench::largestLabel(engine.state, engine.protocol, engine.largest) + ", " +
                   std::to_string(nodes) + " tree nodes, " +
                   std::to_string(main.tbTabulon->RowCount()) + " grid rows");
    main.close();
}
BENCHMARK(BM_RebuildAfterEdit)
    ->DenseRange(1, 3)
    ->ArgName("protocol")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
