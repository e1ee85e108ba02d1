#pragma once
// One running program per user: a lock file in the user's runtime folder. The lock of an
// instance that died (crash, kill) is taken over at once; a live instance's is never broken.
#include <QLockFile>

#include <memory>
#include <string>

namespace host {

class SingleInstance {
public:
    // Tries to take the lock named name; see acquired().
    explicit SingleInstance(const std::string& name);
    // True when no other live instance holds the lock; the lock is then held until destruction.
    // A lock that cannot be made at all (no writable runtime folder) does not keep the program
    // from starting: it is acquired without a guarantee.
    bool acquired() const { return acquired_; }
    static std::string lockPath(const std::string& name);

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

} // namespace host
