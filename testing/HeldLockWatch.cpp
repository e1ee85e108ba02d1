#include "testing/HeldLockWatch.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <stdexcept>
#include <sys/file.h>

namespace qel::test {

namespace {

// Constant-initialised: flock() may run before any constructor of the program.
std::atomic<HeldLockWatch*> current{nullptr};

} // namespace

HeldLockWatch::HeldLockWatch(std::function<void()> onHeld) : onHeld_(std::move(onHeld)) {
    HeldLockWatch* none = nullptr;
    if (!current.compare_exchange_strong(none, this))
        throw std::logic_error("one held-lock watch at a time");
}

HeldLockWatch::~HeldLockWatch() {
    current.store(nullptr);
}

void noteLockFoundHeld() {
    HeldLockWatch* watch = current.load();
    if (watch == nullptr)
        return;
    watch->heldTries_.push_back(HeldLockWatch::Clock::now());
    if (watch->onHeld_)
        watch->onHeld_();
}

} // namespace qel::test

// The program's own flock(): the link library and the port list take their locks through the C
// library, which a test cannot otherwise see.
extern "C" int flock(int fd, int operation) noexcept {
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    const int result = real(fd, operation);
    if (result != 0 && errno == EWOULDBLOCK) {
        qel::test::noteLockFoundHeld();
        // What onHeld did must not change what the caller reads of this try.
        errno = EWOULDBLOCK;
    }
    return result;
}
