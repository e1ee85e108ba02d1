#pragma once
// Language files written into a temporary folder by the tests.
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qel::test {

class LngFolder {
public:
    LngFolder() { EXPECT_TRUE(dir_.isValid()); }

    std::string path() const { return dir_.path().toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }

    // Raw bytes, exactly as given.
    std::string writeBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
        return file(name);
    }

    // 8-bit lines (already in the code page's bytes) joined with CR LF.
    std::string writeAnsi(const std::string& name, const std::vector<std::string>& lines) const {
        return writeBytes(name, join(lines, "\r\n"));
    }

    // UTF-8 lines written as UTF-16LE, with the FF FE mark unless bom is false.
    std::string writeUtf16(const std::string& name, const std::vector<std::string>& lines,
                           bool bom = true) const {
        const std::u16string text = QString::fromStdString(join(lines, "\r\n")).toStdU16String();
        std::string bytes = bom ? std::string("\xFF\xFE") : std::string();
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return writeBytes(name, bytes);
    }

    static std::string join(const std::vector<std::string>& lines, const std::string& eol) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += (i ? eol : std::string()) + lines[i];
        return text;
    }

private:
    QTemporaryDir dir_;
};

} // namespace qel::test
