#pragma once
// What the firmware downloads need of the link core: framed transactions, raw port access for the
// mailbox telegrams, the log, the progress window and the configuration image download. The
// downloads are written against this interface; LinkFirmwareAdapter binds it to the library's own
// serial port and transaction code.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "LinkState.h"

namespace gwycom {

class FirmwareLink {
public:
    virtual ~FirmwareLink() = default;

    // Sends a frame without waiting for its answer (N transmissions, first resend after T s).
    virtual void send(uint8_t command, const std::vector<uint8_t>& data, int n, int t) = 0;
    // Waits for the answer to the last frame sent: TxOk, TxTimeout, TxFailed or TxCancelled.
    virtual int receive() = 0;
    // The answer of the last successful receive.
    virtual uint8_t responseCode() const = 0;
    virtual std::vector<uint8_t> responseData() const = 0;

    // Raw port access: what waits at the port (never blocks); writing false when no port exists
    // or it was lost.
    virtual bool portOpen() const = 0;
    virtual std::vector<uint8_t> readPort() = 0;
    virtual bool writePort(const std::vector<uint8_t>& bytes) = 0;

    // The library's CRC calculator (CRC-16/MODBUS with its two bytes swapped).
    virtual uint16_t crc(const uint8_t* data, size_t size) const = 0;

    virtual bool logging() const = 0;
    virtual void log(const std::string& line) = 0;

    // The transfer progress window (opening while one is open keeps that one).
    virtual void progressOpen(const std::string& caption, int maximum) = 0;
    virtual void progressStep() = 0;
    virtual void progressClose() = 0;

    // Message box shown on behalf of the download (error icon).
    virtual void errorBox(const std::string& text, const std::string& caption) = 0;

    // The configuration image download inside the open progress window; stores its status and
    // returns true on success.
    virtual bool downloadImage() = 0;

    // True once the library is closing: a running download stops at its next wait.
    virtual bool closing() const = 0;

    // The downloads' time: watchdogs and pauses run on it (the library's clock).
    virtual std::chrono::steady_clock::time_point now() const = 0;
    virtual void sleep(std::chrono::microseconds duration) = 0;
};

// The fixed waits of the downloads.
struct FirmwareTiming {
    using ms = std::chrono::milliseconds;
    ms exchangeWatchdog{5000};   // gateway: answer to each mailbox message
    ms lastBlockWatchdog{15000}; // gateway: answer to the end message after the last block
    ms erasePause{10000};        // gateway: after the erase message, and after 0x12
    ms firstTryPause{1000};      // gateway: after 0x10 went unanswered
    ms downloadAllPause{5000};   // download-all: between firmware and configuration
    ms moduleWatchdog{10000};    // module: silence allowed after each command
    ms moduleSecond{1000};       // module: the one-second pauses of the erase phases

    // Every wait divided by `divisor` (at least 1 ms each).
    static FirmwareTiming scaledDown(int divisor);
};

// The three firmware requests. The exports run them with the default timing; the tests run the
// very same request with the waits scaled down.
enum class FirmwareRequest { Gateway, GatewayAndConfiguration, Module };
int16_t startFirmwareRequest(FirmwareRequest kind, const char* path, const FirmwareTiming& timing);
// The work of such a request on the library's link, as its request thread runs it; the fuzz
// targets run it on their own thread.
int16_t runFirmwareRequest(FirmwareRequest kind, const std::string& path,
                           const FirmwareTiming& timing, GwyCom& link);

} // namespace gwycom
