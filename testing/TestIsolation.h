#pragma once
// For test mains only: keeps the tests of one program from meeting through files. Each test gets
// a fresh home folder, per-user settings, data, cache and state folders and machine-wide settings
// folder of its own, made before its fixture and removed after it; so what one test's program
// wrote (a recent-files list, options saved on close, a user's mailbox file) is never what the
// next test starts with, whatever the order they run in.
//
// The folders a test cannot have reached through the environment are watched instead: the ones
// those variables named before the test, the temporary folder (TMPDIR, where fixtures make their
// own folders) and the build's product folder (QEL_BIN_DIR). A file or folder a test adds, changes
// or removes there fails that test, naming each path; what it added to a folder other than the
// product folder is removed so that the next test starts as this one did.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel::test {

class TestIsolation : public ::testing::EmptyTestEventListener {
public:
    // Each test's folders are made below root, which must outlive the run.
    explicit TestIsolation(std::filesystem::path root);

    // Adds the listener to the running test program; GoogleTest owns it from then on.
    static void install(const std::filesystem::path& root);

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    struct Entry {
        bool folder = false;
        std::string content;
    };
    using Listing = std::map<std::filesystem::path, Entry>;
    struct Watched {
        std::filesystem::path folder;
        bool product = false;
        Listing before;
    };

    static Listing list(const std::filesystem::path& folder, bool withoutPrograms);
    static std::vector<std::string> compare(const Watched& watched);

    std::filesystem::path root_;
    std::filesystem::path current_;
    std::map<std::string, std::optional<std::string>> outer_;
    std::vector<Watched> watched_;
};

} // namespace qel::test
