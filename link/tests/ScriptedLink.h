#pragma once
// The library on a scripted port and a stepped clock, for tests and fuzz targets that feed the
// gateway's answers without a line and without waiting on real time.
//
// Every frame or telegram the library writes releases the next scripted answer into the port's
// input (as a gateway answers what it receives; a resent copy releases one too); each read hands
// out one chunk of it, and an empty chunk is a look at the port that finds nothing yet. The clock
// moves only when the library sleeps, so a request runs its whole resend schedule at once, and
// the same script always gives the same run.
#include "LinkState.h"
#include "SerialPort.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace linkscript {

using Bytes = std::vector<uint8_t>;
// One answer: the chunks the port hands out, one per read.
using Answer = std::vector<Bytes>;

class SteppedClock final : public gwycom::LinkClock {
public:
    uint32_t tick() const override { return static_cast<uint32_t>(elapsed().count() / 100000); }
    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::time_point(elapsed());
    }
    void sleep(std::chrono::microseconds duration) override { us_ += duration.count(); }
    std::chrono::microseconds elapsed() const { return std::chrono::microseconds(us_.load()); }

private:
    std::atomic<int64_t> us_{0};
};

struct Written {
    std::chrono::microseconds at; // on the stepped clock
    Bytes bytes;
};

class ScriptedPort final : public gwycom::LinkPort {
public:
    ScriptedPort(std::vector<Answer> answers, const SteppedClock& clock)
        : answers_(std::move(answers)), clock_(clock) {}

    const std::string& name() const override { return name_; }
    std::vector<uint8_t> read() override {
        std::lock_guard g(m_);
        if (input_.empty())
            return {};
        Bytes chunk = std::move(input_.front());
        input_.pop_front();
        return chunk;
    }
    bool write(const uint8_t* data, size_t size) override {
        std::lock_guard g(m_);
        written_.push_back({clock_.elapsed(), Bytes(data, data + size)});
        if (next_ < answers_.size()) {
            for (const Bytes& chunk : answers_[next_])
                input_.push_back(chunk);
            ++next_;
        }
        return true;
    }
    void purgeInput() override {
        std::lock_guard g(m_);
        input_.clear();
    }
    bool lost() const override { return false; }

    std::vector<Written> written() const {
        std::lock_guard g(m_);
        return written_;
    }

private:
    const std::string name_ = "scripted";
    const std::vector<Answer> answers_;
    const SteppedClock& clock_;
    mutable std::mutex m_;
    size_t next_ = 0;
    std::deque<Bytes> input_;
    std::vector<Written> written_;
};

// Initialises the library on a new stepped clock with a scripted port open; the port and the
// clock live until the next initialisation or GWYCOM_Close.
struct ScriptedLink {
    SteppedClock* clock = nullptr;
    std::shared_ptr<ScriptedPort> port;
};

inline ScriptedLink initScripted(std::vector<Answer> answers, bool debugLog = false) {
    auto clock = std::make_unique<SteppedClock>();
    ScriptedLink link{clock.get(), nullptr};
    gwycom::initLibrary(nullptr, debugLog ? 1 : 0, std::move(clock));
    link.port = std::make_shared<ScriptedPort>(std::move(answers), *link.clock);
    gwycom::portRef().set(link.port);
    return link;
}

} // namespace linkscript
