// A refresh of the network monitor's memory map (clear, fill for every panel, paint) on the
// largest configuration the image holds: every byte of the 1024 used by data objects of ticked
// transactions spread over eight nodes, and the grids painted in full.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "plugin/monitors/DPColorGrid.h"
#include "testing/AreaOptions.h"

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "NetworkMapBench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication instance(argc, argv);
    return instance;
}

// 8 nodes of 16 transactions with one 8-byte object each: 256 input, 256 output and 512 general
// bytes.
std::string largestConfig() {
    std::string xml = "<Configuration>" + qel::test::gatewayElement(3, 0);
    int address[3] = {0, 512, 1024};
    int object = 0;
    for (int n = 0; n < 8; ++n) {
        xml += "<Device Type=\"Node\" Name=\"N" + std::to_string(n) + "\" NodeKey=\"N" +
               std::to_string(n) + "\">";
        for (int t = 0; t < 16; ++t, ++object) {
            const int area = object % 4 == 0 ? 0 : object % 4 == 1 ? 1 : 2;
            xml += "<Device Type=\"Transaction\" NodeKey=\"T" + std::to_string(object) +
                   "\"><Property Name=\"[InstanceType]\" Value=\"" +
                   std::to_string(area == 0 ? 2 : 1) +
                   "\"/><FrameObject Type=\"Data\"><Property Name=\"[Address]\" Value=\"" +
                   std::to_string(address[area]) +
                   "\"/><Property Name=\"[Length]\" Value=\"8\"/></FrameObject></Device>";
            address[area] += 8;
        }
        xml += "</Device>";
    }
    return xml + "</Configuration>";
}

void BM_RefreshLargestMap(benchmark::State& state) {
    app();
    pugi::xml_document opts;
    pugi::xml_document cfg;
    opts.load_string(qel::test::areaOptions().c_str());
    cfg.load_string(largestConfig().c_str());
    kiv::DPColorGrid map;
    map.resize(1200, 900);
    map.show();
    map.Init(0, opts, cfg.document_element(), "In", "Out");
    std::vector<std::pair<pugi::xml_node, std::vector<std::string>>> panels;
    for (const pugi::xpath_node& n : cfg.select_nodes("//*[@Type='Node']")) {
        std::vector<std::string> keys;
        for (const pugi::xpath_node& t : n.node().select_nodes(".//*[@Type='Transaction']")) {
            keys.emplace_back(t.node().attribute("NodeKey").as_string());
        }
        panels.emplace_back(n.node(), keys);
    }
    for (auto _ : state) {
        map.Clear();
        for (size_t i = 0; i < panels.size(); ++i) {
            map.Fill(panels[i].second, i + 1 == panels.size(), panels[i].first);
        }
        map.Paint();
    }
    state.counters["used"] = map.Model().AllUsed();
}
BENCHMARK(BM_RefreshLargestMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
