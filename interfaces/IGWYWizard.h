#pragma once
// The contract between the plug-in and wizard add-ins (classes named "CGWYWizard"). Every
// argument is passed by reference; failures are raised as qel::AutomationError.
#include "interfaces/ContractTypes.h"
#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace qel {

// The type library of the interface library "Guidor".
inline constexpr Guid LIBID_Guidor = Guid::parse("{9E5A7F6E-217F-4F20-AC2C-3D0E7294A88E}");
// Its do-nothing creatable class "IGWYWizard".
inline constexpr Guid CLSID_IGWYWizard = Guid::parse("{3D9E7EBA-4E2B-4BC9-A3CA-1151BC324664}");

// The wizard contract (interface "_IGWYWizard"), members in slot order.
class IGWYWizard : public IUnknown {
public:
    static constexpr Guid IID = Guid::parse("{C2FDDC47-E50A-407E-8EA2-D4A3E0CF4C61}");

    // Index into the plug-in's list of protocols.
    virtual int32_t Protocol() = 0;
    // Index into the plug-in's list of physical interfaces.
    virtual int32_t PhysicalInterface() = 0;
    // Fills or replaces Config and Options; true when the configuration is ready. Configurator
    // is the plug-in object itself.
    virtual bool Execute(ComPtr<IUnknown>& Configurator, XmlDocument& Config,
                         XmlDocument& Options) = 0;
    virtual std::string Name() = 0;
    virtual PicturePtr Icon() = 0;
};

} // namespace qel
