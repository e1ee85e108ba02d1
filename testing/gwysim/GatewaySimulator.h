#pragma once
// A simulated gateway on a pseudo-terminal pair, for tests and for trying the program without a
// gateway.
//
// API in brief:
//   GatewaySimulator sim;            // framed mode with the gateway's default answers
//   sim.start();                     // opens the pty pair, starts the answering thread
//   sim.devicePath();                // the slave path a client opens ("/dev/pts/N")
//   sim.addFault({...});             // fault switches (see FaultRule), matched per frame
//   sim.setHandler(0x30, fn);        // replace / add the answer of one command byte
//   sim.setMode(std::make_shared<MyMode>()); // take over the byte stream (boot-loader, ...)
//   sim.frames();                    // every frame received, with a timestamp and CRC verdict
//   sim.waitForFrames(n, timeout);   // wait until n frames have come
//   sim.setPacing(true);             // answers leave at 38400 baud, 8N1 (260 us a byte)
//   sim.setTimeScale(0.1);           // the simulator's own delays run ten times faster
//   sim.closeLine();                 // closes the master, as an adapter pulled out
//   sim.stop();                      // also done by the destructor
// Gateway state reachable under lock(): image, status byte, status record, information record,
// fieldbus memory, log buffer, passwords, fatal-event record, telegram answer.
// The password request 0x22 answers [download locked, upload locked]: a transfer is locked while
// its password is set and the one sent differs.
//
// Modes: a Mode gets every byte the client writes and may send anything back through send().
// The default FramedMode hunts STX frames, checks their CRC and answers through the handler table;
// other modes (in their own files) can be installed at any time, also from inside a handler.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::sim {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Standard CRC-16/MODBUS (poly 0xA001, init 0xFFFF); a frame carries it low byte first.
uint16_t crc16Modbus(const uint8_t* data, size_t size);
inline uint16_t crc16Modbus(const Bytes& b) {
    return crc16Modbus(b.data(), b.size());
}
// 02 | cmd | n | data | CRC lo | CRC hi.
Bytes makeFrame(uint8_t cmd, const Bytes& data);

struct ReceivedFrame {
    Clock::time_point at; // when its last byte arrived
    Bytes bytes;          // the whole frame (or telegram, for modes that record those)
    bool crcOk = true;
    uint8_t command() const { return bytes.size() > 1 ? bytes[1] : 0; }
    Bytes data() const {
        return bytes.size() >= 5 ? Bytes(bytes.begin() + 3, bytes.end() - 2) : Bytes{};
    }
};

// One answer to send: bytes, sent after `delay` (scaled by the time scale).
struct Reply {
    Bytes bytes;
    std::chrono::milliseconds delay{0};
};

// A fault switch. It matches a received good frame by command (and, for 0x20 / 0x21, by packet
// number); the first matching rule whose `remaining` is not 0 applies.
struct FaultRule {
    std::optional<uint8_t> command{}; // none: every command
    std::optional<int> packet{};      // 0x20: request byte, 0x21: packet the gateway expects
    int remaining = -1;               // how many matching frames this rule applies to (-1: all)

    bool silent = false;                // no answer (the command's handler does not run either)
    bool dropAnswer = false;            // the handler runs (state changes) but the answer is lost
    bool closeLine = false;             // close the master instead of answering
    bool corruptCrc = false;            // the answer's CRC is wrong
    std::optional<uint8_t> errorCode{}; // answer (cmd | 0x80) [errorCode] instead
    std::optional<uint8_t> wrongAck{};  // 0x21: acknowledge this packet number instead
    std::optional<Bytes> rawAnswer{};   // send these bytes instead of the answer
    Bytes extraBytes{};                 // appended after the answer (an over-long answer)
    size_t splitAt = 0;                 // > 0: send the answer in two pieces ...
    std::chrono::milliseconds splitGap{0};                        // ... this far apart
    std::chrono::milliseconds delay{0};                           // answer later
    std::optional<std::chrono::milliseconds> secondAnswerAfter{}; // answer again this much later
};

class GatewaySimulator;

// Takes over the bytes the client writes.
class Mode {
public:
    virtual ~Mode() = default;
    virtual void onBytes(GatewaySimulator& sim, const uint8_t* data, size_t size,
                         Clock::time_point now) = 0;
    // Called about every 10 ms when nothing arrived.
    virtual void onIdle(GatewaySimulator& /*sim*/, Clock::time_point /*now*/) {}
};

// Gateway state that handlers read and change. Reach it through GatewaySimulator::lock().
struct GatewayState {
    static constexpr size_t ImageSize = 16368;
    Bytes image = Bytes(ImageSize, 0);
    uint8_t statusByte = 0x00;             // poll answer
    Bytes statusRecord;                    // 16 bytes (0x30)
    Bytes information;                     // 32 bytes (0x36), bytes 18-23 packed BCD
    Bytes fieldbusMemory = Bytes(4096, 0); // 0x33 / 0x34
    // The sub-network log. 0x37 [mode, bytes high, bytes low] starts it afresh; a byte count
    // above logCapacity (or logComplete set) is refused with [02]. While it runs, the telegrams
    // the gateway answers (0x31 out as TX, the 0x32 answer as RX) and recordLog() add one 5-byte
    // record per byte: 24-bit time stamp big-endian, direction (0 RX, 255 TX), the byte. Mode 1
    // stops when the next record would pass the count (logFull, poll bit 7); mode 2 drops the
    // oldest record instead. The poll answer has bit 6 set while the log runs. 0x38 stops the log
    // and hands it out in pieces of up to 255 bytes, ending with an empty piece (none while
    // logEndless is set: every piece is full then).
    Bytes logBuffer;
    size_t logPosition = 0;
    bool logComplete = false;
    size_t logCapacity = 512 * 5;
    bool logEndless = false;
    bool logRunning = false;
    bool logFull = false;
    uint8_t logMode = 0;
    size_t logLimit = 0;
    uint32_t logClock = 0; // time stamp of the next record
    // Records bytes of sub-network traffic while the log runs; false when it does not.
    bool recordLog(uint8_t direction, const Bytes& bytes);
    // A test generator: count bytes of made-up traffic, alternately sent and received.
    void generateLogTraffic(size_t count);
    // The poll answer: the status byte with the log's bits.
    uint8_t pollStatus() const;
    // The passwords a download brought: image bytes 848-853 (download) and 854-859 (upload),
    // taken when the download's last packet has come. All zero: that transfer is not locked.
    Bytes downloadPassword = Bytes(6, 0);
    Bytes uploadPassword = Bytes(6, 0);
    Bytes fatalRecord = {0xDE, 0xAD, 0xBE, 0xEF};
    std::optional<Bytes> telegramAnswer; // 0x32 answer data; none: the telegram echoed
    Bytes lastTelegram;                  // data of the last 0x31
    std::chrono::milliseconds productionTestDelay{2000};
    int downloadPacket = 0; // packet number the next 0x21 is stored as
    Clock::time_point lastDownload{};
    Bytes lastWrittenFb; // data of the last 0x34
};

class GatewaySimulator {
public:
    // handler: answers one good frame; return the replies to send (none: stay silent).
    using Handler = std::function<std::vector<Reply>(GatewaySimulator&, const ReceivedFrame&)>;

    GatewaySimulator();
    ~GatewaySimulator();
    GatewaySimulator(const GatewaySimulator&) = delete;
    GatewaySimulator& operator=(const GatewaySimulator&) = delete;

    // Opens the pty pair and starts answering. False (with errorText()) when it cannot.
    bool start();
    void stop();
    const std::string& devicePath() const { return devicePath_; }
    const std::string& errorText() const { return error_; }
    // CPU seconds the answering thread has used so far (0 when it does not run), so that
    // benchmarks can keep the gateway's share apart from the client's.
    double cpuSeconds();

    // Handlers: the framed mode answers command `cmd` through this function.
    void setHandler(uint8_t cmd, Handler handler);
    void removeHandler(uint8_t cmd);
    // Replaces the mode that reads the byte stream; null goes back to the framed mode.
    void setMode(std::shared_ptr<Mode> mode);
    std::shared_ptr<Mode> framedMode() const { return framed_; }

    void addFault(FaultRule rule);
    void clearFaults();

    void setPacing(bool on) { pacing_ = on; }
    void setTimeScale(double scale) { timeScale_ = scale; }
    double timeScale() const { return timeScale_; }
    std::chrono::microseconds scaled(std::chrono::microseconds d) const;

    // Queues bytes for the line (from a mode or handler; any thread).
    void send(Bytes bytes, std::chrono::milliseconds delay = std::chrono::milliseconds{0});
    // Records a received frame / telegram (modes call it).
    void record(ReceivedFrame frame);
    // Closes the master side: the client sees its device go away.
    void closeLine();

    std::vector<ReceivedFrame> frames() const;
    size_t frameCount(std::optional<uint8_t> cmd = std::nullopt) const;
    void clearFrames();
    // Waits until at least `count` frames have been recorded; false on time-out.
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout) const;

    // Gateway state under the simulator's lock.
    struct Locked {
        std::unique_lock<std::mutex> guard;
        GatewayState& state;
        GatewayState* operator->() { return &state; }
    };
    Locked lock() { return Locked{std::unique_lock<std::mutex>(stateMutex_), state_}; }
    // For handlers, which already run under the state lock.
    GatewayState& stateUnlocked() { return state_; }

    // Framed-mode dispatch of one good frame (fault rules, handler); used by the framed mode and
    // by modes that hand framed commands back to it.
    void dispatchFrame(const ReceivedFrame& frame);

private:
    struct Pending {
        Clock::time_point due;
        Bytes bytes;
    };
    void run();
    void flushOutput(Clock::time_point now);
    void installDefaultHandlers();

    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    std::string error_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pacing_{false};
    std::atomic<double> timeScale_{1.0};

    mutable std::mutex mutex_; // frames, output queue, faults, handlers, mode
    mutable std::condition_variable framesChanged_;
    std::vector<ReceivedFrame> frames_;
    std::deque<Pending> output_;
    Clock::time_point lineFreeAt_{};
    std::vector<FaultRule> faults_;
    std::map<uint8_t, Handler> handlers_;
    std::shared_ptr<Mode> framed_;
    std::shared_ptr<Mode> mode_;
    std::atomic<bool> closeRequested_{false};

    std::mutex stateMutex_;
    GatewayState state_;
};

// Packed BCD of 0..99.
uint8_t toBcd(int value);

} // namespace qel::sim
