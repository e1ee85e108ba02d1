#pragma once
// For tests only: an X display number claimed the way X servers claim theirs, with the lock file
// /tmp/.X<n>-lock holding the id of a live process. The test desktop holds one while its server
// runs (a server started with -displayfd neither makes nor reads that file); its tests make them
// to stand for the displays of other servers.
#include <sys/types.h>

#include <memory>
#include <string>

namespace qel::test {

// The lock file of a display number.
std::string displayLockPath(int number);

// The process id the display's lock file holds; 0 when there is no such file or it holds none.
pid_t displayLockHolder(int number);

class DisplayLock {
public:
    // The number locked with this process's id: the file is made at once (a link either appears
    // whole or fails). A lock whose process is gone is taken over, as an X server takes it over.
    // Null when another live process holds the number, or the file cannot be made.
    static std::unique_ptr<DisplayLock> claim(int number);

    // Owns a lock file that claim() made; removes it when it goes.
    explicit DisplayLock(int number) : number_(number) {}
    ~DisplayLock();
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

    int number() const { return number_; }

private:
    int number_;
};

} // namespace qel::test
