#pragma once
// Small binary files made of two field kinds: 32-bit little-endian integers and texts with a
// 32-bit character count in front. A file format is the sequence of calls its user makes; the
// reader makes the same calls in the same order.
#include <cstdint>
#include <string>

#include "platform/CodePage.h"

namespace kiv {

class OCFileHandler {
public:
    // Texts are UTF-8 in memory and 8-bit in the file, in the given code page.
    explicit OCFileHandler(int codePage = qel::kDefaultCodePage);
    ~OCFileHandler();
    OCFileHandler(const OCFileHandler&) = delete;
    OCFileHandler& operator=(const OCFileHandler&) = delete;

    // Opens the file for reading and writing at its first byte, creating it empty when missing;
    // an existing file is never shortened. A file that cannot be written is opened for reading.
    // A handler holds one file: opening another closes the first.
    void OpenIt(const std::string& path);
    // Writes (and reads) through a duplicate of an open file, at its first byte: a file being
    // saved through qel::SaveFile. path names the file in errors.
    void OpenDescriptor(int fd, const std::string& path);
    void CloseIt();
    bool isOpen() const { return fd_ >= 0; }

    void AppendLong(int32_t value);
    int32_t ReadLong();
    void AppendString(const std::string& text);
    std::string ReadString();

    // Flushes what was written to the disk (before a finished file replaces an old one).
    void Sync();

    // Bytes between the current position and the end of the file.
    int64_t remaining() const;

    // By default a read that finds the file at its end gives 0 or the empty text. In strict mode
    // that read is an error too, so a file cut at a field boundary is reported, not read as zeros.
    void setStrict(bool strict) { strict_ = strict; }

    const std::string& path() const { return path_; }

private:
    void readExact(void* buffer, int64_t count, const char* what);
    void writeAll(const void* buffer, int64_t count);
    [[noreturn]] void fail(int32_t number, const std::string& what) const;
    [[noreturn]] void failErrno(int err, const std::string& what) const;
    void requireOpen() const;

    int codePage_;
    int fd_ = -1;
    int64_t pos_ = 0;
    int64_t size_ = 0;
    bool strict_ = false;
    std::string path_;
};

} // namespace kiv
