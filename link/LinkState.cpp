/*
 * Runs the serial transaction on a clock of 100 ms ticks and holds the helpers around it. transact
 * calls sendFrame, which builds the frame and stores it with its resend schedule, and then
 * receiveAnswer, which polls the port, parses the answer byte by byte into response and repeats
 * the stored frame when its deadline passes. A receive therefore needs a send before it, and both
 * share the state of one GwyCom, so one request at a time may use them. pause and receiveAnswer
 * watch the library's cancel flag, and a port found lost is dropped from the shared port
 * reference.
 */
#include "LinkState.h"

#include "ConfigImage.h"
#include "CrcCalculator.h"
#include "DebugForm.h"
#include "RequestModel.h"
#include "SerialPort.h"

#include <chrono>
#include <cstdio>

namespace gwycom {

using namespace std::chrono_literals;

int16_t statusOf(int txResult) {
    switch (txResult) {
    case TxOk:
        return StDone;
    case TxTimeout:
        return StTimeout;
    case TxFailed:
        return StFailed;
    default:
        return StOther;
    }
}

Library& lib() {
    static Library library;
    return library;
}

bool loggingOn() {
    const auto& d = lib().debug;
    return d && d->loggingOn();
}

void log(std::string_view line) {
    if (auto& d = lib().debug)
        d->log(line);
}

void logf(const char* format, ...) {
    if (!loggingOn())
        return;
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    log(buf);
}

TickThread::TickThread() {
    thread_ = std::thread([this] {
        auto next = std::chrono::steady_clock::now();
        std::unique_lock lk(m_);
        while (!stop_) {
            // Each deadline follows from the previous one, not from the current time, so late
            // wake-ups do not add up: after waking at 103 ms the next wait ends at 200 ms, not
            // 203.
            next += 100ms;
            if (cv_.wait_until(lk, next, [this] { return stop_; }))
                break;
            counter_.fetch_add(1, std::memory_order_relaxed);
        }
    });
}

TickThread::~TickThread() {
    {
        // The flag is set under the mutex so that the thread cannot miss the notification between
        // testing stop_ and going to sleep.
        std::lock_guard g(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::chrono::steady_clock::time_point TickThread::now() const {
    return std::chrono::steady_clock::now();
}

void TickThread::sleep(std::chrono::microseconds duration) {
    std::this_thread::sleep_for(duration);
}

GwyCom::GwyCom(std::unique_ptr<LinkClock> clock) : clock_(std::move(clock)) {
    log("CONFIG: Timer thread started.");
}

GwyCom::~GwyCom() {
    shutdown();
}

void GwyCom::shutdown() {
    // The request thread uses the clock through this object, so it has to end before the clock is
    // destroyed. A second call, as from the destructor, finds both pointers empty.
    requestThread.reset();
    clock_.reset();
}

void GwyCom::releaseRequestThread() {
    requestThread.reset();
}

// Starting on a tick edge keeps short waits whole: begun in mid-tick, ten ticks could be over
// after little more than 0.9 s.
uint32_t GwyCom::waitNextTick() const {
    const uint32_t at = tick();
    uint32_t now = at;
    while ((now = tick()) == at)
        clock_->sleep(10ms);
    return now;
}

bool GwyCom::closing() {
    return lib().cancelRequested.load();
}

bool GwyCom::pause(std::chrono::milliseconds duration) const {
    for (auto left = duration; left > 0ms; left -= 10ms) {
        if (closing())
            return false;
        clock_->sleep(std::min(left, std::chrono::milliseconds(10ms)));
    }
    return !closing();
}

namespace {
// The device has gone (adapter pulled out): the port is closed and later requests answer 4.
void forgetLostPort(const LinkPort& port) {
    logf("GWYCOM: Serial port %s lost.", port.name().c_str());
    portRef().clearIf(&port);
}
} // namespace

bool GwyCom::hasPort() const {
    return portRef().get() != nullptr;
}

bool GwyCom::writeRaw(const uint8_t* data, size_t size) {
    auto port = portRef().get();
    if (!port)
        return false;
    const bool ok = port->write(data, size);
    if (port->lost())
        forgetLostPort(*port);
    return ok;
}

std::vector<uint8_t> GwyCom::readRaw() {
    auto port = portRef().get();
    if (!port)
        return {};
    auto bytes = port->read();
    // Bytes read before the device vanished are still delivered; the loss is handled on a later,
    // empty read.
    if (bytes.empty() && port->lost())
        forgetLostPort(*port);
    return bytes;
}

void GwyCom::sendFrame(uint8_t command, const uint8_t* data, size_t length, uint8_t transmissions,
                       uint8_t firstResendSeconds) {
    length = std::min<size_t>(length, 255);
    lastFrame_.assign(length + 5, 0);
    lastFrame_[0] = 0x02;
    lastFrame_[1] = command;
    lastFrame_[2] = static_cast<uint8_t>(length);
    for (size_t i = 0; i < length; ++i)
        lastFrame_[3 + i] = data[i];
    // The CRC covers command, length and data but not the leading 0x02: command 0x30 without data
    // gives a five-byte frame whose CRC runs over 30 00.
    const uint16_t crc = CrcCalculator::tables().calculate(lastFrame_.data() + 1, length + 2);
    lastFrame_[3 + length] = static_cast<uint8_t>(crc >> 8);
    lastFrame_[4 + length] = static_cast<uint8_t>(crc & 0xFF);
    transmissions_ = transmissions == 0 ? 1 : transmissions;
    firstResend_ = firstResendSeconds;
    // Ten ticks per transmission, whatever the first resend delay is: 5 transmissions wait 50
    // ticks, or 5 s. With 29 and a first delay of 30 s the wait ends at 29 s, so nothing is
    // resent.
    totalWaitTicks_ = transmissions_ * 10u;
    if (auto port = portRef().get())
        port->purgeInput();
    writeRaw(lastFrame_.data(), lastFrame_.size());
}

int GwyCom::transact(uint8_t command, const uint8_t* data, size_t length, uint8_t transmissions,
                     uint8_t firstResendSeconds) {
    sendFrame(command, data, length, transmissions, firstResendSeconds);
    return receiveAnswer();
}

int GwyCom::receiveAnswer() {
    // The signed difference stays right when the tick counter wraps: now 5 and then 0xFFFFFFFE
    // give 7.
    auto since = [](uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then); };
    auto discardAfterPause = [this] {
        if (pause(1s))
            (void)readRaw();
    };
    const uint32_t start = waitNextTick();
    uint32_t deadline = start + firstResend_ * 10u;
    size_t p = 0;
    unsigned d = 0;
    ResponseRecord& r = response;
    for (;;) {
        if (closing()) {
            log("MAIN: Answer wait given up, the library closes");
            return TxCancelled;
        }
        const uint32_t now = tick();
        // Resend at the deadline, but never once the total wait is over: N transmissions in all.
        if (since(now, deadline) >= 0 &&
            since(now, start) < static_cast<int32_t>(totalWaitTicks_)) {
            // Parsing starts over with the resend, since the new answer opens with its own 0x02;
            // what came of the old one is dropped.
            p = 0;
            d = 0;
            if (transmissions_ > 1) {
                if (!hasPort())
                    return TxFailed;
                writeRaw(lastFrame_.data(), lastFrame_.size());
            }
            deadline = now + 10;
        }
        if (!hasPort())
            return TxFailed;
        const std::vector<uint8_t> bytes = readRaw();
        for (uint8_t b : bytes) {
            if (p == 0) {
                if (b != 0x02) {
                    log("MAIN: Not an STX");
                    discardAfterPause();
                    return TxFailed;
                }
            } else if (p == 1) {
                r.code = b;
            } else if (p == 2) {
                r.length = b;
                d = 0;
            } else if (d < r.length) {
                r.data[d++] = b;
            } else if (p >= r.length + 5u) {
                // A good frame has already returned, so this is reached only by bytes that follow
                // a CRC mismatch before the resend.
                log("MAIN: Answer longer than announced");
                discardAfterPause();
                return TxFailed;
            } else if (p == r.length + 3u) {
                r.crc[0] = b;
            } else {
                r.crc[1] = b;
                uint8_t head[2] = {r.code, r.length};
                // CRC over code, length and data, in one run of the calculator.
                std::vector<uint8_t> covered(head, head + 2);
                covered.insert(covered.end(), r.data, r.data + r.length);
                const uint16_t crc =
                    CrcCalculator::tables().calculate(covered.data(), covered.size());
                if (r.crc[0] == (crc >> 8) && r.crc[1] == (crc & 0xFF))
                    return TxOk;
                deadline = tick() + 10; // not accepted: resend a second from now
            }
            ++p;
        }
        if (since(tick(), start) >= static_cast<int32_t>(totalWaitTicks_))
            return TxTimeout;
        clock_->sleep(10ms);
    }
}

} // namespace gwycom
