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
#include <string>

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

// A property of a configuration element given a value text, as the grid writes it; made when the
// element has none yet.
inline void setPropertyText(pugi::xml_node element, const char* name, const std::string& value) {
    pugi::xml_node p = element.find_child_by_attribute("Property", "Name", name);
    if (!p) {
        p = element.append_child("Property");
        p.append_attribute("Name") = name;
    }
    if (!p.attribute("Value"))
        p.append_attribute("Value");
    p.attribute("Value") = value.c_str();
}

// A new configuration, changed by edit (when given), saved as file.
inline void writeConfigurationFile(const std::filesystem::path& file,
                                   const std::function<void(pugi::xml_node)>& edit = {}) {
    qel::test::PluginDriver plugin(qel::test::binDir() / "KIVVRNConfig.so");
    // -11 also opens the plug-in's link library, which writes the file.
    plugin.startNewConfiguration();
    if (edit)
        edit(plugin.config->document_element());
    const NameWindowConfirmer nameWindow;
    int16_t device = qel::DevDisk;
    std::string path = file.string(), language;
    plugin->Config(device, plugin.options, path, language, plugin.config);
}

} // namespace hosttest
