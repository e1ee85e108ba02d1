// A component library beside the wizards whose type library declares no wizard class. Loading it
// runs its initialiser, which leaves a marker file (QEL_WIZARD_MARKER names it): a search for
// wizards must never load it.
#include <QObject>

#include <cstdlib>
#include <fstream>

namespace {

[[maybe_unused]] const bool loaded = [] {
    if (const char* marker = std::getenv("QEL_WIZARD_MARKER")) {
        std::ofstream(marker) << "loaded\n";
    }
    return true;
}();

} // namespace

class OtherComponentTypeLibrary : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "OtherClass.json")
};

#include "OtherComponent.moc"
