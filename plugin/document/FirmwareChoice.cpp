#include "plugin/document/FirmwareChoice.h"

#include "plugin/model/gwycfgDecl.h"

namespace kiv {

namespace {

std::string versionText(FirmwareVersion v) {
    return std::to_string(v.Major) + "." + std::to_string(v.Minor);
}

} // namespace

FirmwareChoice ChooseFirmware(bool fileExists, FirmwareVersion fileVersion,
                              const StatusRecord& gateway, int32_t protocolValue,
                              int32_t interfaceValue) {
    if (!fileExists) {
        return FirmwareChoice::ConfigurationOnly;
    }
    if (gateway.ProtocolType != protocolValue || gateway.PhysicalInterface != interfaceValue) {
        return FirmwareChoice::FirmwareAndConfiguration;
    }
    // Pairs, not major * 100 + minor: a minor part of 100 or more must not pass for a major step.
    const FirmwareVersion running{gateway.SoftwareVersionHigh, gateway.SoftwareVersionLow};
    if (running == fileVersion) {
        return FirmwareChoice::ConfigurationOnly;
    }
    return running > fileVersion ? FirmwareChoice::AskNewerGateway
                                 : FirmwareChoice::FirmwareAndConfiguration;
}

std::string FirmwareLogText(const std::string& firmwarePath, FirmwareVersion fileVersion,
                            FirmwareVersion gatewayVersion) {
    return "Firmware File Path=" + firmwarePath + "\n" +
           "Firmware File Version=" + versionText(fileVersion) + "\n" +
           "Firmware Version=" + versionText(gatewayVersion) + "\n";
}

} // namespace kiv
