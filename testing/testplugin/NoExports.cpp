// A library whose type library declares the plug-in class but which exports no class factory:
// it cannot be used as a plug-in.
#include <QObject>

class NoExportsTypeLibrary : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "TestPlugin.json")
};

#include "NoExports.moc"
