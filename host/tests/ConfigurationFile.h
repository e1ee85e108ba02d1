#pragma once
// For the host's tests and benchmarks: a configuration file as a user saves it, written by the
// real plug-in of the build. Needs a QApplication: the plug-in asks for the configuration's name,
// and the proposed one is taken.
#include "testing/PluginDriver.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace hosttest {

// Confirms the plug-in's name window with its proposal whenever it shows, while this lives.
class NameWindowConfirmer {
public:
    NameWindowConfirmer() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            QWidget* w = QApplication::activeModalWidget();
            if (w != nullptr && w->objectName() == "frmInputCfgName")
                w->findChild<QPushButton*>("cmdOK")->click();
        });
        timer_.start(10);
    }

private:
    QTimer timer_;
};

// A new configuration, changed by edit (when given), saved as file.
inline void writeConfigurationFile(const std::filesystem::path& file,
                                   const std::function<void(pugi::xml_node)>& edit = {}) {
    qel::test::PluginDriver plugin(qel::test::binDir() / "KIVVRNConfig.so");
    plugin.start();
    std::string startOptions; // -11 also opens the plug-in's link library, which writes the file
    plugin.action(-11, startOptions);
    int16_t device = qel::DevNewDocument;
    std::string path, language;
    qel::XmlDocument config = plugin->Config(device, plugin.options, path, language);
    if (edit)
        edit(config->document_element());
    const NameWindowConfirmer nameWindow;
    device = qel::DevDisk;
    path = file.string();
    plugin->Config(device, plugin.options, path, language, config);
}

} // namespace hosttest
