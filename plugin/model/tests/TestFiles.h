/*
 * Gives each TempDir object a uniquely named folder that lives as long as the object, and moves
 * whole files between disk and std::string in binary mode so that bytes pass unchanged. text8 puts
 * the le32 length in front of its bytes, which lets a test assemble binary content in memory
 * before writing it.
 */
#pragma once
// Helpers shared by the model tests: a temporary folder, whole-file byte access and the error
// number a call raises.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/TestFolders.h"

namespace kivtest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "kivmodel-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and path_ can
        // be taken only afterwards.
        if (mkdtemp(tmpl.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        // Owner rights are restored first, because remove_all cannot empty a folder a test has
        // made read-only. The error_code forms keep the destructor from throwing.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline fs::path fixture(const std::string& name) {
    return qel::test::sourceDir() / "plugin/model/tests/fixtures" / name;
}

// Little-endian integer bytes, as the binary files hold them.
inline std::string le32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
            static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
}
// The prefix counts bytes, not characters: "ab" becomes 02 00 00 00 61 62.
inline std::string text8(const std::string& bytes) {
    return le32(static_cast<int32_t>(bytes.size())) + bytes;
}

} // namespace kivtest
