/*
 * Prepares the plug-in for tests and gives them the means to drive it and compare its documents.
 * Both fixtures first write a language file of known texts; one then loads the library when
 * create() is called, the other makes the object inside the test program, where its state can be
 * reached. The helpers work on the driver's options and config documents, so useProtocol() belongs
 * before any change to the options. Printed documents can be compared without their node keys or
 * against golden files.
 */
#include "FrontTestSupport.h"

#include "language/TextNumbers.h"
#include "plugin/controls/PluginFolder.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "testing/TestFolders.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kivfront {
namespace fs = std::filesystem;

// Removes the plug-in's own language files first, so the test texts are the only ones under that
// name. The lang folder must exist already, or the directory iterator throws.
void writeLanguage(const fs::path& pluginFolder, const std::map<int, std::string>& texts) {
    for (const auto& entry : fs::directory_iterator(pluginFolder / "lang")) {
        if (entry.path().filename().string().rfind("KIVVRNConfig", 0) == 0) {
            fs::remove(entry.path());
        }
    }
    // Binary mode keeps the written \r\n as it is; text mode on Windows would turn it into \r\r\n.
    std::ofstream out(pluginFolder / "lang" / "KIVVRNConfig_Test.lng", std::ios::binary);
    out << "AppID=KIVVRNConfig.dll\r\nCaption=Test\r\nLCIDs=1\r\nLCID1=0x409\r\nFontFactor=100\r\n";
    // Every number the plug-in may ask for, so a new text shows as its number and not as nothing.
    int32_t last = 1300;
    // Numbers up to 1300 are written in any case; a higher one in use by the plug-in, say 1310,
    // moves the end up to 1310.
    for (const qel::TextNumberUse& use : qel::kTextNumbers) {
        if ((use.apps & qel::kPluginText) != 0) {
            last = std::max(last, use.number);
        }
    }
    // A text given by the test wins; the others become T(n), which is what tests compare prompts
    // with.
    for (int n = 1000; n <= last; ++n) {
        const auto it = texts.find(n);
        out << n << "=" << (it != texts.end() ? it->second : T(n)) << "\r\n";
    }
}

// "KIVVRNConfig\1" gives Software\KIVVRNConfig\1\ProductData.
std::string productKey(const std::string& appName) {
    return "Software\\" + appName + "\\ProductData";
}

// Leaves the driver null until create(), so a derived fixture can set environment variables and
// settings before the library is loaded.
LibraryFixture::LibraryFixture() {
    writeLanguage(folder.path());
}

void LibraryFixture::create() {
    driver = std::make_unique<qel::test::PluginDriver>(folder.library());
}

InProcessFixture::InProcessFixture() {
    writeLanguage(folder.path());
    // Set before the object is made and started, so both steps already find the test folder.
    kiv::setPluginFolder(folder.path());
    object = qel::makeObject<kiv::CQELGenericXMLConfig>(nullptr);
    driver = std::make_unique<qel::test::PluginDriver>(
        qel::ComPtr<qel::IQELGenericXMLConfig>(object.get()));
    driver->start();
}

InProcessFixture::~InProcessFixture() {
    // The driver holds a reference to the object and so goes first. The folder setting is not part
    // of the fixture and would outlast it if not cleared.
    driver.reset();
    object.reset();
    kiv::setPluginFolder({});
}

// The file base is worked out from the present options before they are replaced. Mind the argument
// order: BuildOptionsDocument takes the protocol before the interface, ProtocolFileBase the other
// way round.
void InProcessFixture::useProtocol(int32_t interfaceIndex, int32_t protocolIndex) {
    const std::string base = kiv::ProtocolFileBase(state(), interfaceIndex, protocolIndex,
                                                   driver->options->document_element());
    driver->options = kiv::BuildOptionsDocument(state(), base, protocolIndex, interfaceIndex);
    state().InterfaceIndex = interfaceIndex;
    state().ProtocolIndex = protocolIndex;
}

void InProcessFixture::validate() {
    std::string key;
    (*driver)->Validate(driver->options, driver->config, key);
}

void InProcessFixture::act(int32_t index, const std::string& xpath) {
    const std::string key = driver->keyAt(xpath);
    // A failed assertion leaves only act(); the calling test runs on.
    ASSERT_FALSE(key.empty()) << xpath << "\n" << xmlText(*driver->config);
    driver->nodeAction(index, key);
}

qel::XmlDocument InProcessFixture::open(const std::filesystem::path& file) {
    int16_t device = qel::DevDisk;
    std::string path = file.string(), language;
    qel::XmlDocument opened = (*driver)->Config(device, driver->options, path, language);
    // rekey() and validate() work on driver->config, so the opened document takes that place for a
    // moment. The second swap puts the former configuration back and leaves the opened one to
    // return. If nothing was opened, the driver is not touched and the result is null.
    if (opened) {
        std::swap(opened, driver->config);
        driver->rekey();
        validate();
        std::swap(opened, driver->config);
    }
    return opened;
}

// nodeBody is pasted in unescaped as the content of the one Node, so it must be well-formed XML.
void InProcessFixture::useNewConfiguration(const std::string& nodeBody) {
    driver->useConfiguration("<Config Name=\"Config\">"
                             "<Device Type=\"Fieldbus\" Name=\"Fieldbus\"/>"
                             "<Device Type=\"GWY\" Name=\"GWY\"/>"
                             "<Device Type=\"Sub-network\" Name=\"Sub-network\">"
                             "<Node Type=\"Node\" Name=\"Node\">" +
                             nodeBody + "</Node></Device></Config>");
}

// The Type attribute marks the element as a property, while the Type child holds the kind of its
// value. The node is returned so that a caller can add more, such as a List.
pugi::xml_node addDefinition(pugi::xml_node folder, const char* name, const char* type,
                             const char* display) {
    pugi::xml_node d = folder.append_child("Property");
    d.append_attribute("Type") = "Property";
    d.append_attribute("Name") = name;
    d.append_child("DisplayName").text().set(display);
    d.append_child("Type").text().set(type);
    return d;
}

qel::PromptAnswer file(const fs::path& p) {
    qel::PromptAnswer a;
    a.text = p.string();
    return a;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string xmlText(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "  ", pugi::format_indent);
    return out.str();
}

std::string contentOf(const pugi::xml_document& doc) {
    pugi::xml_document copy;
    // Keys are stripped from a copy, as the driver still finds nodes by them in the original.
    copy.reset(doc);
    for (pugi::xpath_node n : copy.select_nodes("//*[@NodeKey]")) {
        n.node().remove_attribute("NodeKey");
    }
    return xmlText(copy);
}

} // namespace kivfront

namespace kivfront {

void expectGolden(const std::string& name, const std::string& text) {
    const fs::path file = qel::test::sourceDir() / "plugin/front/tests/golden" / name;
    // A value that starts with 1 rewrites the golden file and returns without comparing, so such a
    // run checks nothing.
    if (const char* update = std::getenv("QEL_UPDATE_GOLDEN"); update && *update == '1') {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "no golden file " << file;
    const std::string golden{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, golden) << "differs from " << file;
}

} // namespace kivfront
