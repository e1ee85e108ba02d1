#pragma once
// For tests only: a test acts as another program that holds a port's lock, at the moment the code
// under test finds that lock held, whatever the scheduler does with the threads meanwhile.
//
// While a watch lives, every flock() of the test program that finds the lock held by another
// (EWOULDBLOCK) is recorded and calls onHeld, in the thread that tried, before flock() returns.
// onHeld may let go of the lock, as the other program does when its check ends: the next try of
// the code under test then meets a free port. Linking this file's library puts a pass-through
// flock() into the test program; without a watch it changes nothing.
#include <chrono>
#include <functional>
#include <vector>

namespace qel::test {

class HeldLockWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit HeldLockWatch(std::function<void()> onHeld = {});
    ~HeldLockWatch();
    HeldLockWatch(const HeldLockWatch&) = delete;
    HeldLockWatch& operator=(const HeldLockWatch&) = delete;

    // When each try that found a lock held was made, in order; read it once the tries are over.
    const std::vector<Clock::time_point>& heldTries() const { return heldTries_; }

private:
    friend void noteLockFoundHeld();

    std::function<void()> onHeld_;
    std::vector<Clock::time_point> heldTries_;
};

} // namespace qel::test
