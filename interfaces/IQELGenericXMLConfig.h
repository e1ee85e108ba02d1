#pragma once
// The contract between the host program and a device plug-in. Every argument is passed by
// reference: the implementation may write a new value into it and the caller sees it. Failures
// are raised as qel::AutomationError.
#include "interfaces/ContractTypes.h"
#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace qel {

// The type library of the interface library "IQELGenericConfig".
inline constexpr Guid LIBID_IQELGenericConfig =
    Guid::parse("{A75ED12B-8761-41FD-B942-F05F5F0F8052}");
// Its do-nothing creatable class "IQELGenericXMLConfig".
inline constexpr Guid CLSID_IQELGenericXMLConfig =
    Guid::parse("{EED587C1-7227-42B3-87DC-5A2F661136EC}");
// The enumeration Devices as a type.
inline constexpr Guid TYPEID_Devices = Guid::parse("{958EC67E-8C29-4D12-98E3-4E058CB1179E}");

// The values of the Device argument of Config.
enum Devices : int32_t {
    DevCancel = -2,      // written back by Config when the user cancelled; the caller stays silent
    DevNewDocument = -1, // Config (get) makes a new default configuration
    DevModule = 0,       // the gateway
    DevDisk = 1,         // the configuration file named by Path
};

// The plug-in contract (interface "_IQELGenericXMLConfig"), members in slot order.
class IQELGenericXMLConfig : public IUnknown {
public:
    static constexpr Guid IID = Guid::parse("{26527D6B-ED8B-47D6-8BD4-BC6155B3EFD0}");

    // The plug-in's product name.
    virtual std::string Name() = 0;
    // Config (set): stores the configuration document `value` to the device (DevModule, or
    // DevDisk with Path). Device comes back as DevCancel when nothing was stored because the user
    // declined (a check question answered No, a window cancelled); failures are raised.
    virtual void Config(int16_t& Device, XmlDocument& CurrentOptions, std::string& Path,
                        std::string& Language, XmlDocument& value) = 0;
    // Config (get): the configuration document, or no object on failure (Device then DevCancel
    // when the user cancelled). May replace CurrentOptions.
    virtual XmlDocument Config(int16_t& Device, XmlDocument& CurrentOptions, std::string& Path,
                               std::string& Language) = 0;
    // The options document.
    virtual XmlDocument Options(std::string& Language) = 0;
    // Icon number IconIndex (from 1); no object past the last icon.
    virtual PicturePtr Icon(int32_t& IconIndex) = 0;
    // One numbered command; NodeKey comes back with reply words. May replace both documents.
    virtual std::string Action(int32_t& ActionIndex, XmlDocument& CurrentConfig,
                               XmlDocument& CurrentOptions, std::string& NodeKey) = 0;
    // Note the order: options before configuration.
    virtual std::string Validate(XmlDocument& CurrentOptions, XmlDocument& CurrentConfig,
                                 std::string& NodeKey) = 0;
    // The vendor picture for the splash window.
    virtual PicturePtr Picture() = 0;
};

} // namespace qel
