/*
 * Supplies the temporary folders, product files and engine objects that the document tests run on.
 * A global test environment first points the user configuration variables at a temporary folder;
 * EngineFixture then builds the state over the fixture language and the product data in the source
 * tree. A test that changes product files works on a ProductCopy instead, whose line edits read a
 * whole file into a list, change the list and write the whole file back.
 */
#include "DocumentTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include "plugin/model/TextLookup.h"
#include "testing/TestFolders.h"

namespace kivdoc {

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in this buffer, so the real folder name can be read
    // from it only after the call.
    std::string tmpl = (fs::temp_directory_path() / "kivdoc-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec, so the destructor does not
    // throw.
    fs::remove_all(path_, ec);
}

fs::path fixture(const std::string& name) {
    return qel::test::sourceDir() / "plugin/document/tests/fixtures" / name;
}

fs::path golden(const std::string& name) {
    return qel::test::sourceDir() / "plugin/document/tests/golden" / name;
}

fs::path productData() {
    return qel::test::sourceDir() / "data";
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

ProductCopy::ProductCopy() {
    fs::copy(productData(), dir_.path(), fs::copy_options::recursive);
}

// Splits at CR LF only; a lone LF stays inside its line. "a\r\nb\r\n" gives "a" and "b", with no
// empty line for the ending after "b".
std::vector<std::string> ProductCopy::lines(const std::string& file) const {
    std::vector<std::string> out;
    const std::string text = readText(dir_.path() / file);
    size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        out.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

void ProductCopy::store(const std::string& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) {
        // Each line gets an ending, so a file whose last line had none gains one when stored.
        text += l + "\r\n";
    }
    writeText(dir_.path() / file, text);
}

void ProductCopy::setKey(const std::string& file, const std::string& head, const std::string& key,
                         const std::string& value) {
    auto all = lines(file);
    size_t at = 0;
    while (at < all.size() && all[at] != head) {
        ++at;
    }
    if (at == all.size()) {
        throw std::runtime_error(head + " is not in " + file);
    }
    size_t i = at + 1;
    // The search ends at the next line that starts with a bracket, so the same key under a later
    // head is left alone. The empty test must come before the look at the first character.
    for (; i < all.size() && (all[i].empty() || all[i][0] != '['); ++i) {
        // A match at position 0 with the equals sign included: key "Min" finds "Min=1" but not
        // "MinValue=1".
        if (all[i].rfind(key + "=", 0) == 0) {
            all[i] = key + "=" + value;
            store(file, all);
            return;
        }
    }
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(at + 1), key + "=" + value);
    store(file, all);
}

void ProductCopy::replaceLine(const std::string& file, const std::string& line,
                              const std::string& with) {
    auto all = lines(file);
    for (auto& l : all) {
        if (l == line) {
            l = with;
            store(file, all);
            return;
        }
    }
    // A line that is not found throws, so a test cannot go on with a file it believes it has
    // changed.
    throw std::runtime_error(line + " is not in " + file);
}

void ProductCopy::append(const std::string& file, const std::string& text) {
    auto all = lines(file);
    // The text goes in as one element and store() ends it, so several lines need CR LF between
    // them but none after the last.
    all.push_back(text);
    store(file, all);
}

void ProductCopy::remove(const std::string& file) {
    fs::remove(dir_.path() / file);
}

namespace {

// Settings and per-user files of the run live in a folder of their own: no user file or
// product data of the machine reaches a test.
class IsolatedFolders : public ::testing::Environment {
public:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const fs::path p = dir_.path() / name;
            fs::create_directories(p);
            setenv(name, p.c_str(), 1);
        }
        const fs::path dirs = dir_.path() / "xdg-config-dirs";
        fs::create_directories(dirs);
        setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1);
    }

private:
    TempDir dir_;
};

// Registered during static initialization, so SetUp runs before the first test. GoogleTest takes
// ownership of the object and deletes it.
[[maybe_unused]] const auto* const kIsolated =
    ::testing::AddGlobalTestEnvironment(new IsolatedFolders);

std::string noText(int32_t number) {
    return "<" + std::to_string(number) + ">";
}

} // namespace

// The state is built from the other three members, so it must stay declared after them.
EngineFixture::EngineFixture() : link(noText), state(language, kinds, link) {
    language.setAppID(qel::kPluginAppID);
    language.setPath(fixture("lang").string());
    language.setLCID(0x409);
    state.PluginFolder = productData();
    // An empty port list keeps the machine's serial ports out until usePorts sets another source.
    link.setPortSource([] { return std::vector<kiv::SerialPortEntry>{}; });
}

std::vector<std::string> EngineFixture::usePorts(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        ptys_.push_back(std::make_unique<Pty>());
        names.push_back(ptys_.back()->path());
    }
    // The names are captured by value because the link keeps this function after the local vector
    // is gone.
    link.setPortSource([names] {
        std::vector<kiv::SerialPortEntry> out;
        for (const auto& n : names) {
            out.push_back({n, "test port", "test", 3});
        }
        return out;
    });
    link.FindPorts(false);
    std::vector<std::string> listed;
    // The link numbers its ports from 1. The names are read back from it, so the result has the
    // link's order, not necessarily the order of creation.
    for (int16_t i = 1; i <= link.PortCount(); ++i) {
        listed.push_back(link.PortName(i));
    }
    return listed;
}

std::string xmlText(const pugi::xml_node& node) {
    std::ostringstream out;
    node.print(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

} // namespace kivdoc
