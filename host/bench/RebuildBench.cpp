// The host's share of a property edit that the plug-in answers with "Rebuild": the tree rebuilt
// whole from the largest configuration the gateway's image holds, expansion and selection
// restored by path, and the grid filled for the selected transaction. The plug-in here answers at
// once, so only the host's work is measured.
#include "../../plugin/document/bench/LargestEngines.h"
#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "testing/QuietPlugIn.h"

#include <QApplication>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A plug-in that answers every property change with "Rebuild" and says it is online.
class RebuildingPlugIn final : public qel::test::QuietPlugIn {
public:
    std::string Name() override { return "Bench"; }
    std::string Action(int32_t& ActionIndex, qel::XmlDocument&, qel::XmlDocument&,
                       std::string& NodeKey) override {
        if (ActionIndex == -12)
            NodeKey = "Rebuild";
        return ActionIndex == -42 ? "True" : "Caption";
    }
};

void BM_RebuildAfterEdit(benchmark::State& bench) {
    auto& engine =
        kivbench::engineFor<kivbench::LargestEngine>(static_cast<int32_t>(bench.range(0)));
    host::frmMain main({}, kivbench::productData());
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
    bench.SetLabel(engine.label() + ", " + std::to_string(nodes) + " tree nodes, " +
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
