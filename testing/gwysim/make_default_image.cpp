// Makes the configuration gwysim starts with: the plug-in's own new configuration of the shipped
// defaults (interface and protocol), cut to one node that holds one Transactions folder with its
// query and response as Node > Add Transactions Folder makes it, saved as a ".cfg" image the way a
// user saves it. Run by the build once the plug-in is built:
//   gwysim_default_image <file.cfg>
#include "platform/Prompts.h"
#include "testing/PluginDriver.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

constexpr int kSimulatorFieldbusType = 5;

int makeImage(const std::filesystem::path& out) {
    qel::test::PluginDriver plugin(qel::test::binDir() / "KIVVRNConfig.so");
    if (!plugin) {
        std::fprintf(stderr, "gwysim_default_image: no plug-in object\n");
        return 1;
    }
    plugin.startNewConfiguration();
    // The fieldbus type gwysim reports in its status record (Modbus TCP): the program then
    // downloads the configuration back without asking about another fieldbus.
    pugi::xml_node type =
        plugin.config->select_node("//*[@Type='Fieldbus']/Property[@Name='[FieldbusType]']").node();
    if (!type) {
        std::fprintf(stderr, "gwysim_default_image: the configuration has no fieldbus type\n");
        return 1;
    }
    if (!type.attribute("Value"))
        type.append_attribute("Value");
    type.attribute("Value").set_value(std::to_string(kSimulatorFieldbusType).c_str());
    plugin.nodeAction(-12, plugin.keyAt("//*[@Type='Fieldbus']"));
    // The protocol's default number of nodes: all but the first go, then the first gets a
    // Transactions folder from its menu.
    while (plugin.config->select_nodes("//*[@Type='Node']").size() > 1)
        plugin.nodeAction(-17, plugin.keyAt("(//*[@Type='Node'])[last()]"));
    if (plugin.config->select_nodes("//*[@Type='Node']").empty())
        plugin.nodeAction(2, plugin.keyAt("//*[@Type='Sub-network']"));
    constexpr int32_t kAddTransactionsFolder = 15;
    plugin.nodeAction(kAddTransactionsFolder, plugin.keyAt("//*[@Type='Node']"));
    if (plugin.config->select_nodes("//*[@Type='Node']").size() != 1 ||
        plugin.config->select_nodes("//*[@Type='Node']/*[@Type='Transactions']").size() != 1 ||
        plugin.config
                ->select_nodes("//*[@Type='Node']/*[@Type='Transactions']/*[@Type='Transaction']")
                .size() != 2) {
        std::fprintf(stderr, "gwysim_default_image: the configuration is not one node with a "
                             "Transactions folder of two transactions\n");
        return 1;
    }
    // The plug-in asks for the configuration's name before it saves; the proposed one is taken.
    QTimer nameWindow;
    QObject::connect(&nameWindow, &QTimer::timeout, [] {
        QWidget* w = QApplication::activeModalWidget();
        if (w != nullptr && w->objectName() == "frmInputCfgName")
            w->findChild<QPushButton*>("cmdOK")->click();
    });
    nameWindow.start(10);
    int16_t device = qel::DevDisk;
    std::string path = out.string(), language;
    plugin->Config(device, plugin.options, path, language, plugin.config);
    return std::filesystem::exists(out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gwysim_default_image <file.cfg>\n");
        return 2;
    }
    const qel::test::ProgramSandbox sandbox;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // Nobody is there to answer: each question gets its default button and is told.
    qel::setPromptHandler([](const qel::Prompt& p) {
        std::fprintf(stderr, "gwysim_default_image: asked \"%s\"\n", p.text.c_str());
        return qel::defaultAnswer(p);
    });
    try {
        return makeImage(std::filesystem::absolute(argv[1]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gwysim_default_image: %s\n", e.what());
        return 1;
    }
}
