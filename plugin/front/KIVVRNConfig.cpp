// The plug-in library: its one creatable class and its type library.
#include "plugin/front/CQELGenericXMLConfig.h"
#include "plugin/front/PluginWindows.h"

#include <QObject>

namespace {
qel::ModuleCounter module;

// Every object the library creates opens the real windows.
[[maybe_unused]] const bool windowsInstalled =
    (kiv::SetFrontWindowsMaker(&kiv::PluginWindows::Make), true);
} // namespace

QEL_DEFINE_COMPONENT_EXPORTS(module, kiv::CQELGenericXMLConfig)

// Carries the type library as plug-in metadata, readable without loading the file.
class KIVVRNConfigTypeLibrary : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "KIVVRNConfig.json")
};

#include "KIVVRNConfig.moc"
