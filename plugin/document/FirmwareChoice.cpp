/*
 * Decides whether a download carries firmware along with the configuration, and reads and words
 * the versions involved. The choice works on the values passed in and touches no file. The file's
 * version comes from a separate reader, which leaves its two outputs as they were when there is no
 * file it can open.
 */
#include "plugin/document/FirmwareChoice.h"

#include "plugin/model/gwycfgDecl.h"

#include <array>
#include <filesystem>
#include <fstream>

#include "platform/AutomationError.h"
#include "platform/HexDigit.h"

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
    // A different protocol or interface settles the matter before versions are compared, so even
    // older firmware is chosen without a question.
    if (gateway.ProtocolType != protocolValue || gateway.PhysicalInterface != interfaceValue) {
        return FirmwareChoice::FirmwareAndConfiguration;
    }
    // Pairs, not major * 100 + minor: a minor part of 100 or more must not pass for a major step.
    const FirmwareVersion running{gateway.SoftwareVersionHigh, gateway.SoftwareVersionLow};
    if (running == fileVersion) {
        return FirmwareChoice::ConfigurationOnly;
    }
    // Against file version 2.0, a gateway at 2.1 leads to the question, while one at 1.9 gets the
    // firmware.
    return running > fileVersion ? FirmwareChoice::AskNewerGateway
                                 : FirmwareChoice::FirmwareAndConfiguration;
}

void ReadFirmwareFileVersion(const std::string& path, int32_t& major, int32_t& minor) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return;
    }
    // Bytes past the end of a short file read as 0, which is no digit.
    std::array<char, 10> head{};
    in.read(head.data(), head.size());
    std::array<int, 4> digits{};
    for (size_t i = 0; i < digits.size(); ++i) {
        // Bytes 4 to 7 hold the version as hex digits: "0210" gives major 0 * 16 + 2 = 2 and minor
        // 1 * 16 + 0 = 16. The cast keeps bytes from 0x80 up from turning negative.
        digits[i] = qel::hexDigitValue(static_cast<unsigned char>(head[4 + i]));
        if (digits[i] < 0) {
            throw qel::AutomationError(qel::rterr::TypeMismatch, "FileVersion",
                                       "Type mismatch: the firmware file " + path +
                                           " announces no version");
        }
    }
    // Assigned only once all four digits are valid, so a throw leaves both outputs unchanged.
    major = digits[0] * 16 + digits[1];
    minor = digits[2] * 16 + digits[3];
}

std::string FirmwareLogText(const std::string& firmwarePath, FirmwareVersion fileVersion,
                            FirmwareVersion gatewayVersion) {
    return "Firmware File Path=" + firmwarePath + "\n" +
           "Firmware File Version=" + versionText(fileVersion) + "\n" +
           "Firmware Version=" + versionText(gatewayVersion) + "\n";
}

} // namespace kiv
