#pragma once
// For tests only: a pseudo-terminal whose slave path serves as a serial port that no other program
// uses. The master side stays open for the object's life, so the port can be opened at any time.
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace qel::test {

class PseudoTerminal {
public:
    PseudoTerminal() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0)
            path_ = name;
    }
    ~PseudoTerminal() {
        for (const int fd : {held_, slave_, master_})
            if (fd >= 0)
                ::close(fd);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // "" when no pseudo-terminal could be made.
    const std::string& path() const { return path_; }
    // Holds the port as the link library does while it has it open; false when it cannot.
    [[nodiscard]] bool hold() {
        if (held_ >= 0)
            ::close(held_);
        held_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        return held_ >= 0 && ::flock(held_, LOCK_EX | LOCK_NB) == 0;
    }
    // Lets go of the port as the link library does when it closes it.
    void letGo() { ::flock(held_, LOCK_UN); }

private:
    int master_ = -1;
    int slave_ = -1;
    int held_ = -1;
    std::string path_;
};

} // namespace qel::test
