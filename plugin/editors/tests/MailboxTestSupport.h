#pragma once
// Test support: temporary folders, byte-exact file contents, and a handler wired to them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/editors/CmbxHandler.h"
#include "testing/TestEnvironment.h"

namespace kiv::test {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kivmbx-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

using qel::test::ScopedEnv;

using Bytes = std::vector<uint8_t>;

// Builds file contents field by field, as the format describes them: Longs little-endian, texts
// with a Long count in front, raw bytes as given.
class FileBytes {
public:
    FileBytes& l(int32_t value) {
        const auto u = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    FileBytes& longs(std::initializer_list<int32_t> values) {
        for (int32_t v : values)
            l(v);
        return *this;
    }
    FileBytes& s(const std::string& text) {
        l(static_cast<int32_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    FileBytes& raw(std::initializer_list<uint8_t> values) {
        bytes_.insert(bytes_.end(), values.begin(), values.end());
        return *this;
    }
    // The 16 header words of a message; words not given are 0.
    FileBytes& header(std::initializer_list<int32_t> words) {
        int n = 0;
        for (int32_t w : words) {
            l(w);
            ++n;
        }
        for (; n < 16; ++n)
            l(0);
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

inline Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A product folder and a write folder in one temporary folder.
struct MailboxFolders {
    TempDir root;
    fs::path product() const { return root.path() / "product"; }
    fs::path written() const { return root.path() / "written"; }
    fs::path productFile(int32_t type) const {
        return product() / "Mailbox" / (mbxFileStem(type) + ".mbx");
    }
    fs::path writtenFile(int32_t type) const {
        return written() / "Mailbox" / (mbxFileStem(type) + ".mbx");
    }
    static std::string mbxFileStem(int32_t type) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(type));
        return buffer;
    }

    CmbxHandler reader(int32_t type) const {
        CmbxHandler set({}, product());
        set.Load(type, false);
        return set;
    }
    CmbxHandler writer(int32_t type) const {
        CmbxHandler set({}, product());
        set.SetWriteFolder(written());
        set.Load(type, true);
        return set;
    }
    // Reads the product file of the type and writes it again as the current form, the way the
    // plug-in writes a set: every record and the custom fields into a handler in edit mode.
    Bytes rewrite(int32_t type) const {
        const CmbxHandler source = reader(type);
        CmbxHandler target = writer(type);
        target.SetCustomMessages(source.CustomMessages());
        for (int i = 1; i <= source.Count(); ++i)
            target.AddMessageRecord(source.GetMessageRecord(i));
        EXPECT_TRUE(target.Save());
        return readBytes(writtenFile(type));
    }
};

} // namespace kiv::test
