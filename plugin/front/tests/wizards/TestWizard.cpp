// A wizard add-in for the front's tests. What it is called and how its Name and Icon behave are
// set when it is built (WIZARD_NAME, WIZARD_ICON: 0 none, 1 a coloured square, 2 raises;
// WIZARD_NAME_RAISES). Execute marks the configuration's root with the wizard's name and the
// configurator's Name, and answers true.
#include "interfaces/IGWYWizard.h"
#include "interfaces/IQELGenericXMLConfig.h"

#include <QColor>
#include <QImage>
#include <QObject>

namespace {

qel::ModuleCounter module;

class TestWizard final : public qel::ComObject<qel::IGWYWizard> {
public:
    static constexpr qel::Guid CLSID = qel::Guid::parse("{B4D2E3F5-6C7E-4F80-91A2-B3C4D5E6F708}");
    explicit TestWizard(qel::ModuleCounter* counter) : ComObject(counter) {}

    int32_t Protocol() override { return 1; }
    int32_t PhysicalInterface() override { return 1; }
    bool Execute(qel::ComPtr<qel::IUnknown>& Configurator, qel::XmlDocument& Config,
                 qel::XmlDocument&) override {
        pugi::xml_node root = Config ? Config->document_element() : pugi::xml_node();
        root.append_attribute("Wizard") = WIZARD_NAME;
        if (auto plugIn = Configurator.query<qel::IQELGenericXMLConfig>()) {
            root.append_attribute("Configurator") = plugIn->Name().c_str();
        }
        return true;
    }
    std::string Name() override {
        if (WIZARD_NAME_RAISES) {
            throw qel::AutomationError(5, "Name", "no name");
        }
        return WIZARD_NAME;
    }
    qel::PicturePtr Icon() override {
        if (WIZARD_ICON == 2) {
            throw qel::AutomationError(5, "Icon", "no icon");
        }
        if (WIZARD_ICON == 0) {
            return {};
        }
        auto image = std::make_shared<QImage>(32, 32, QImage::Format_ARGB32);
        image->fill(QColor(40, 140, 60));
        return image;
    }
};

} // namespace

QEL_DEFINE_COMPONENT_EXPORTS(module, TestWizard)

class TestWizardTypeLibrary : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qelconfig.ComponentLibrary" FILE "TestWizard.json")
};

#include "TestWizard.moc"
