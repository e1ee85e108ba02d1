/*
 * Moves byte images in and out of the real link library by way of files, and builds the small
 * options documents and text dumps that tests compare. A test's bytes go to "in.cfg", which the
 * library opens; the library's image goes to "out.cfg", which is read back as bytes. Both files
 * lie in the fixture's temporary folder. The library holds one current image, so each load
 * replaces what the previous one set.
 */
#include "ImageSupport.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "EngineDocuments.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/ImageAccess.h"
#include "plugin/document/ImageLayout.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/model/FrameObjIDs.h"
#include "testing/TestFolders.h"

namespace kivdoc {

// The library must be bound before Init can be called through it. Loading zeros gives a test that
// never calls load a known image. A failed open here is a fatal failure, and GoogleTest then skips
// the test body.
ImageFixture::ImageFixture() {
    link.bindLibrary(qel::test::binDir() / "libgwycom.so");
    link.api().Init(nullptr, 0);
    load(zeroImage());
}

// Runs before the fixture's members and base are destroyed, so the library is still bound when
// Close is called.
ImageFixture::~ImageFixture() {
    link.api().Close();
}

void ImageFixture::load(const Bytes& image) {
    const fs::path file = dir / "in.cfg";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // library opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    ASSERT_EQ(link.api().OpenCfgFile(file.c_str()), 1);
}

Bytes ImageFixture::saved() {
    const fs::path file = dir / "out.cfg";
    // EXPECT rather than ASSERT, because ASSERT can only return from a void function.
    EXPECT_EQ(link.api().SaveCfgFile(file.c_str()), 1);
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds twice: the first document, made with an empty base name, serves only to find the
// protocol's file base, which the second build needs. BuildOptionsDocument takes the protocol
// before the interface, the reverse of this method and ProtocolFileBase; both are int32_t, so
// swapped arguments compile silently.
std::shared_ptr<pugi::xml_document> ImageFixture::shippedOptions(int32_t interfaceIndex,
                                                                 int32_t protocolIndex) {
    const auto skeleton = kiv::BuildOptionsDocument(state, "", protocolIndex, interfaceIndex);
    const std::string base = kiv::ProtocolFileBase(state, interfaceIndex, protocolIndex, *skeleton);
    auto options = kiv::BuildOptionsDocument(state, base, protocolIndex, interfaceIndex);
    state.ProtocolIndex = protocolIndex;
    state.InterfaceIndex = interfaceIndex;
    return options;
}

Bytes zeroImage() {
    return Bytes(kiv::kImageBytes, 0);
}

// Word 0x1234 at offset 2 gives byte 2 = 0x12 and byte 3 = 0x34. A negative offset turns into a
// huge index, so at() throws.
void putWord(Bytes& image, int32_t offset, uint16_t word) {
    image.at(static_cast<size_t>(offset)) = static_cast<uint8_t>(word >> 8);
    image.at(static_cast<size_t>(offset) + 1) = static_cast<uint8_t>(word & 0xFF);
}

namespace {

// The texts are joined without XML escaping, so a name must not contain "<" or "&".
std::string def(const std::string& name, const std::string& type, int offset, int min, int max,
                int defaultValue) {
    return "<Property Type=\"Property\" Name=\"" + name + "\"><DisplayName>" + name +
           "</DisplayName><Type>" + type + "</Type><Offset>" + std::to_string(offset) +
           "</Offset><Default>" + std::to_string(defaultValue) + "</Default><Min>" +
           std::to_string(min) + "</Min><Max>" + std::to_string(max) + "</Max></Property>";
}

std::string element(const std::string& tag, const std::string& type, const std::string& body) {
    return "<" + tag + " Type=\"" + type + "\">" + body + "</" + tag + ">";
}

} // namespace

// "[SlaveAddress]" is defined for both Node (offset -1) and Transaction (offset 0), so a lookup
// depends on the folder it uses. Tests rely on these numbers, so changing one changes their
// expected bytes.
std::shared_ptr<pugi::xml_document> layoutOptions() {
    return parse(
        "<Options>" +
        element("Device", "Fieldbus",
                def("[FieldbusType]", "List", 2, 1, 6, 1) +
                    def("[FieldbusAddress]", "Numeric", 4, 0, 125, 3)) +
        element("Device", "GWY",
                def("[Protocol]", "List", 20, 1, 3, 1) +
                    def("[PhysicalInterface]", "List", 22, 1, 3, 1)) +
        element("Device", "Sub-network",
                def("[Baudrate]", "Numeric", 40, 0, 0, 9600) +
                    def("[TransactionLimit]", "Numeric", -1, 0, 0, 50)) +
        element("Node", "Node", def("[SlaveAddress]", "Numeric", -1, 0, 247, 1)) +
        element("Transaction", "Transaction",
                def("[SlaveAddress]", "Numeric", 0, 0, 247, 1) +
                    def("[InstanceType]", "List", 2, 1, 2, 1) +
                    def("[ErrorType]", "List", 4, 0, 3, 0) +
                    def("[NumberOfFrameObjects]", "Numeric", 6, 0, 50, 0)) +
        element("Byte", "Byte", def("[Value]", "Hex", 2, 0, 255, 0)) +
        element("Word", "Word", def("[Value]", "Hex", 2, 0, 65535, 0)) +
        element("DWord", "DWord", def("[Value]", "Numeric", 2, 0, 0, 0)) +
        element("DWordInterval", "DWordInterval",
                def("[Low]", "Numeric", 2, 0, 0, 0) + def("[High]", "Numeric", 6, 0, 0, 0)) +
        element("Data", "Data",
                def("[Address]", "Numeric", 2, 0, 0, 0) + def("[Length]", "Numeric", 4, 0, 0, 0)) +
        element("ByteInterval", "ByteInterval", def("[Value]", "Numeric", 3, 0, 0, 0)) +
        "</Options>");
}

namespace {

// Writes one line per element, parents before children, indented two spaces per level. The element
// passed in gets no line itself.
void normal(pugi::xml_node element, pugi::xml_node options, int depth, std::ostringstream& out) {
    for (const pugi::xml_node e : element.children()) {
        // Skipped elements are not descended into. Configurations that differ only in their
        // mailboxes therefore have equal normal forms.
        if (e.type() != pugi::node_element || std::string_view(e.name()) == "Property" ||
            std::string_view(e.name()) == "Mailbox") {
            continue;
        }
        const std::string type(kiv::TypeOf(e));
        out << std::string(static_cast<size_t>(depth) * 2, ' ') << type;
        if (type == kiv::doctype::Node) {
            out << " \"" << e.attribute("Name").value() << "\"";
        }
        // A node's own properties never reach the image: only its address and name do.
        const pugi::xml_node folder =
            type == kiv::doctype::Node ? pugi::xml_node() : kiv::OptionsFolder(options, type);
        for (const kiv::StoredDefinition& d : kiv::ImageLayout::StoredDefinitions(folder)) {
            // The count is left out of the line; the frame objects show as indented lines of their
            // own below.
            if (d.name != kiv::kNumberOfFrameObjects) {
                out << " " << d.name << "=" << kiv::StoredValue(e, d, options);
            }
        }
        // The address is added by hand because a node was given no folder above. A node "A" at
        // address 5 ends in "A" [SlaveAddress]=5.
        if (type == kiv::doctype::Node) {
            out << " [SlaveAddress]=" << kiv::PropertyValue(e, "[SlaveAddress]", options);
        }
        out << "\n";
        normal(e, options, depth + 1, out);
    }
}

} // namespace

// Sibling order counts in the comparison, and a document without a root gives an empty string.
std::string normalForm(const pugi::xml_document& config, pugi::xml_node options) {
    std::ostringstream out;
    normal(config.document_element(), options, 0, out);
    return out.str();
}

} // namespace kivdoc
