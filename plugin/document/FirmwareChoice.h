#pragma once
// Whether a download to the gateway brings new firmware along with the configuration, from the
// protocol's firmware file (".a37" beside the product files) and the gateway's status record;
// and the firmware log (".log", in the per-user data folder) written before such a download.
#include <cstdint>
#include <string>

namespace kiv {

struct StatusRecord;

struct FirmwareVersion {
    int32_t Major = 0;
    int32_t Minor = 0;
    auto operator<=>(const FirmwareVersion&) const = default;
};

enum class FirmwareChoice {
    ConfigurationOnly,        // no firmware file, or the gateway runs the same firmware
    AskNewerGateway,          // the gateway's firmware is newer: the user decides
    FirmwareAndConfiguration, // older firmware, or another protocol or interface on the gateway
};

// fileExists: the firmware file is there; fileVersion: what it announces. protocolValue and
// interfaceValue: the configured list values. Versions compare major first, then minor.
FirmwareChoice ChooseFirmware(bool fileExists, FirmwareVersion fileVersion,
                              const StatusRecord& gateway, int32_t protocolValue,
                              int32_t interfaceValue);

// Reads the version a firmware file announces: major from the two characters at offsets 4-5,
// minor from those at 6-7, each read as a hexadecimal number (either letter case); in an S-record
// file these are the address digits of its S0 header. A file that does not exist leaves both
// unchanged; four characters that are not all hexadecimal digits (a file shorter than eight bytes
// among them) raise the type mismatch (13) and leave both unchanged.
void ReadFirmwareFileVersion(const std::string& path, int32_t& major, int32_t& minor);

// The log's three lines: the firmware file's path, its version and the gateway's, versions as
// major "." minor in decimal.
std::string FirmwareLogText(const std::string& firmwarePath, FirmwareVersion fileVersion,
                            FirmwareVersion gatewayVersion);

} // namespace kiv
