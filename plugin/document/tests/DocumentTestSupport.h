#pragma once
// What the document engine tests share: a state object over the numbered test language (every
// text N reads "TN", so an assertion sees which text was used), a port source the test controls,
// temporary folders and the product files copied where a test may change them.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "language/Parlance.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/FrameKindTable.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/PseudoTerminal.h"

namespace kivdoc {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

fs::path fixture(const std::string& name);
fs::path golden(const std::string& name);
fs::path productData();
std::string readText(const fs::path& p);
void writeText(const fs::path& p, const std::string& text);

// A copy of the product files in a temporary folder, to be changed line by line.
class ProductCopy {
public:
    ProductCopy();
    const fs::path& folder() const { return dir_.path(); }
    // Sets Key=Value in the section or sub-section whose head line is `head` (the first such
    // head of the file); a missing key is added right after the head.
    void setKey(const std::string& file, const std::string& head, const std::string& key,
                const std::string& value);
    // Replaces a whole line (the first equal one).
    void replaceLine(const std::string& file, const std::string& line, const std::string& with);
    // Lines (CR LF) appended to the file.
    void append(const std::string& file, const std::string& lines);
    void remove(const std::string& file);

private:
    std::vector<std::string> lines(const std::string& file) const;
    void store(const std::string& file, const std::vector<std::string>& lines);
    TempDir dir_;
};

// "T" and the number: the numbered test language's text.
inline std::string T(int n) {
    return "T" + std::to_string(n);
}

using Pty = qel::test::PseudoTerminal;

// The plug-in's objects as a test needs them: the numbered language, a kind table, link wrappers
// whose port list the test sets, and the state over them with the shipped product files.
class EngineFixture : public ::testing::Test {
protected:
    EngineFixture();
    // Gives the link wrappers a port list of `count` pseudo-terminals, named in list order.
    std::vector<std::string> usePorts(int count);
    // Selects a port as the current one.
    void selectPort(const std::string& port) { link.setCurrentPort(port); }

    qel::Parlance language;
    kiv::FrameKindTable kinds;
    kiv::gwycfgDecl link;
    kiv::PluginState state;

private:
    std::vector<std::unique_ptr<Pty>> ptys_;
};

// The document as indented text, for comparisons and golden files.
std::string xmlText(const pugi::xml_node& node);

} // namespace kivdoc
