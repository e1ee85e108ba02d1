#pragma once
// Saving a file whole or not at all; every file the system writes goes through here. The content
// goes to a new temporary file beside the target, created exclusively under an unpredictable
// name, is flushed to the disk and only then renamed over the target: a reader sees the old file
// or the new one, never a mix, and a failure leaves the old file as it was and no temporary file
// behind. The new file keeps the old one's permission bits; a file that did not exist gets the
// usual mode (0666 less the umask). A symbolic link is followed: the file it points at is
// replaced and the link stays.
//
// Failures throw AutomationError naming the target and the system's reason; its number is 61
// for a full disk or file-size limit, 70 for a refused permission, 76 for a missing folder and
// 75 for any other failure.
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace qel {

class SaveFile {
public:
    // Creates the temporary file in the target's folder, which must exist. A target that is a
    // folder is refused here, before anything is written.
    explicit SaveFile(const std::filesystem::path& target);
    // Removes the temporary file unless commit() succeeded.
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // The temporary file, open for writing at its first byte, for writers that write through a
    // descriptor of their own (a duplicate); valid until commit().
    int fd() const { return fd_; }
    // The file that commit() replaces (a symbolic link resolved).
    const std::filesystem::path& target() const { return target_; }

    // Appends all of bytes to the temporary file.
    void write(std::string_view bytes);

    // Flushes the temporary file to the disk, gives it the old file's permission bits and renames
    // it over the target. After a failure the target is as it was.
    void commit();

private:
    [[noreturn]] void fail(int err) const;

    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool keepMode_ = false;
    bool committed_ = false;
};

// Saves bytes as the whole content of target through a SaveFile.
void saveFile(const std::filesystem::path& target, std::string_view bytes);

// What a failed save tells the user besides its own message: the file and the system's reason, for
// a failure of the file or its folder; "" for any other failure (the content could not be written).
std::string saveFailureReason(const std::exception& failure, const std::filesystem::path& target);

// Tells the user of a failed save in one box: the title, then the reason above on a line of its
// own when there is one.
void tellSaveFailure(const std::string& title, const std::exception& failure,
                     const std::filesystem::path& target);

} // namespace qel
