#include "platform/SaveFile.h"

#include "platform/AutomationError.h"
#include "platform/Prompts.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "SaveFile";

int32_t errorNumber(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return rterr::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return rterr::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
        return rterr::PathNotFound;
    default:
        return rterr::PathFileAccess;
    }
}

// Twelve letters or digits from the kernel's random source: another process cannot guess the
// name and place a file or link there first (the exclusive open would refuse it anyway).
std::string randomSuffix() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[12];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return {};
        }
        got += static_cast<size_t>(n);
    }
    std::string s;
    for (unsigned char b : bytes)
        s += kChars[b % (sizeof kChars - 1)];
    return s;
}

// A link is followed so that the file it points at is replaced, not the link.
fs::path resolvedTarget(const fs::path& target) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path real = fs::canonical(target, ec);
        if (!ec)
            return real;
    }
    return target;
}

} // namespace

SaveFile::SaveFile(const fs::path& target) : target_(resolvedTarget(target)) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            fail(EISDIR);
        keepMode_ = S_ISREG(st.st_mode);
    }
    // Until commit() gives it the old file's bits, a file that replaces another is private; a new
    // one gets its mode from the umask through open() itself.
    const mode_t mode = keepMode_ ? 0600 : 0666;
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix = randomSuffix();
        if (suffix.empty())
            fail(errno);
        temp_ = folder / (target_.filename().string() + "." + suffix);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0)
            return;
        if (errno != EEXIST)
            break;
    }
    const int err = errno;
    temp_.clear();
    fail(err);
}

SaveFile::~SaveFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temp_.empty())
        ::unlink(temp_.c_str());
}

void SaveFile::fail(int err) const {
    throw AutomationError(errorNumber(err), kSource,
                          "Cannot save " + target_.string() + ": " + std::strerror(err));
}

void SaveFile::write(std::string_view bytes) {
    if (fd_ < 0)
        fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            fail(ENOSPC);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void SaveFile::commit() {
    if (fd_ < 0)
        fail(EBADF);
    // The old file's bits as they are now, not as they were when the save began.
    struct stat st {};
    if (keepMode_ && ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::fchmod(fd_, st.st_mode & 07777) != 0)
        fail(errno);
    if (::fsync(fd_) != 0)
        fail(errno);
    const int fd = fd_;
    fd_ = -1;
    // On Linux the descriptor is gone even when close reports EINTR; the data is synced already.
    if (::close(fd) != 0 && errno != EINTR)
        fail(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        fail(errno);
    committed_ = true;
    // The rename itself reaches the disk with the folder. Some file systems cannot sync a
    // folder; the new file is in place either way, so that is not reported as a failed save.
    const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void saveFile(const fs::path& target, std::string_view bytes) {
    SaveFile file(target);
    file.write(bytes);
    file.commit();
}

std::string saveFailureReason(const std::exception& failure, const std::filesystem::path& target) {
    // The file errors, of this class and of the writers that write through its descriptor, name
    // the file and the system's reason.
    if (const auto* e = dynamic_cast<const AutomationError*>(&failure))
        return rterr::IsFileError(e->number()) ? e->description() : std::string();
    if (const auto* e = dynamic_cast<const std::filesystem::filesystem_error*>(&failure))
        return "Cannot save " + target.string() + ": " + e->code().message();
    return {};
}

void tellSaveFailure(const std::string& title, const std::exception& failure,
                     const std::filesystem::path& target) {
    const std::string reason = saveFailureReason(failure, target);
    msgBox(reason.empty() ? title : title + "\n" + reason, mb::OKOnly | mb::Exclamation, title);
}

} // namespace qel
