/*
 * Reads, changes and stores the XML documents that hold the configuration and its options. Lookups
 * go two ways: the XPath builders make a query that SelectNodes runs, while FindByAttribute and
 * FindDescendant walk the tree directly. Property reads try the element first and fall back on the
 * default in the options folder of the same Type. A search that finds nothing gives an empty
 * handle, and the searches accept one as their start, so they can be chained without checks in
 * between.
 */
#include "common/XMLFunctions.h"

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "platform/SaveFile.h"

#include <cstring>
#include <sstream>

namespace qel {

namespace {

// The literal does not fit a signed 32-bit number, so it is cast; the error number reads as
// -2147467259.
constexpr int32_t kErrXml = static_cast<int32_t>(0x80004005u);

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Only names, never values, become part of an expression; a name that is no XML name would
// change what the expression selects, so it is refused.
bool isXmlName(const std::string& name) {
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!isNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

XPathQuery makeQuery(std::string expression) {
    XPathQuery q;
    q.expression = std::move(expression);
    return q;
}

std::string trimmed(const char* text) {
    std::string s(text);
    const char* blanks = " \t\r\n";
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// "True"/"False" in any case, or a number (non-zero is true).
std::optional<bool> truthValue(const std::string& text) {
    // Blanks around the text are ignored, and "-1" is true like any other non-zero number. Text
    // that is neither word nor number gives no value, which ChildBool reads as false and
    // SetElementVisible refuses.
    const std::string t = trimmed(text.c_str());
    if (equalsIgnoringCase(t, "True"))
        return true;
    if (equalsIgnoringCase(t, "False"))
        return false;
    if (auto n = TryParseDecimal(t))
        return *n != 0.0;
    return std::nullopt;
}

// The text of an element is all its text, also that of nested elements, in document order. The
// walk follows the tree's own links instead of recursing: a hostile document nested hundreds of
// thousands deep must not run the stack out.
void appendText(pugi::xml_node node, std::string& out) {
    // With x, an element b holding y, and then z below the node, the walk appends x, goes down to
    // y, climbs back to b and moves on to z, giving "xyz". A null node has no first child, so
    // nothing is appended.
    pugi::xml_node c = node.first_child();
    while (c) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        } else if (c.type() == pugi::node_element && c.first_child()) {
            c = c.first_child();
            continue;
        }
        // After the last sibling the walk climbs until an ancestor has a next one. Reaching the
        // start node ends it; without that test it would run on into the node's own siblings.
        while (!c.next_sibling()) {
            c = c.parent();
            if (c == node)
                return;
        }
        c = c.next_sibling();
    }
}

pugi::xml_node rootElementOf(pugi::xml_node node) {
    if (!node)
        return {};
    // Any node of the document will do as a start. Top-level nodes that are no elements, such as
    // comments, are skipped.
    for (pugi::xml_node c = node.root().first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

// The options definition of property P for element E: the definition named P inside the first
// options folder whose Type is E's Type.
pugi::xml_node definitionOf(const std::string& property, pugi::xml_node element,
                            pugi::xml_node options) {
    const std::string type = element.attribute("Type").value();
    // FindByAttribute looks below the root only, so the root's own Type never counts. When no
    // folder matches, the empty handle makes the second search come out empty too.
    pugi::xml_node folder = FindByAttribute("Type", type, rootElementOf(options));
    return FindByAttribute("Name", property, folder);
}

} // namespace

XPathQuery ChildXPath(const std::string& attribute, const std::string& value) {
    XPathQuery q = makeQuery(isXmlName(attribute) ? "./*[@" + attribute + " = $v]" : "");
    q.variables.set("v", value.c_str());
    return q;
}

XPathQuery DescendantXPath(const std::string& attribute, const std::string& value) {
    XPathQuery q = makeQuery(isXmlName(attribute) ? ".//*[@" + attribute + " = $v]" : "");
    q.variables.set("v", value.c_str());
    return q;
}

XPathQuery DescendantXPathEither(const std::string& attribute, const std::string& value1,
                                 const std::string& value2) {
    XPathQuery q = makeQuery(
        isXmlName(attribute) ? ".//*[@" + attribute + " = $v1 or @" + attribute + " = $v2]" : "");
    q.variables.set("v1", value1.c_str());
    q.variables.set("v2", value2.c_str());
    return q;
}

pugi::xpath_node_set SelectNodes(pugi::xml_node node, const XPathQuery& query) {
    if (!node || query.expression.empty())
        return {};
    try {
        // The compiled query refers to the caller's variables, so they must live until the
        // evaluation is done; the cast only meets the constructor's non-const parameter. pugixml
        // reports a malformed expression by an exception, which ends here as an empty set.
        pugi::xpath_query compiled(query.expression.c_str(),
                                   const_cast<pugi::xpath_variable_set*>(&query.variables));
        if (!compiled)
            return {};
        return compiled.evaluate_node_set(node);
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

pugi::xml_node SelectNode(pugi::xml_node node, const XPathQuery& query) {
    pugi::xpath_node_set set = SelectNodes(node, query);
    if (set.empty())
        return {};
    set.sort();
    return set.first().node();
}

void SetPropertyValue(const std::string& name, pugi::xml_node element, double value) {
    if (!element)
        return;
    // Only direct children are considered, so a nested element's property of the same name keeps
    // its value.
    pugi::xml_node target = SelectNode(element, ChildXPath("Name", name));
    if (!target) {
        target = element.append_child("Property");
        target.append_attribute("Name").set_value(name.c_str());
    }
    // A found child keeps its tag and other attributes; Value is overwritten, or added where it is
    // missing.
    pugi::xml_attribute v = target.attribute("Value");
    if (!v)
        v = target.append_attribute("Value");
    v.set_value(FormatDouble(value).c_str());
}

pugi::xml_node FindByAttribute(const std::string& attribute, const std::string& value,
                               pugi::xml_node node) {
    if (!node)
        return {};
    // A walk in document order with an exact comparison selects what ".//*[@A = $v]" selects,
    // without compiling an expression for every property lookup.
    return node.find_node([&](pugi::xml_node n) {
        if (n.type() != pugi::node_element)
            return false;
        pugi::xml_attribute a = n.attribute(attribute.c_str());
        // A missing attribute reads as an empty string in pugixml, so without the test on a, a
        // search for an empty value would match elements lacking the attribute.
        return a && value == a.value();
    });
}

pugi::xml_node FindDescendant(const std::string& name, pugi::xml_node node) {
    if (!node || !isXmlName(name))
        return {};
    return node.find_node(
        [&](pugi::xml_node n) { return n.type() == pugi::node_element && name == n.name(); });
}

pugi::xml_node FindMenuByAction(pugi::xml_node node, int32_t actionIndex) {
    if (!node)
        return {};
    // The comparison is numeric: the ActionIndex texts "7" and "7.0" both match 7. The path takes
    // one step down, so menus nested deeper are not found.
    XPathQuery q = makeQuery("Menu[ActionIndex = $n]");
    q.variables.set("n", static_cast<double>(actionIndex));
    return SelectNode(node, q);
}

std::string ChildText(const std::string& name, pugi::xml_node node) {
    if (!node)
        throw AutomationError(rterr::ObjectNotSet, "XMLFunctions",
                              "Object variable or With block variable not set");
    if (!isXmlName(name))
        throw AutomationError(rterr::InvalidCall, "XMLFunctions",
                              "\"" + name + "\" is no element name");
    pugi::xml_node child = node.child(name.c_str());
    std::string text;
    appendText(child, text);
    return text;
}

double ChildNumber(const std::string& name, pugi::xml_node node) {
    try {
        return TryParseDecimal(ChildText(name, node)).value_or(0.0);
    } catch (const AutomationError&) {
        return 0.0;
    }
}

bool ChildBool(const std::string& name, pugi::xml_node node) {
    try {
        return truthValue(ChildText(name, node)).value_or(false);
    } catch (const AutomationError&) {
        return false;
    }
}

double GetPropertyValue(const std::string& property, pugi::xml_node element,
                        pugi::xml_node options) {
    if (!element)
        throw AutomationError(rterr::ObjectNotSet, "XMLFunctions",
                              "Object variable or With block variable not set");
    // An element that is found settles the result: the default is used only when no descendant
    // carries the name, not when its Value is empty.
    if (pugi::xml_node v = FindByAttribute("Name", property, element)) {
        // "0" in front: an empty or missing Value reads as 0.
        return ParseDecimal("0" + std::string(v.attribute("Value").value()));
    }
    pugi::xml_node d = definitionOf(property, element, options);
    return d ? ChildNumber("Default", d) : 0.0;
}

std::string GetPropertyText(const std::string& property, pugi::xml_node element,
                            pugi::xml_node options) {
    if (!element)
        throw AutomationError(rterr::ObjectNotSet, "XMLFunctions",
                              "Object variable or With block variable not set");
    if (pugi::xml_node v = FindByAttribute("Name", property, element)) {
        // An empty Value is returned as empty text; only an absent one raises, unlike
        // GetPropertyValue, which reads both as 0.
        pugi::xml_attribute value = v.attribute("Value");
        if (!value)
            throw AutomationError(rterr::InvalidUseOfNull, "XMLFunctions", "Invalid use of Null");
        return value.value();
    }
    pugi::xml_node d = definitionOf(property, element, options);
    return d ? ChildText("Default", d) : std::string();
}

bool SetElementVisible(bool visible, pugi::xml_node element) {
    if (!element)
        return false;
    pugi::xml_node hidden = FindDescendant("Hidden", element);
    if (hidden) {
        // The old state is read before anything changes, so a text that is no truth value raises
        // with the document untouched.
        const auto old = truthValue(hidden.text().get());
        if (!old)
            throw AutomationError(rterr::TypeMismatch, "XMLFunctions",
                                  "Type mismatch: Hidden is \"" + std::string(hidden.text().get()) +
                                      "\"");
        if (visible)
            hidden.parent().remove_child(hidden);
        else
            hidden.text().set("True");
        // Compares the old hidden state with the wanted one. Showing an element whose Hidden is
        // "False" removes that element but returns false, since it was not hidden before.
        return *old != !visible;
    }
    if (visible)
        return false;
    element.append_child("Hidden").text().set("True");
    return true;
}

void CheckPortsMenu(const std::string& portName, pugi::xml_node options) {
    pugi::xml_node root = rootElementOf(options);
    if (!root)
        return;
    // The set is complete before the loop starts, so adding and removing Checked elements does not
    // disturb the iteration.
    for (const pugi::xpath_node& x : SelectNodes(root, DescendantXPath("Type", "PortsMenu"))) {
        pugi::xml_node entry = x.node();
        pugi::xml_node checked = FindDescendant("Checked", entry);
        if (portName == entry.attribute("Name").value()) {
            if (checked)
                checked.text().set("True");
            else
                entry.append_child("Checked").text().set("True");
        } else if (checked) {
            checked.parent().remove_child(checked);
        }
    }
}

std::shared_ptr<pugi::xml_document> LoadXMLFile(const std::string& path) {
    auto doc = std::make_shared<pugi::xml_document>();
    // parse_default leaves out comments, processing instructions and the XML declaration, so a
    // document loaded here and saved again comes out without its comments.
    pugi::xml_parse_result r =
        doc->load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto);
    if (r.status == pugi::status_file_not_found || r.status == pugi::status_io_error)
        throw AutomationError(kErrXml, "XMLFunctions", "Cannot read the file \"" + path + "\"");
    if (!r)
        throw AutomationError(kErrXml, "XMLFunctions",
                              "The file \"" + path + "\" is no valid XML: " + r.description() +
                                  " at offset " + std::to_string(r.offset));
    // Callers may count on a root element in the document they get.
    if (!doc->document_element())
        throw AutomationError(kErrXml, "XMLFunctions",
                              "The file \"" + path + "\" holds no XML element");
    return doc;
}

void SaveXMLFile(const pugi::xml_document& document, const std::string& path) {
    std::ostringstream text;
    document.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    try {
        saveFile(path, text.str());
    } catch (const AutomationError& e) {
        throw AutomationError(kErrXml, "XMLFunctions",
                              "Cannot write the file \"" + path + "\": " + e.description());
    }
}

} // namespace qel
