#pragma once
// The one error type that crosses the component contracts: number, source and description, as an
// automation error carries them. Run-time errors use their small numbers, named in `rterr` below:
// the one place for them.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qel {

class AutomationError : public std::runtime_error {
public:
    AutomationError(int32_t number, std::string source, std::string description);

    int32_t number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

private:
    int32_t number_;
    std::string source_;
    std::string description_;
};

// Run-time error numbers the helpers raise.
namespace rterr {
constexpr int32_t InvalidCall = 5;
constexpr int32_t Overflow = 6;
constexpr int32_t OutOfMemory = 7;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t CannotLoadLibrary = 48;
constexpr int32_t BadFileNameOrNumber = 52;
constexpr int32_t FileNotFound = 53;
constexpr int32_t BadFileMode = 54;
constexpr int32_t DiskFull = 61;
constexpr int32_t InputPastEndOfFile = 62;
constexpr int32_t PermissionDenied = 70;
constexpr int32_t PathFileAccess = 75;
constexpr int32_t PathNotFound = 76;
constexpr int32_t ObjectNotSet = 91;
constexpr int32_t InvalidUseOfNull = 94;
constexpr int32_t InvalidFileFormat = 321;
constexpr int32_t ResourceNotFound = 326;
constexpr int32_t InvalidProperty = 380;
constexpr int32_t InvalidPropertyIndex = 381;
constexpr int32_t ReadOnlyProperty = 383;
constexpr int32_t EntryPointNotFound = 453;
constexpr int32_t PrinterError = 482;

// The errors of a file or folder that cannot be opened, read or written, as against its content.
constexpr bool IsFileError(int32_t number) {
    return number == BadFileNameOrNumber || number == FileNotFound || number == DiskFull ||
           number == PermissionDenied || number == PathFileAccess || number == PathNotFound;
}

} // namespace rterr

// Operation-level error numbers of the plug-in and host.
constexpr int32_t kErrAbort = static_cast<int32_t>(0x80040201u);
constexpr int32_t kErrShowAndGoOn = static_cast<int32_t>(0x80040200u);
constexpr int32_t kErrDialogCancelled = 32755;

} // namespace qel
