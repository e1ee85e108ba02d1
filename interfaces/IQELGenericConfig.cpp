// The interface library of the plug-in contract: its one creatable class does nothing.
#include "interfaces/IQELGenericXMLConfig.h"

#include <QObject>

namespace {

// One counter serves the whole library: the exports below work with it, and objects get their
// counter through the constructor.
qel::ModuleCounter module;

class NullGenericXMLConfig final : public qel::ComObject<qel::IQELGenericXMLConfig> {
public:
    static constexpr qel::Guid CLSID = qel::CLSID_IQELGenericXMLConfig;
    explicit NullGenericXMLConfig(qel::ModuleCounter* counter) : ComObject(counter) {}

    std::string Name() override { return {}; }
    // Writes nothing back, so Device does not turn into DevCancel and the caller is not told that
    // nothing was stored.
    void Config(int16_t&, qel::XmlDocument&, std::string&, std::string&,
                qel::XmlDocument&) override {}
    // No object with Device unchanged means, by the contract, a failure and not a cancel by the
    // user.
    qel::XmlDocument Config(int16_t&, qel::XmlDocument&, std::string&, std::string&) override {
        return {};
    }
    qel::XmlDocument Options(std::string&) override { return {}; }
    // Gives no object even for index 1, so a caller that counts up from 1 finds no icons at all.
    qel::PicturePtr Icon(int32_t&) override { return {}; }
    std::string Action(int32_t&, qel::XmlDocument&, qel::XmlDocument&, std::string&) override {
        return {};
    }
    std::string Validate(qel::XmlDocument&, qel::XmlDocument&, std::string&) override { return {}; }
    qel::PicturePtr Picture() override { return {}; }
};

} // namespace

QEL_DEFINE_COMPONENT_EXPORTS(module, NullGenericXMLConfig)

// Carries the type library as plug-in metadata, readable without loading the file.
class IQELGenericConfigTypeLibrary : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "IQELGenericConfig.json")
};

#include "IQELGenericConfig.moc"
