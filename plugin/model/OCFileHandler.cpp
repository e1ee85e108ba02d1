/*
 * Reads and writes a sequence of integers and texts through one file descriptor, keeping its own
 * position and file size beside it. Every field passes through readExact or writeAll, which move
 * the position only after the whole field has been transferred. The size is taken when the file is
 * opened and grows with writes; reads are checked against it before they touch the file. Failures
 * leave as automation errors whose number is derived from errno or from the kind of damage found.
 */
#include "plugin/model/OCFileHandler.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AutomationError.h"

namespace kiv {

namespace {
constexpr const char* kSource = "OCFileHandler";
// Run-time error numbers of file access.
} // namespace

OCFileHandler::OCFileHandler(int codePage) : codePage_(codePage) {}

// A failed close goes unnoticed here, since a destructor must not throw; call CloseIt to have it
// reported.
OCFileHandler::~OCFileHandler() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void OCFileHandler::fail(int32_t number, const std::string& what) const {
    throw qel::AutomationError(number, kSource, what + " (" + path_ + ")");
}

// Error codes not listed below keep the general path/file access number.
void OCFileHandler::failErrno(int err, const std::string& what) const {
    int32_t number = qel::rterr::PathFileAccess;
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        number = qel::rterr::PathNotFound;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        number = qel::rterr::PermissionDenied;
        break;
    case ENOSPC:
    case EDQUOT:
        number = qel::rterr::DiskFull;
        break;
    default:
        break;
    }
    fail(number, what + ": " + std::strerror(err));
}

void OCFileHandler::requireOpen() const {
    if (fd_ < 0) {
        throw qel::AutomationError(qel::rterr::BadFileNameOrNumber, kSource, "No file is open");
    }
}

// The members are set only once all checks have passed, so a failed open leaves the handler
// closed. path_ changes after CloseIt, so an error in closing still names the old file.
void OCFileHandler::OpenIt(const std::string& path) {
    CloseIt();
    path_ = path;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        failErrno(errno, "Cannot open file");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause is saved first.
        const int err = errno;
        ::close(fd);
        failErrno(err, "Cannot open file");
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(qel::rterr::PathFileAccess, "Not a regular file");
    }
    fd_ = fd;
    pos_ = 0;
    size_ = st.st_size;
}

// The caller keeps its own descriptor and must close it. The duplicate shares the file offset with
// it, but reads and writes here give explicit positions and neither use nor move that offset.
void OCFileHandler::OpenDescriptor(int fd, const std::string& path) {
    CloseIt();
    path_ = path;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        failErrno(errno, "Cannot open file");
    }
    struct stat st {};
    if (::fstat(own, &st) != 0) {
        const int err = errno;
        ::close(own);
        failErrno(err, "Cannot open file");
    }
    fd_ = own;
    pos_ = 0;
    size_ = st.st_size;
}

void OCFileHandler::CloseIt() {
    if (fd_ >= 0) {
        const int fd = fd_;
        // Cleared before the close, so that a reported failure leaves the handler closed and the
        // destructor does not close the same number again.
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            failErrno(errno, "Cannot close file");
        }
    }
}

void OCFileHandler::Sync() {
    requireOpen();
    if (::fsync(fd_) != 0) {
        failErrno(errno, "Cannot write file");
    }
}

int64_t OCFileHandler::remaining() const {
    return fd_ >= 0 && size_ > pos_ ? size_ - pos_ : 0;
}

// The length test comes first, so a field running past the known end fails without reading
// anything and the position stays at its start.
void OCFileHandler::readExact(void* buffer, int64_t count, const char* what) {
    if (count > remaining()) {
        fail(qel::rterr::InputPastEndOfFile, std::string("File is truncated or corrupt: ") + what +
                                                 " at byte " + std::to_string(pos_) +
                                                 " runs past the end");
    }
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // pread may deliver less than asked, so the loop continues from where the last part ended.
        const ssize_t n = ::pread(fd_, out + done, static_cast<size_t>(count - done), pos_ + done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failErrno(errno, "Cannot read file");
        }
        if (n == 0) {
            // The file shrank under us.
            fail(qel::rterr::InputPastEndOfFile, std::string("File is truncated: ") + what);
        }
        done += n;
    }
    pos_ += count;
}

// Writes at the current position, which is byte 0 after opening, not at the file's end. In an
// existing file this replaces old bytes, and whatever lies beyond the last write remains.
void OCFileHandler::writeAll(const void* buffer, int64_t count) {
    requireOpen();
    const auto* in = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, in + done, static_cast<size_t>(count - done), pos_ + done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A descriptor opened by the read-only fallback in OpenIt reports its missing write
            // access only here.
            if (errno == EBADF) {
                fail(qel::rterr::BadFileMode, "File is open for reading only");
            }
            failErrno(errno, "Cannot write file");
        }
        done += n;
    }
    pos_ += count;
    if (pos_ > size_) {
        size_ = pos_;
    }
}

// Shifting an unsigned copy fixes the byte order on any machine: 258 is stored as 2, 1, 0, 0, and
// -1 as four bytes of 255.
void OCFileHandler::AppendLong(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>((u >> 8) & 0xFF),
        static_cast<unsigned char>((u >> 16) & 0xFF), static_cast<unsigned char>((u >> 24) & 0xFF)};
    writeAll(bytes, 4);
}

int32_t OCFileHandler::ReadLong() {
    requireOpen();
    // Only a read exactly at the end gives 0; with one to three bytes left, readExact raises an
    // error in either mode.
    if (remaining() == 0 && !strict_) {
        return 0;
    }
    unsigned char bytes[4];
    readExact(bytes, 4, "an integer");
    const uint32_t u = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                       (static_cast<uint32_t>(bytes[2]) << 16) |
                       (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(u);
}

void OCFileHandler::AppendString(const std::string& text) {
    const std::string bytes = qel::fromUtf8(text, codePage_);
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        fail(qel::rterr::Overflow, "Text too long");
    }
    // The count is that of the converted bytes, not of the UTF-8 text, because ReadString uses it
    // to find the next field. An empty text is just a count of 0.
    AppendLong(static_cast<int32_t>(bytes.size()));
    writeAll(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string OCFileHandler::ReadString() {
    requireOpen();
    if (remaining() == 0 && !strict_) {
        return {};
    }
    const int32_t count = ReadLong();
    if (count < 0) {
        fail(qel::rterr::InvalidCall,
             "File is corrupt: negative text length at byte " + std::to_string(pos_ - 4));
    }
    // Checked before anything is allocated: a corrupt count cannot ask for gigabytes.
    std::string bytes(static_cast<size_t>(std::min<int64_t>(count, remaining())), '\0');
    // With a count of 1000 and 10 bytes left, the buffer holds only 10, but readExact rejects the
    // count before it writes to the buffer.
    readExact(bytes.data(), count, "a text");
    return qel::toUtf8(bytes, codePage_);
}

} // namespace kiv
