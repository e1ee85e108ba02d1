#include "platform/PortLock.h"

#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <thread>

namespace qel {

bool lockSerialPort(int fd) {
    // Taken for a port in use, a check met at the same moment left a machine with one serial port
    // without any, or failed a connect to a free port.
    constexpr int kRetries = 5;
    constexpr auto kPause = std::chrono::milliseconds(20);
    bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    for (int retry = 0; retry < kRetries && !locked && errno == EWOULDBLOCK; ++retry) {
        std::this_thread::sleep_for(kPause);
        locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    return locked;
}

} // namespace qel
