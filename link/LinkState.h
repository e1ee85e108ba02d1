#pragma once
// The link state `GwyCom` and the library-wide objects, the tick thread, the serial transaction
// (send a frame, receive its answer with resends) and the log helpers. Request threads reach all
// of it through the GwyCom reference they are given (see RequestModel.h).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gwycom {

class TDebugForm;
class ConfigImage;
class CrcCalculator;
class RequestThread;
class SerialPort;

// Link statuses (the result of every request export and of GWYCOM_CommandResponse).
enum Status : int16_t {
    StDone = 0,
    StBusy = 1,
    StTimeout = 2,
    StFailed = 3,
    StNoPort = 4,
    StGatewayError = 5,
    StOther = 6,
    StPollBit7 = 7,
    StPollBit6 = 8,
    StListenComplete = 9,
    // A firmware request's file was refused before anything went out; the library's own error
    // box has named the file and said why, so the client has nothing to add.
    StFileRefused = 10,
};

// Results of one transaction. TxCancelled: the library is closing and the wait was given up.
enum TxResult : int { TxOk = 0, TxTimeout = 3, TxFailed = 5, TxCancelled = 7 };
// The usual turn of a transaction result into a status: 0 -> 0, 3 -> 2, 5 -> 3, other -> 6.
int16_t statusOf(int txResult);

// The last answer frame received.
struct ResponseRecord {
    uint8_t code = 0; // response code: the command echoed, bit 7 set for an error answer
    uint8_t length = 0;
    uint8_t data[255] = {};
    uint8_t crc[2] = {};
};

// The time base of the requests: a count of 100 ms ticks for the serial transaction, the steady
// time of the firmware downloads' watchdogs, and every sleep between looks at the port. The
// library runs on TickThread; the fuzz targets and tests put a simulated clock in its place (see
// initLibrary) so answers can be fed without waiting on real time.
class LinkClock {
public:
    virtual ~LinkClock() = default;
    virtual uint32_t tick() const = 0;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    virtual void sleep(std::chrono::microseconds duration) = 0;
};

// Counts 100 ms ticks on its own thread; every serial time-out is measured on it.
class TickThread final : public LinkClock {
public:
    TickThread();
    ~TickThread() override; // stops and joins
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

    uint32_t tick() const override { return counter_.load(std::memory_order_relaxed); }
    std::chrono::steady_clock::time_point now() const override;
    void sleep(std::chrono::microseconds duration) override;

private:
    std::atomic<uint32_t> counter_{0};
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::thread thread_;
};

class GwyCom {
public:
    explicit GwyCom(std::unique_ptr<LinkClock> clock);
    ~GwyCom(); // shutdown()
    GwyCom(const GwyCom&) = delete;
    GwyCom& operator=(const GwyCom&) = delete;

    // Releases the request thread and stops the tick thread (nothing of this object runs after).
    void shutdown();

    ResponseRecord response;
    // Written by a request thread after everything it publishes (the answer, the image).
    std::atomic<int16_t> requestStatus{0};
    std::atomic<bool> configValid{false};
    bool pollFlag = false; // client thread only
    std::unique_ptr<RequestThread> requestThread;

    uint32_t tick() const { return clock_->tick(); }
    LinkClock& clock() const { return *clock_; }
    // Sleeps until the tick counter has changed (checking every 10 ms).
    uint32_t waitNextTick() const;
    // Sleeps `duration` in short slices; returns false, early, once the library is closing.
    bool pause(std::chrono::milliseconds duration) const;
    // True once GWYCOM_Close asked the running request to stop.
    static bool closing();

    // Ask it to stop and wait until it has ended (waits for its transaction).
    void releaseRequestThread();

    // --- the serial transaction ---
    // Builds the frame, keeps it for resends and writes it. A new frame (not a resend) first
    // discards stale input, so a late answer to an earlier frame is never taken for this one's.
    void sendFrame(uint8_t command, const uint8_t* data, size_t length, uint8_t transmissions,
                   uint8_t firstResendSeconds);
    // Receives the answer to the last frame with its resend schedule: TxOk, TxTimeout, TxFailed,
    // or TxCancelled within 10 ms of the library starting to close.
    int receiveAnswer();
    // sendFrame + receiveAnswer.
    int transact(uint8_t command, const uint8_t* data, size_t length, uint8_t transmissions,
                 uint8_t firstResendSeconds);

    // Writes raw bytes to the current port; a gone device clears the library's port reference.
    // False when there is no port or the write failed.
    bool writeRaw(const uint8_t* data, size_t size);
    // What waits in the current port (empty when none or no port).
    std::vector<uint8_t> readRaw();
    bool hasPort() const;

private:
    std::vector<uint8_t> lastFrame_;
    uint8_t transmissions_ = 1;
    uint8_t firstResend_ = 1;
    uint32_t totalWaitTicks_ = 10;
    std::unique_ptr<LinkClock> clock_;
};

// The library-wide objects.
struct Library {
    std::unique_ptr<TDebugForm> debug;
    std::unique_ptr<GwyCom> link;
    std::unique_ptr<ConfigImage> config;
    std::unique_ptr<CrcCalculator> crc;
    // Set by GWYCOM_Close before it waits for a running request: every wait of a request looks
    // at it (the answer wait, the pauses, the downloads).
    std::atomic<bool> cancelRequested{false};
    // > 0 while a blocking export waits for its request (the client's events run meanwhile).
    int blockingWaitDepth = 0;
    bool closeDeferred = false;
};
Library& lib();

// GWYCOM_Init with the time base given: the export passes a new TickThread.
void initLibrary(void* owner, int32_t debug, std::unique_ptr<LinkClock> clock);

// --- log ---
bool loggingOn();
void log(std::string_view line);
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Error message box (OK button). From a request thread with a QApplication the box is queued to
// the GUI thread and the caller does not wait; without a QApplication the text goes to stderr.
void showErrorBox(const std::string& text);

} // namespace gwycom
