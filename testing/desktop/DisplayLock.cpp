/*
 * Claims an X display number by hard-linking a finished temporary file to the lock path, so the
 * lock never appears half written. DisplayLock::claim() writes the process id first, then links;
 * on a collision displayLockHolder() names the owner, and a dead owner's lock is removed before
 * one retry.
 */
#include "testing/desktop/DisplayLock.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::test {

std::string displayLockPath(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

pid_t displayLockHolder(int number) {
    char text[12] = {};
    const int fd = ::open(displayLockPath(number).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? static_cast<pid_t>(std::atoi(text)) : 0;
}

std::unique_ptr<DisplayLock> DisplayLock::claim(int number) {
    const std::string path = displayLockPath(number);
    char spare[] = "/tmp/.tXqel-XXXXXX";
    const int fd = ::mkstemp(spare);
    if (fd < 0)
        return nullptr;
    char text[16];
    // Ten columns and a newline make 11 bytes, which is also the most that displayLockHolder()
    // reads.
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
    const bool written = ::write(fd, text, length) == length && ::fchmod(fd, 0444) == 0;
    ::close(fd);
    std::unique_ptr<DisplayLock> lock;
    for (int attempt = 0; written && attempt < 2; ++attempt) {
        if (::link(spare, path.c_str()) == 0) {
            lock = std::make_unique<DisplayLock>(number);
            break;
        }
        if (errno != EEXIST)
            break;
        const pid_t holder = displayLockHolder(number);
        // ESRCH alone proves the holder gone; EPERM means a live process of another user, so that
        // lock stays.
        if (holder <= 0 || ::kill(holder, 0) == 0 || errno != ESRCH)
            break;
        ::unlink(path.c_str());
    }
    ::unlink(spare);
    return lock;
}

DisplayLock::~DisplayLock() {
    ::unlink(displayLockPath(number_).c_str());
}

} // namespace qel::test
