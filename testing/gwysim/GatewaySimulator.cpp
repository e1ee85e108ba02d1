/*
 * Plays a serial gateway on a pseudo-terminal. One thread, run(), reads the master side, passes
 * the bytes to the current mode and writes queued answers when they are due. FramedMode cuts the
 * bytes into frames, records them and gives the good ones to dispatchFrame(), which runs the
 * command's handler, applies the first matching fault rule and queues the replies with send().
 * Handlers run with stateMutex_ held and may call functions that take mutex_, so code holding
 * mutex_ must not go on to take stateMutex_.
 */
#include "GatewaySimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace qel::sim {

using namespace std::chrono_literals;

// Works bit by bit with the reflected polynomial 0xA001. The text "123456789" gives 0x4B37, and
// empty input gives the start value 0xFFFF.
uint16_t crc16Modbus(const uint8_t* data, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// Layout: 0x02, command, data length, data, CRC low byte, CRC high byte. Command 0x31 with one
// data byte makes six bytes. The length is a single byte, so data must not exceed 255 bytes.
Bytes makeFrame(uint8_t cmd, const Bytes& data) {
    Bytes f;
    f.reserve(data.size() + 5);
    f.push_back(0x02);
    f.push_back(cmd);
    f.push_back(static_cast<uint8_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    // The CRC leaves out the start byte, and FramedMode checks it over the same range.
    const uint16_t crc = crc16Modbus(f.data() + 1, f.size() - 1);
    f.push_back(static_cast<uint8_t>(crc & 0xFF));
    f.push_back(static_cast<uint8_t>(crc >> 8));
    return f;
}

// Stores five bytes for each byte logged: a 24-bit counter, the direction and the byte itself. The
// counter advances per entry, not with time. Returns false once the log has stopped, which can
// happen partway through the bytes.
bool GatewayState::recordLog(uint8_t direction, const Bytes& bytes) {
    for (const uint8_t b : bytes) {
        if (!logRunning)
            return false;
        // With a limit of 12 two entries fit, as a third would need 15 bytes. Mode 2 then drops
        // the oldest entry and goes on; other modes stop and report full. A limit below 5 cannot
        // hold even one entry, so it stops the log in mode 2 as well.
        if (logBuffer.size() + 5 > logLimit) {
            if (logMode != 2 || logLimit < 5) {
                logRunning = false;
                logFull = true;
                return false;
            }
            logBuffer.erase(logBuffer.begin(), logBuffer.begin() + 5);
        }
        // The counter is stored high byte first and wraps to 0 after 0xFFFFFF.
        const uint32_t t = logClock++ & 0xFFFFFF;
        logBuffer.insert(logBuffer.end(),
                         {uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t), direction, b});
    }
    return logRunning;
}

// Directions alternate, starting with 255, and the logged bytes count up from 0, wrapping after
// 255, so a reader can spot a lost entry.
void GatewayState::generateLogTraffic(size_t count) {
    for (size_t i = 0; i < count; ++i)
        recordLog(i % 2 ? 0 : 255, {static_cast<uint8_t>(i % 256)});
}

// Running (0x40) and full (0x80) are added on top of statusByte.
uint8_t GatewayState::pollStatus() const {
    return static_cast<uint8_t>(statusByte | (logRunning ? 0x40 : 0) | (logFull ? 0x80 : 0));
}

// 45 becomes 0x45. Just the last two decimal digits are kept, so 2007 becomes 0x07.
uint8_t toBcd(int value) {
    return static_cast<uint8_t>(((value / 10) % 10) << 4 | (value % 10));
}

namespace {

// Hunts STX frames; a partial frame followed by 300 ms of silence is dropped.
class FramedMode : public Mode {
public:
    void onBytes(GatewaySimulator& sim, const uint8_t* data, size_t size,
                 Clock::time_point now) override {
        for (size_t i = 0; i < size; ++i) {
            const uint8_t b = data[i];
            if (buf_.empty() && b != 0x02)
                continue; // hunting for the start byte
            buf_.push_back(b);
            // The third byte is the data length, and five bytes surround the data. Testing after
            // each byte ends the frame exactly there, so two frames arriving in one read are still
            // told apart.
            if (buf_.size() >= 3 && buf_.size() == static_cast<size_t>(buf_[2]) + 5u) {
                ReceivedFrame f;
                f.at = now;
                f.bytes = std::move(buf_);
                // A moved-from vector has no guaranteed content; clearing it makes sure that the
                // hunt for the next start byte begins with an empty buffer.
                buf_.clear();
                const uint16_t crc = crc16Modbus(f.bytes.data() + 1, f.bytes.size() - 3);
                f.crcOk = f.bytes[f.bytes.size() - 2] == (crc & 0xFF) &&
                          f.bytes[f.bytes.size() - 1] == (crc >> 8);
                sim.record(f);
                // A frame with a bad CRC is recorded for the test but gets no answer. Its bytes
                // are not searched for another start byte.
                if (f.crcOk)
                    sim.dispatchFrame(f);
            }
        }
        last_ = now;
    }
    void onIdle(GatewaySimulator&, Clock::time_point now) override {
        if (!buf_.empty() && now - last_ > 300ms)
            buf_.clear();
    }

private:
    Bytes buf_;
    Clock::time_point last_{};
};

std::vector<Reply> one(uint8_t cmd, Bytes data) {
    return {Reply{makeFrame(cmd, data)}};
}

} // namespace

GatewaySimulator::GatewaySimulator() : framed_(std::make_shared<FramedMode>()), mode_(framed_) {
    state_.statusRecord = {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x05, 0x00, 0x02, 0x00, 0x03, 0x02, 0x10};
    state_.information = {0x00, 0x05, 0x00, 0x02, 0x00, 0x03, 0x02, 0x10, 0x00, 0x00, 0x00,
                          0x00, 0x01, 0x0A, 0x12, 0x34, 0x00, 0x05, 0x20, 0x07, 0x12, 0x31,
                          0x09, 0x45, 0x00, 0x00, 0,    0,    0,    0,    0,    0};
    // The period of 251 does not divide the 255-byte packets: packet 0 starts with 0, packet 1
    // with 255 % 251 = 4, so mixed-up packets show in the data.
    for (size_t i = 0; i < state_.image.size(); ++i)
        state_.image[i] = static_cast<uint8_t>(i % 251);
    // Fills handlers_ without taking mutex_, as the thread does not exist before start().
    installDefaultHandlers();
}

GatewaySimulator::~GatewaySimulator() {
    // The thread uses the members, so it has to be joined before they are destroyed.
    stop();
}

bool GatewaySimulator::start() {
    if (master_ >= 0)
        return true;
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        // The message is built before stop(), whose system calls may change errno.
        error_ = std::string("pseudo-terminal: ") + std::strerror(errno);
        stop();
        return false;
    }
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error_ = std::string("ptsname: ") + std::strerror(errno);
        stop();
        return false;
    }
    devicePath_ = name;
    // Our own slave descriptor keeps the line up between client opens and makes it raw at once,
    // so nothing the client writes is echoed back before it sets the line up itself.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) {
        termios t{};
        if (tcgetattr(slave_, &t) == 0) {
            cfmakeraw(&t);
            cfsetispeed(&t, B38400);
            cfsetospeed(&t, B38400);
            tcsetattr(slave_, TCSANOW, &t);
        }
    }
    // Without O_NONBLOCK a client that stops reading could block the thread in write(), and stop()
    // would then wait for it.
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    // An earlier stop() leaves the flag set, and run() would return at once if it were not cleared
    // before the thread starts.
    stop_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

// Joins before closing, because run() still uses the descriptors. It can be called repeatedly, and
// start() uses it to clean up when no thread was started.
void GatewaySimulator::stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

// CPU time used by the simulator thread, not elapsed time; 0 when the thread is not running or its
// clock cannot be read.
double GatewaySimulator::cpuSeconds() {
    clockid_t clock{};
    timespec t{};
    if (!thread_.joinable() || pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &t) != 0)
        return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void GatewaySimulator::setHandler(uint8_t cmd, Handler handler) {
    std::lock_guard g(mutex_);
    handlers_[cmd] = std::move(handler);
}

// From then on the command is answered like an unknown one, with error 0x01.
void GatewaySimulator::removeHandler(uint8_t cmd) {
    std::lock_guard g(mutex_);
    handlers_.erase(cmd);
}

// run() picks up the change on its next pass; bytes already read are finished by the old mode.
// Null selects the framed mode.
void GatewaySimulator::setMode(std::shared_ptr<Mode> mode) {
    std::lock_guard g(mutex_);
    mode_ = mode ? std::move(mode) : framed_;
}

// Rules are tried in the order they were added, so an earlier one hides a later one that matches
// the same frame until it is used up.
void GatewaySimulator::addFault(FaultRule rule) {
    std::lock_guard g(mutex_);
    faults_.push_back(std::move(rule));
}

void GatewaySimulator::clearFaults() {
    std::lock_guard g(mutex_);
    faults_.clear();
}

// With a time scale of 0.1, one second becomes 100 ms; fractions of a microsecond are cut off.
std::chrono::microseconds GatewaySimulator::scaled(std::chrono::microseconds d) const {
    return std::chrono::microseconds(static_cast<int64_t>(d.count() * timeScale_.load()));
}

// Only queues the bytes; flushOutput() writes them from the simulator thread.
void GatewaySimulator::send(Bytes bytes, std::chrono::milliseconds delay) {
    const auto due = Clock::now() + scaled(delay);
    std::lock_guard g(mutex_);
    // Keep the queue ordered by due time; equal times keep their order.
    auto it =
        std::find_if(output_.begin(), output_.end(), [&](const Pending& p) { return p.due > due; });
    output_.insert(it, Pending{due, std::move(bytes)});
}

void GatewaySimulator::record(ReceivedFrame frame) {
    {
        std::lock_guard g(mutex_);
        frames_.push_back(std::move(frame));
    }
    framesChanged_.notify_all();
}

// Just leaves a request. run() closes the descriptors itself, so they do not vanish while it is
// polling or reading them.
void GatewaySimulator::closeLine() {
    closeRequested_ = true;
}

std::vector<ReceivedFrame> GatewaySimulator::frames() const {
    std::lock_guard g(mutex_);
    return frames_;
}

// Frames with a bad CRC count too.
size_t GatewaySimulator::frameCount(std::optional<uint8_t> cmd) const {
    std::lock_guard g(mutex_);
    if (!cmd)
        return frames_.size();
    return static_cast<size_t>(std::count_if(frames_.begin(), frames_.end(),
                                             [&](const auto& f) { return f.command() == *cmd; }));
}

void GatewaySimulator::clearFrames() {
    std::lock_guard g(mutex_);
    frames_.clear();
}

// Counts everything recorded since the last clearFrames(), so it returns at once when enough
// frames are already there. False means the timeout passed first.
bool GatewaySimulator::waitForFrames(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock g(mutex_);
    return framesChanged_.wait_for(g, timeout, [&] { return frames_.size() >= count; });
}

// Works out the packet number, picks a rule and the handler, runs the handler, then lets the rule
// alter the replies. The two locks are taken in separate blocks here.
void GatewaySimulator::dispatchFrame(const ReceivedFrame& frame) {
    const uint8_t cmd = frame.command();
    const Bytes data = frame.data();
    std::optional<FaultRule> rule;
    Handler handler;
    int packet = -1;
    {
        std::lock_guard s(stateMutex_);
        // An upload request names its packet in the data. A download request does not, so its
        // number comes from the counter, read before the handler moves it on.
        if (cmd == 0x20 && !data.empty())
            packet = data[0];
        if (cmd == 0x21) {
            // A pause or another command between packets starts a new download.
            if (Clock::now() - state_.lastDownload > 3s)
                state_.downloadPacket = 0;
            state_.lastDownload = Clock::now();
            packet = state_.downloadPacket;
        } else {
            state_.downloadPacket = 0;
        }
    }
    {
        std::lock_guard g(mutex_);
        // A count of 0 means used up, and a negative one never runs out because only positive
        // counts go down. The rule is copied, as it is still needed after the lock is released.
        for (auto& r : faults_) {
            if (r.remaining == 0)
                continue;
            if (r.command && *r.command != cmd)
                continue;
            if (r.packet && *r.packet != packet)
                continue;
            if (r.remaining > 0)
                --r.remaining;
            rule = r;
            break;
        }
        // The handler is copied so that it runs without mutex_; it may call setMode() or
        // setHandler(), which lock it.
        auto it = handlers_.find(cmd);
        if (it != handlers_.end())
            handler = it->second;
    }
    // These two faults act before the handler, so the gateway's state stays as if the command had
    // not been carried out.
    if (rule && rule->closeLine) {
        closeLine();
        return;
    }
    if (rule && rule->silent)
        return;

    std::vector<Reply> replies;
    {
        std::lock_guard s(stateMutex_);
        if (handler)
            replies = handler(*this, frame);
        else
            replies = one(static_cast<uint8_t>(cmd | 0x80), {0x01}); // ERROR_ILLEGAL_COMMAND
    }
    if (rule) {
        // Here the handler has already run: a download packet is stored and counted although the
        // client sees no answer.
        if (rule->dropAnswer)
            return;
        // The replacements override one another in this order, so rawAnswer wins over wrongAck,
        // and wrongAck over errorCode. What the handler changed in the state remains.
        if (rule->errorCode)
            replies = one(static_cast<uint8_t>(cmd | 0x80), {*rule->errorCode});
        if (rule->wrongAck)
            replies = one(cmd, {*rule->wrongAck});
        if (rule->rawAnswer)
            replies = {Reply{*rule->rawAnswer}};
        // The CRC is damaged before the extra bytes are added; the other way round the flip would
        // hit the noise.
        for (auto& r : replies) {
            if (rule->corruptCrc && !r.bytes.empty())
                r.bytes.back() ^= 0x01;
            r.bytes.insert(r.bytes.end(), rule->extraBytes.begin(), rule->extraBytes.end());
            r.delay += rule->delay;
        }
        // Repeats the first reply as already altered, including its damage and delay.
        if (rule->secondAnswerAfter && !replies.empty()) {
            Reply again = replies.front();
            again.delay += *rule->secondAnswerAfter;
            replies.push_back(again);
        }
        // With splitAt 2 a six-byte reply leaves as two bytes and, after splitGap, the other four.
        // Replies no longer than splitAt stay whole.
        if (rule->splitAt > 0) {
            std::vector<Reply> split;
            for (auto& r : replies) {
                if (r.bytes.size() <= rule->splitAt) {
                    split.push_back(r);
                    continue;
                }
                split.push_back(Reply{
                    Bytes(r.bytes.begin(), r.bytes.begin() + static_cast<long>(rule->splitAt)),
                    r.delay});
                split.push_back(
                    Reply{Bytes(r.bytes.begin() + static_cast<long>(rule->splitAt), r.bytes.end()),
                          r.delay + rule->splitGap});
            }
            replies = std::move(split);
        }
    }
    // At line speed the gateway sees the whole request only after its last byte has crossed.
    const auto requestTime =
        pacing_ ? std::chrono::duration_cast<std::chrono::milliseconds>(scaled(
                      std::chrono::microseconds(260 * static_cast<int64_t>(frame.bytes.size()))))
                : 0ms;
    for (auto& r : replies)
        send(std::move(r.bytes), r.delay + requestTime);
}

void GatewaySimulator::flushOutput(Clock::time_point now) {
    // Bytes leave one by one at 38400 baud when pacing, else as soon as they are due.
    const auto byteTime = scaled(std::chrono::microseconds(260));
    std::lock_guard g(mutex_);
    while (!output_.empty() && output_.front().due <= now) {
        Pending& p = output_.front();
        size_t count = p.bytes.size();
        if (pacing_) {
            // An idle line saves up no time: without this, the first answer after a pause would
            // leave in one burst.
            if (lineFreeAt_ < p.due)
                lineFreeAt_ = p.due;
            if (lineFreeAt_ > now)
                return;
            const auto elapsed = now - lineFreeAt_;
            // At least 1 ns, so that a time scale of 0 does not lead to a division by zero.
            const auto byteNs = std::max<int64_t>(
                1, std::chrono::duration_cast<std::chrono::nanoseconds>(byteTime).count());
            // At normal scale a byte takes 260 µs. After 1 ms, 1000 / 260 + 1 = 4 bytes may go,
            // and lineFreeAt_ moves on by 1.04 ms, which is past now and makes the next pass wait.
            count = std::min<size_t>(
                p.bytes.size(),
                static_cast<size_t>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / byteNs +
                    1));
            lineFreeAt_ += std::chrono::nanoseconds(byteNs * static_cast<int64_t>(count));
        }
        const ssize_t w = master_ >= 0 ? ::write(master_, p.bytes.data(), count) : -1;
        if (w <= 0)
            return; // full or closed: try again later
        // What was not written stays at the head of the queue, so a later answer cannot overtake
        // it.
        p.bytes.erase(p.bytes.begin(), p.bytes.begin() + w);
        if (!p.bytes.empty())
            return;
        output_.pop_front();
    }
}

void GatewaySimulator::run() {
    uint8_t buf[4096];
    while (!stop_) {
        // The exchange takes the request and clears it in one step. Answers still queued are lost
        // with the line, and the loop then merely sleeps until stop().
        if (closeRequested_.exchange(false)) {
            std::lock_guard g(mutex_);
            if (master_ >= 0)
                ::close(master_);
            if (slave_ >= 0)
                ::close(slave_);
            master_ = slave_ = -1;
            output_.clear();
        }
        if (master_ < 0) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        pollfd pfd{master_, POLLIN, 0};
        // The 2 ms limit sets how long queued output, onIdle() and a stop request may have to wait
        // on a quiet line.
        const int ready = ::poll(&pfd, 1, 2);
        const auto now = Clock::now();
        // The copied pointer keeps the mode alive even if its callback replaces it through
        // setMode(). mutex_ must be free during the callbacks, because record() and send() lock
        // it.
        std::shared_ptr<Mode> mode;
        {
            std::lock_guard g(mutex_);
            mode = mode_;
        }
        ssize_t n = 0;
        if (ready > 0 && (pfd.revents & POLLIN))
            n = ::read(master_, buf, sizeof buf);
        if (n > 0)
            mode->onBytes(*this, buf, static_cast<size_t>(n), now);
        else
            mode->onIdle(*this, now);
        // Takes the time anew: replies queued just now are due later than the time taken before
        // the callback and would otherwise wait for the next pass.
        flushOutput(Clock::now());
    }
}

// These handlers use state_ without locking, as dispatchFrame() holds stateMutex_ around them.
// Error answers carry the command with 0x80 added, such as 0xA0 for 0x20.
void GatewaySimulator::installDefaultHandlers() {
    auto echo0 = [](GatewaySimulator&, const ReceivedFrame& f) { return one(f.command(), {0}); };
    handlers_[0x00] = [](GatewaySimulator& s, const ReceivedFrame&) {
        return one(0x00, {s.state_.pollStatus()});
    };
    for (uint8_t c : {0x01, 0x10, 0x11, 0x40, 0x41, 0x42, 0x43, 0x50, 0x60})
        handlers_[c] = echo0;
    handlers_[0x20] = [](GatewaySimulator& s, const ReceivedFrame& f) {
        const Bytes d = f.data();
        if (d.size() != 1 || d[0] > 64)
            return one(0xA0, {0x02});
        // Packets 0 to 63 carry 255 bytes each and packet 64 the last 48, from offset 16320 up to
        // 16368.
        const size_t from = 255u * d[0];
        const size_t size = d[0] == 64 ? 48 : 255;
        return one(0x20, Bytes(s.state_.image.begin() + static_cast<long>(from),
                               s.state_.image.begin() + static_cast<long>(from + size)));
    };
    handlers_[0x21] = [](GatewaySimulator& s, const ReceivedFrame& f) {
        auto& st = s.state_;
        const Bytes d = f.data();
        const int k = st.downloadPacket;
        const size_t expect = k == 64 ? 48 : 255;
        // A packet of the wrong size leaves the counter alone, so the client can send the same
        // packet again.
        if (k > 64 || d.size() != expect)
            return one(0xA1, {0x02}); // ERROR_ILLEGAL_DATA_SIZE
        std::copy(d.begin(), d.end(), st.image.begin() + 255 * k);
        st.downloadPacket = k == 64 ? 0 : k + 1;
        // The passwords are taken from the image once the last packet is in, so a download broken
        // off earlier leaves the old ones in force.
        if (k == 64) {
            st.downloadPassword.assign(st.image.begin() + 848, st.image.begin() + 854);
            st.uploadPassword.assign(st.image.begin() + 854, st.image.begin() + 860);
        }
        return one(0x21, {static_cast<uint8_t>(k)});
    };
    handlers_[0x22] = [](GatewaySimulator& s, const ReceivedFrame& f) {
        const Bytes d = f.data();
        // Gives 1 when a password is set and the request's bytes differ from it in value or
        // length, otherwise 0.
        auto locked = [&d](const Bytes& stored) -> uint8_t {
            const bool set = std::any_of(stored.begin(), stored.end(), [](uint8_t b) { return b; });
            return set && d != stored ? 1 : 0;
        };
        return one(0x22, {locked(s.state_.downloadPassword), locked(s.state_.uploadPassword)});
    };
    handlers_[0x23] = [](GatewaySimulator& s, const ReceivedFrame&) {
        s.state_.downloadPassword.assign(6, 0);
        s.state_.uploadPassword.assign(6, 0);
        return one(0x23, {0});
    };
    handlers_[0x30] = [](GatewaySimulator& s, const ReceivedFrame&) {
        return one(0x30, s.state_.statusRecord);
    };
    handlers_[0x31] = [](GatewaySimulator& s, const ReceivedFrame& f) {
        s.state_.lastTelegram = f.data();
        s.state_.recordLog(255, s.state_.lastTelegram);
        return one(0x31, {0});
    };
    handlers_[0x32] = [](GatewaySimulator& s, const ReceivedFrame&) {
        // Without a prepared answer the last telegram sent comes back.
        const Bytes answer =
            s.state_.telegramAnswer ? *s.state_.telegramAnswer : s.state_.lastTelegram;
        s.state_.recordLog(0, answer);
        return one(0x32, answer);
    };
    handlers_[0x33] = [](GatewaySimulator& s, const ReceivedFrame& f) {
        const Bytes d = f.data();
        if (d.size() != 4)
            return one(0xB3, {0x02});
        // The offset is sent high byte first and the count is the fourth byte. Both the start and
        // the run wrap round at the end of the memory.
        const size_t off = (size_t(d[0]) << 8 | d[1]) % s.state_.fieldbusMemory.size();
        Bytes out;
        for (size_t i = 0; i < d[3]; ++i)
            out.push_back(s.state_.fieldbusMemory[(off + i) % s.state_.fieldbusMemory.size()]);
        return one(0x33, out);
    };
    handlers_[0x34] = [](GatewaySimulator& s, const ReceivedFrame& f) {
        const Bytes d = f.data();
        // The size is tested first so that d[3] exists. A count of 2 needs exactly six bytes.
        if (d.size() < 4 || d.size() != 4u + d[3])
            return one(0xB4, {0x02});
        const size_t off = size_t(d[0]) << 8 | d[1];
        for (size_t i = 0; i < d[3]; ++i)
            s.state_.fieldbusMemory[(off + i) % s.state_.fieldbusMemory.size()] = d[4 + i];
        s.state_.lastWrittenFb.assign(d.begin() + 4, d.end());
        return one(0x34, {0});
    };
    handlers_[0x35] = [](GatewaySimulator& s, const ReceivedFrame&) {
        return std::vector<Reply>{Reply{makeFrame(0x35, {0}), s.state_.productionTestDelay}};
    };
    handlers_[0x36] = [](GatewaySimulator& s, const ReceivedFrame&) {
        return one(0x36, s.state_.information);
    };
    handlers_[0x37] = [](GatewaySimulator& s, const ReceivedFrame& f) {
        auto& st = s.state_;
        // Rewinds before the checks, so even a refused start makes reading begin at the front
        // again.
        st.logPosition = 0;
        const Bytes d = f.data();
        // The limit is in log bytes, not entries: 0x01 0xF4 is 500, room for 100 entries. A
        // refusal is an ordinary 0x37 answer holding 2.
        const size_t count = d.size() == 3 ? size_t(d[1]) << 8 | d[2] : 0;
        if (st.logComplete || d.size() != 3 || count > st.logCapacity)
            return one(0x37, {2});
        st.logBuffer.clear();
        st.logMode = d[0];
        st.logLimit = count;
        st.logRunning = true;
        st.logFull = false;
        return one(0x37, {0});
    };
    handlers_[0x38] = [](GatewaySimulator& s, const ReceivedFrame&) {
        auto& st = s.state_;
        // Reading stops the recording, so the buffer no longer changes between pieces.
        st.logRunning = false;
        if (st.logEndless) {
            Bytes piece(255);
            for (auto& b : piece)
                b = static_cast<uint8_t>(st.logPosition++ % 251);
            return one(0x38, piece);
        }
        const size_t n = std::min<size_t>(255, st.logBuffer.size() -
                                                   std::min(st.logPosition, st.logBuffer.size()));
        Bytes piece(st.logBuffer.begin() + static_cast<long>(st.logPosition),
                    st.logBuffer.begin() + static_cast<long>(st.logPosition + n));
        // A log of 600 bytes is read as 255, 255 and 90 bytes, then an empty piece, which tells
        // the client it is done and clears the full flag.
        st.logPosition += n;
        if (n == 0)
            st.logFull = false; // read out
        return one(0x38, piece);
    };
    handlers_[0x51] = [](GatewaySimulator& s, const ReceivedFrame&) {
        return one(0x51, s.state_.fatalRecord);
    };
}

} // namespace qel::sim
