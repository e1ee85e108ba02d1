// Cost of reading a configuration file (options for its protocol, decoding, the names file
// merged, then Validate) and of writing one (encoding, the image and the names file saved), for
// the largest configuration of each shipped RS232 protocol, through the real link library.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "LargestEngines.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "plugin/document/ConfigRead.h"
#include "plugin/document/ConfigWrite.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/IPluginFront.h"
#include "plugin/document/Validate.h"

namespace {

namespace fs = std::filesystem;

// Nobody is asked anything while measuring.
class QuietFront : public kiv::IPluginFront {
public:
    void CheckHandshakeAreas(pugi::xml_node, pugi::xml_node, bool, bool&) override {}
    void SetAddressDefaults(pugi::xml_node, pugi::xml_node, bool) override {}
    void ShowErrorList(const std::vector<kiv::ErrorRow>&) override {}
    bool SelectName(std::string&, std::string&, std::string&, bool) override { return false; }
    bool NewPassword(std::string&) override { return false; }
    int32_t ShowVersionInfo(const std::string&) override { return -1; }
    kiv::WizardList ListWizards(const std::string&, bool) override { return {}; }
    int16_t SelectModule(const kiv::WizardList&, bool&) override { return -1; }
    qel::ComPtr<qel::IGWYWizard> CreateWizard(const kiv::WizardList&, int32_t, bool) override {
        return {};
    }
    qel::ComPtr<qel::IUnknown> PluginObject() override { return {}; }
};

// The largest configuration of one protocol saved to a file, over the real link library.
struct Engine : kivbench::ShippedState {
    explicit Engine(int32_t protocolIndex) : ShippedState(true) {
        const fs::path home = fs::temp_directory_path() / "kivdoc-file-bench";
        fs::create_directories(home);
        path = (home / ("largest-" + std::to_string(protocolIndex) + ".cfg")).string();
        link.SetOffline(true);
        state.ProtocolIndex = protocolIndex;
        state.InterfaceIndex = 1;
        options = kiv::BuildOptionsDocument(state, kivbench::protocolBase(state, protocolIndex),
                                            protocolIndex, 1);
        largest = kiv::BuildLargestConfiguration(state, *options);
        config = largest.config;
        // The image names its protocol and interface, so reading it builds these options again.
        pugi::xml_node gateway = kiv::DeviceElement(*config, kiv::doctype::Gateway);
        kiv::SetPropertyValue(gateway, "[Protocol]", protocolIndex);
        kiv::SetPropertyValue(gateway, "[PhysicalInterface]", 1);
        kiv::Validate(state, options, config, "");
        // A user's name, so the names file is written and merged too.
        kiv::SetUserName(kiv::FirstDescendantOfType(*config, kiv::doctype::Transaction), 1);
        state.ConfigName = "Largest";
        kiv::ConfigSet(state, front, qel::DevDisk, *options, path, *config);
    }
    ~Engine() { link.api().Close(); }
    std::string label() const {
        return kivbench::largestLabel(state, state.ProtocolIndex, largest);
    }
    QuietFront front;
    std::shared_ptr<pugi::xml_document> options;
    std::shared_ptr<pugi::xml_document> config;
    kiv::LargestConfiguration largest;
    std::string path;
};

void BM_ConfigGetFromFileAndValidate(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    bench.SetLabel(e.label());
    for (auto _ : bench) {
        int16_t device = qel::DevDisk;
        std::shared_ptr<pugi::xml_document> options = e.options;
        std::shared_ptr<pugi::xml_document> doc =
            kiv::ConfigGet(e.state, e.front, device, options, e.path);
        benchmark::DoNotOptimize(kiv::Validate(e.state, options, doc, ""));
    }
}
BENCHMARK(BM_ConfigGetFromFileAndValidate)
    ->DenseRange(1, 3)
    ->ArgName("protocol")
    ->Unit(benchmark::kMillisecond);

// Includes flushing the image and the names file to the disk.
void BM_ConfigSetToFile(benchmark::State& bench) {
    Engine& e = kivbench::engineFor<Engine>(static_cast<int32_t>(bench.range(0)));
    bench.SetLabel(e.label());
    for (auto _ : bench) {
        kiv::ConfigSet(e.state, e.front, qel::DevDisk, *e.options, e.path, *e.config);
    }
}
BENCHMARK(BM_ConfigSetToFile)->DenseRange(1, 3)->ArgName("protocol")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
