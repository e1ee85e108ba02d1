// Documents built by the XML writer from fuzzed steps (odd names, any attribute values and
// texts): a name the writer accepts must survive a save, and the saved file must read back to
// the same tree of elements, attributes and texts.
#include "common/CXMLWriter.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "testing/fuzz/FuzzCheck.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qel;
using qel::fuzz::Input;

namespace {

// Set once before the first input and then only read. The process id in its name keeps fuzzers
// running side by side from overwriting each other's doc.xml.
fs::path scratch;

// Names: mostly ordinary ones, sometimes whatever the input holds.
std::string name(Input& in) {
    static const char* const names[] = {"Folder", "Item",  "Menu", "Property", "Name",
                                        "Value",  "a-b.c", "_x",   "Type"};
    // Bytes 0 to 199 pick a listed name, so 13 gives 13 % 9 = 4, "Name". The other 56 values take
    // up to 12 raw bytes, which the writer may refuse.
    const uint8_t pick = in.byte();
    if (pick < 200)
        return names[pick % std::size(names)];
    return std::string(in.shortText(12));
}

// Texts without NUL, which no caller can pass through the C strings of the document.
std::string text(Input& in) {
    std::string t(in.shortText(64));
    for (char& c : t)
        if (c == '\0')
            c = ' ';
    return t;
}

// What the parser gives back for a text: line ends as LF, and nothing for blanks alone.
std::string readBack(std::string t) {
    std::string out;
    // A CR, with or without an LF behind it, becomes one LF: "a\r\nb" gives "a\nb", and "\r\r\n"
    // gives two LFs.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            out += '\n';
            if (i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
        } else {
            out += t[i];
        }
    }
    if (out.find_first_not_of(" \t\n") == std::string::npos)
        out.clear();
    return out;
}

// Builds a path such as "/Folder/Item" for messages by climbing to the document node. A text node
// gives an empty path, which is why the text check describes the parent.
std::string describe(pugi::xml_node n) {
    std::string path;
    for (; n && n.type() == pugi::node_element; n = n.parent())
        path = "/" + std::string(n.name()) + path;
    return path;
}

// Walks both trees side by side, without recursion.
void compare(pugi::xml_node written, pugi::xml_node read) {
    // The walk is steered by a alone, and b repeats each move, so the two stay at the same place
    // in their trees. A node missing on the read side shows up as a null b at the top of the loop.
    pugi::xml_node a = written, b = read;
    while (a) {
        QEL_FUZZ_CHECK(b, "missing " + describe(a));
        QEL_FUZZ_CHECK(a.type() == b.type() ||
                           (a.type() == pugi::node_pcdata && readBack(a.value()).empty()),
                       describe(a));
        QEL_FUZZ_CHECK(std::string(a.name()) == b.name(), describe(a) + " read as " + describe(b));
        if (a.type() == pugi::node_pcdata)
            QEL_FUZZ_CHECK(readBack(a.value()) == readBack(b.value()),
                           describe(a.parent()) + ": \"" + a.value() + "\" read as \"" + b.value() +
                               "\"");
        // Attributes are compared pairwise in document order, so a changed order fails too.
        // Whatever y still holds after the loop is an attribute that was never written.
        pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
        for (; x; x = x.next_attribute(), y = y.next_attribute()) {
            QEL_FUZZ_CHECK(y && std::string(x.name()) == y.name(), describe(a) + "@" + x.name());
            QEL_FUZZ_CHECK(std::string(x.value()) == y.value(),
                           describe(a) + "@" + x.name() + ": \"" + x.value() + "\" read as \"" +
                               y.value() + "\"");
        }
        QEL_FUZZ_CHECK(!y, describe(a) + ": extra attribute " + y.name());
        // A blank text is dropped by the parser, so stepping down to it would leave b null and
        // report a loss that is none.
        if (a.first_child() && !(a.first_child().type() == pugi::node_pcdata &&
                                 readBack(a.first_child().value()).empty())) {
            a = a.first_child();
            b = b.first_child();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling. Stopping at the starting node keeps
        // the walk inside its subtree.
        while (a && a != written && !a.next_sibling()) {
            a = a.parent();
            b = b.parent();
        }
        if (!a || a == written)
            break;
        a = a.next_sibling();
        b = b.next_sibling();
    }
}

} // namespace

// Runs once before any input. The folder must exist before the first Save, and is removed with its
// contents when the process exits normally.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    scratch = fs::temp_directory_path() / ("qel-xmlw-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    std::atexit([] { fs::remove_all(scratch); });
    return 0;
}

// Builds one document from the input: first the root, then one writer step per round until the
// bytes run out. A step that is refused does not end the run; the next one works on the same
// writer, so the saved document also shows whether a refusal left it intact.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    CXMLWriter w;
    try {
        w.Create(name(in), text(in));
    } catch (const AutomationError& e) {
        QEL_FUZZ_CHECK(e.number() == rterr::InvalidCall, e.what());
        return 0;
    }
    // Folders open below the root. It is raised only after AddFolder or InsertFolder returns, so a
    // call that throws leaves it unchanged, and MoveBack is never called at the root.
    int depth = 0;
    while (in.remaining() > 0) {
        try {
            switch (in.byte() % 6) {
            case 0: {
                // Reading into variables first fixes the order in which the input is consumed. As
                // arguments of one call the reads could run in any order, and the same input could
                // build different documents under different compilers.
                const std::string tag = name(in), a1 = name(in), v1 = text(in), a2 = name(in),
                                  v2 = text(in);
                // An even byte passes an empty second attribute name, together with a value that
                // may not be empty.
                w.AddFolder(tag, a1, v1, in.byte() & 1 ? a2 : std::string(), v2);
                ++depth;
                break;
            }
            case 1: {
                const std::string tag = name(in);
                w.AddItem(tag, text(in));
                break;
            }
            case 2:
                if (depth > 0) {
                    w.MoveBack();
                    --depth;
                }
                break;
            case 3: {
                // The signed byte gives -128 to 127, so negative positions and ones far beyond the
                // last child are tried as well.
                const int32_t index = static_cast<int8_t>(in.byte());
                const std::string tag = name(in), a1 = name(in), v1 = text(in);
                w.InsertFolder(index, tag, a1, v1);
                ++depth;
                break;
            }
            case 4: {
                // The property's name is drawn as a text, so blanks, quotes and markup characters
                // reach the writer here.
                const std::string n = text(in);
                w.SetPropertyString(n, text(in));
                break;
            }
            default: {
                const std::string n = text(in);
                // The eight bytes can form any double, also NaN or an infinity, which is where the
                // Overflow accepted below comes in.
                w.SetProperty(n, in.pod<double>());
                break;
            }
            }
        } catch (const AutomationError& e) {
            // Only names that are no XML names, and numbers no document can hold, are refused.
            QEL_FUZZ_CHECK(e.number() == rterr::InvalidCall || e.number() == rterr::Overflow,
                           e.what());
        }
    }
    const fs::path path = scratch / "doc.xml";
    w.Save(path.string());
    const auto back = LoadXMLFile(path.string());
    // The tree still in memory is the reference, so escaping, saving and parsing are all checked
    // in one comparison.
    compare(w.Document()->document_element(), back->document_element());
    return 0;
}
