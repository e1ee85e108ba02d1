#pragma once
// The plug-in object: the one creatable class of the plug-in library, the implementation of the
// host contract, and the owner of the plug-in's state from one host call to the next. Its
// default interface has no members; the host reaches the contract by asking the object for
// IQELGenericXMLConfig.
//
// Creation reads "radova.ini" beside the plug-in (missing: error 0x80040201, source
// "ClassInitialize") and the product data from the settings store; a product value that is no
// number or truth value fails the creation with the conversion error.
#include <memory>
#include <string>

#include "common/CRegSettings.h"
#include "interfaces/IQELGenericXMLConfig.h"
#include "language/Parlance.h"
#include "plugin/document/PluginState.h"
#include "plugin/front/FrontContext.h"
#include "plugin/front/FrontServices.h"
#include "plugin/front/FrontWindows.h"
#include "plugin/front/frmOptions.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

class ActionCall;

// The object's default interface: no members of its own.
class _CQELGenericXMLConfig : public qel::IUnknown {
public:
    static constexpr qel::Guid IID = qel::Guid::parse("{5C0B7D2E-9A41-4E6B-8F13-2A7C64E1B0D9}");
};

class CQELGenericXMLConfig final
    : public qel::ComObject<_CQELGenericXMLConfig, qel::IQELGenericXMLConfig> {
public:
    static constexpr qel::Guid CLSID = qel::Guid::parse("{2763E685-3EF7-11D5-A3B4-0050BADA2C1B}");
    // The number of built-in icons.
    static constexpr int32_t kBuiltInIcons = 27;

    explicit CQELGenericXMLConfig(qel::ModuleCounter* module);
    ~CQELGenericXMLConfig() override;

    std::string Name() override;
    void Config(int16_t& Device, qel::XmlDocument& CurrentOptions, std::string& Path,
                std::string& Language, qel::XmlDocument& value) override;
    qel::XmlDocument Config(int16_t& Device, qel::XmlDocument& CurrentOptions, std::string& Path,
                            std::string& Language) override;
    qel::XmlDocument Options(std::string& Language) override;
    // Never raises: a missing or unreadable picture falls back to the built-in one, or nothing.
    qel::PicturePtr Icon(int32_t& IconIndex) override;
    std::string Action(int32_t& ActionIndex, qel::XmlDocument& CurrentConfig,
                       qel::XmlDocument& CurrentOptions, std::string& NodeKey) override;
    std::string Validate(qel::XmlDocument& CurrentOptions, qel::XmlDocument& CurrentConfig,
                         std::string& NodeKey) override;
    qel::PicturePtr Picture() override;

    // The state the engine and the front share; the settings store's application name.
    PluginState& State() { return state_; }
    const std::string& AppName() const { return regSettings_.AppName(); }
    // The editors' windows (the built-in ones raise until the windows fill them).
    void SetWindows(std::shared_ptr<FrontWindows> windows);

private:
    void LoadProductData();
    void SetUpLanguageAndPorts();
    void SaveComPort();
    // Runs the work of one index; false when the index has no row.
    bool Dispatch(int32_t index, ActionCall& call, qel::XmlDocument& config,
                  qel::XmlDocument& options, std::string& nodeKey);
    bool DispatchInsert(int32_t index, ActionCall& call, qel::XmlDocument& config,
                        qel::XmlDocument& options, std::string& nodeKey);
    std::string Caption(const qel::XmlDocument& options);
    qel::PicturePtr windowIcon();
    qel::ComPtr<qel::IUnknown> selfReference();

    qel::Parlance language_;
    FrameKindTable kinds_;
    gwycfgDecl link_;
    PluginState state_;
    qel::CRegSettings regSettings_;
    std::shared_ptr<FrontWindows> windows_;
    FrontContext front_;
    FrontServices services_;
    // Last: the page uses the language and the link.
    std::unique_ptr<frmOptions> optionsForm_;
};

} // namespace kiv
