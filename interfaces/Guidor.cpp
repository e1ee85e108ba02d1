// The interface library of the wizard contract: its one creatable class does nothing.
#include "interfaces/IGWYWizard.h"

#include <QObject>

namespace {

qel::ModuleCounter module;

class NullWizard final : public qel::ComObject<qel::IGWYWizard> {
public:
    static constexpr qel::Guid CLSID = qel::CLSID_IGWYWizard;
    explicit NullWizard(qel::ModuleCounter* counter) : ComObject(counter) {}

    int32_t Protocol() override { return 0; }
    int32_t PhysicalInterface() override { return 0; }
    bool Execute(qel::ComPtr<qel::IUnknown>&, qel::XmlDocument&, qel::XmlDocument&) override {
        return false;
    }
    std::string Name() override { return {}; }
    qel::PicturePtr Icon() override { return {}; }
};

} // namespace

QEL_DEFINE_COMPONENT_EXPORTS(module, NullWizard)

// Carries the type library as plug-in metadata, readable without loading the file.
class GuidorTypeLibrary : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "Guidor.json")
};

#include "Guidor.moc"
