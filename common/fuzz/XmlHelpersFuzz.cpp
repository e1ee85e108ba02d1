// The XML lookups on hostile documents: any text the parser takes, deep nesting, huge attribute
// values and odd names. Each lookup must agree with a plain walk of the tree, and names that are
// no element names are refused with an error instead of reaching an XPath text.
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "testing/fuzz/FuzzCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <pthread.h>
#include <vector>

using namespace qel;
using qel::fuzz::Input;

namespace {

// Element names and attributes of the document, as lookups to try; and some no document has.
struct Probe {
    std::vector<std::string> names{"Menu", "Hidden", "x", "1bad", "a b", "", "Value"};
    std::vector<std::pair<std::string, std::string>> attributes{
        {"Name", "it's \"quoted\""}, {"Type", "Fieldbus"}, {"bad name", "x"}, {"", ""}};
};

Probe probeOf(const pugi::xml_document& doc) {
    Probe p;
    size_t seen = 0;
    for (pugi::xml_node n = doc.first_child(); n && seen < 64;) {
        // Each distinct lookup once: a deep generated document repeats a few names, and every
        // lookup walks the whole tree.
        if (n.type() == pugi::node_element) {
            if (std::find(p.names.begin(), p.names.end(), n.name()) == p.names.end())
                p.names.emplace_back(n.name());
            if (pugi::xml_attribute a = n.first_attribute()) {
                std::pair<std::string, std::string> av(a.name(), a.value());
                if (std::find(p.attributes.begin(), p.attributes.end(), av) == p.attributes.end())
                    p.attributes.push_back(std::move(av));
            }
            ++seen;
        }
        // Walk without recursion: the document may be nested very deep.
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return p;
}

// Names every reading of the XML rules takes: ASCII letters, digits, "_", "-" and ".", not
// starting with a digit, "-" or ".". The helpers' answers are compared for these.
bool plainName(const std::string& name) {
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

pugi::xml_node firstWith(pugi::xml_node from, const std::string& attribute,
                         const std::string& value) {
    return from.find_node([&](pugi::xml_node n) {
        return n.type() == pugi::node_element && n.attribute(attribute.c_str()) &&
               value == n.attribute(attribute.c_str()).value();
    });
}

void checkLookups(const pugi::xml_document& doc) {
    const pugi::xml_node root = doc.document_element();
    const Probe p = probeOf(doc);
    for (const auto& [attribute, value] : p.attributes) {
        const pugi::xml_node found = FindByAttribute(attribute, value, root);
        if (found) {
            QEL_FUZZ_CHECK(value == found.attribute(attribute.c_str()).value(), attribute);
        }
        const pugi::xml_node expected = firstWith(root, attribute, value);
        QEL_FUZZ_CHECK(found == expected || !plainName(attribute), attribute + "=" + value);
        const pugi::xpath_node_set children = SelectNodes(root, ChildXPath(attribute, value));
        size_t count = 0;
        for (pugi::xml_node c : root.children())
            count += c.type() == pugi::node_element && c.attribute(attribute.c_str()) &&
                     value == c.attribute(attribute.c_str()).value();
        QEL_FUZZ_CHECK(children.size() == count || !plainName(attribute), attribute + "=" + value);
    }
    for (const auto& name : p.names) {
        const pugi::xml_node found = FindDescendant(name, root);
        const pugi::xml_node expected = root.find_node(
            [&](pugi::xml_node n) { return n.type() == pugi::node_element && name == n.name(); });
        QEL_FUZZ_CHECK(found == expected || !plainName(name), name);
        try {
            const std::string text = ChildText(name, root);
            QEL_FUZZ_CHECK(root.child(name.c_str()) || text.empty(), name);
        } catch (const AutomationError& e) {
            QEL_FUZZ_CHECK(e.number() == rterr::InvalidCall || !root, e.what());
        }
        (void)ChildNumber(name, root);
        (void)ChildBool(name, root);
        try {
            (void)GetPropertyText(name, root, root);
            (void)GetPropertyValue(name, root, root);
        } catch (const AutomationError& e) {
            const int32_t n = e.number();
            QEL_FUZZ_CHECK(n == rterr::InvalidCall || n == rterr::TypeMismatch || n == 91 ||
                               n == 94,
                           e.what());
        }
    }
    for (int action = -1; action < 3; ++action)
        (void)FindMenuByAction(root, action);
}

// The lookups that change the document.
void checkChanges(pugi::xml_document& doc, std::string_view port) {
    pugi::xml_node root = doc.document_element();
    if (!root)
        return;
    try {
        const bool changed = SetElementVisible(false, root);
        (void)changed;
        QEL_FUZZ_CHECK(!SetElementVisible(false, root), "hiding twice changed it again");
        QEL_FUZZ_CHECK(SetElementVisible(true, root) && !SetElementVisible(true, root), "showing");
    } catch (const AutomationError& e) {
        QEL_FUZZ_CHECK(e.number() == rterr::TypeMismatch, e.what());
    }
    CheckPortsMenu(std::string(port), root);
}

// Deep nesting and huge attributes made on purpose: the parser takes them, so must the lookups.
// The lookups run on a small stack (below), so a nesting a few thousand deep already overflows
// any lookup that recurses per level, and each input stays quick enough to fuzz often.
std::string generated(Input& in) {
    const uint32_t depth = in.pod<uint32_t>() % 20000;
    const size_t attributeSize = in.pod<uint32_t>() % (1u << 18);
    const std::string_view unit = in.shortText(16);
    std::string fill;
    while (fill.size() < attributeSize && !unit.empty())
        for (char c : unit)
            fill += (c == '"' || c == '<' || c == '&') ? '.' : c;
    std::string doc = "<Root Name=\"" + fill + "\">";
    for (uint32_t i = 0; i < depth; ++i)
        doc += "<Menu Type=\"x\"><ActionIndex>1</ActionIndex>";
    doc += "<Hidden>True</Hidden>";
    for (uint32_t i = 0; i < depth; ++i)
        doc += "</Menu>";
    return doc + "</Root>";
}

struct Run {
    const uint8_t* data;
    size_t size;
};

void* runOne(void* arg) {
    const Run& run = *static_cast<const Run*>(arg);
    Input in(run.data, run.size);
    const uint8_t mode = in.byte();
    const std::string text = mode % 8 == 7 ? generated(in) : std::string(in.rest());
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size()))
        return nullptr;
    checkLookups(doc);
    checkChanges(doc, in.shortText(16));
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 1 MiB of stack: a recursion one frame per level runs out of it long before 20,000 levels.
    Run run{data, size};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1u << 20);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, runOne, &run) != 0)
        abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return 0;
}
