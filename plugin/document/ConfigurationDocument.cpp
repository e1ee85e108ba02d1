/*
 * Finds elements in the configuration and options documents and turns their attribute texts into
 * numbers and back. pugixml lets a null node be read like an empty one, so the lookups chain
 * without checks in between. A property value is sought on the element itself first, then in the
 * options folder that carries the element's type, and ends as 0 or empty text when neither has it.
 * The element's own texts that do not parse end in one shared helper that raises the type
 * mismatch. No state is kept between calls; the setters change the document in place.
 */
#include "plugin/document/ConfigurationDocument.h"

#include "common/BlankName.h"
#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr const char* kDocumentSource = "ConfigurationDocument";

bool isElement(pugi::xml_node n) {
    return n.type() == pugi::node_element;
}

[[noreturn]] void raiseNotANumber(pugi::xml_node element, std::string_view what,
                                  std::string_view text) {
    throw qel::AutomationError(qel::rterr::TypeMismatch, kDocumentSource,
                               "Type mismatch: " + std::string(what) + " of \"" +
                                   DescribeElement(element) + "\" is \"" + std::string(text) +
                                   "\", which is no number");
}

pugi::xml_node definitionFor(pugi::xml_node element, std::string_view name,
                             pugi::xml_node options) {
    return PropertyDefinition(OptionsFolder(options, TypeOf(element)), name);
}

} // namespace

pugi::xml_node RootElement(pugi::xml_node anyNode) {
    if (!anyNode) {
        return {};
    }
    // Climbs to the document node first, so any node of the tree will do as a start; a declaration
    // or comment ahead of the document element is skipped.
    for (pugi::xml_node c = anyNode.root().first_child(); c; c = c.next_sibling()) {
        if (isElement(c)) {
            return c;
        }
    }
    return {};
}

bool HasType(pugi::xml_node element, std::string_view type) {
    const pugi::xml_attribute a = element.attribute("Type");
    // The attribute test keeps an element without "Type" from matching an empty type, since a
    // missing attribute also reads as empty text.
    return a && type == a.value();
}

std::string ShownName(pugi::xml_node element) {
    return qel::NameAsShown(element.attribute("Name").value());
}

// The view points into the document's own text, so it must not outlive the document or a change of
// this attribute.
std::string_view TypeOf(pugi::xml_node element) {
    return element.attribute("Type").value();
}

std::vector<pugi::xml_node> ChildrenOfType(pugi::xml_node parent, std::string_view type) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (isElement(c) && HasType(c, type)) {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<pugi::xml_node> DescendantsOfType(pugi::xml_node from, std::string_view type) {
    std::vector<pugi::xml_node> out;
    if (!from) {
        return out;
    }
    from.find_node([&](pugi::xml_node n) {
        if (isElement(n) && HasType(n, type)) {
            out.push_back(n);
        }
        // Answering false keeps find_node walking, so the whole subtree is visited instead of
        // ending at the first match.
        return false;
    });
    return out;
}

pugi::xml_node FirstChildOfType(pugi::xml_node parent, std::string_view type) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (isElement(c) && HasType(c, type)) {
            return c;
        }
    }
    return {};
}

pugi::xml_node FirstDescendantOfType(pugi::xml_node from, std::string_view type) {
    if (!from) {
        return {};
    }
    return from.find_node([&](pugi::xml_node n) { return isElement(n) && HasType(n, type); });
}

size_t CountDescendantsOfType(pugi::xml_node from, std::string_view type) {
    size_t count = 0;
    if (from) {
        from.find_node([&](pugi::xml_node n) {
            count += isElement(n) && HasType(n, type) ? 1 : 0;
            return false;
        });
    }
    return count;
}

pugi::xml_node DeviceElement(pugi::xml_node config, std::string_view type) {
    return FirstDescendantOfType(RootElement(config), type);
}

pugi::xml_node FindByNodeKey(pugi::xml_node config, std::string_view nodeKey) {
    const pugi::xml_node root = RootElement(config);
    if (nodeKey.empty() || !root) {
        return {};
    }
    const auto matches = [&](pugi::xml_node n) {
        const pugi::xml_attribute a = n.attribute("NodeKey");
        return isElement(n) && a && nodeKey == a.value();
    };
    // find_node tests descendants only, so the root has to be tested on its own.
    return matches(root) ? root : root.find_node(matches);
}

bool IsFrameObject(pugi::xml_node element) {
    return isElement(element) && IsKindName(std::string(TypeOf(element)));
}

std::vector<pugi::xml_node> FrameObjects(pugi::xml_node transaction) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = transaction.first_child(); c; c = c.next_sibling()) {
        if (IsFrameObject(c)) {
            out.push_back(c);
        }
    }
    return out;
}

pugi::xml_node OptionsFolder(pugi::xml_node options, std::string_view type) {
    return FirstDescendantOfType(RootElement(options), type);
}

pugi::xml_node PropertyDefinition(pugi::xml_node folder, std::string_view name) {
    for (pugi::xml_node c = folder.first_child(); c; c = c.next_sibling()) {
        if (isElement(c) && HasType(c, doctype::Property) && name == c.attribute("Name").value()) {
            return c;
        }
    }
    return {};
}

int32_t DefinitionOffset(pugi::xml_node definition) {
    const pugi::xml_node offset = definition.child("Offset");
    if (!offset) {
        return 0;
    }
    const std::string text = offset.text().get();
    // Unlike the other readers, no "0" goes in front here, because an offset may be negative: "-1"
    // would turn into "0-1".
    const auto number = qel::TryParseDecimal(text);
    if (!number) {
        raiseNotANumber(definition, "the Offset", text);
    }
    return qel::ToInt32(*number);
}

bool IsStoredDefinition(pugi::xml_node definition) {
    // The offset is read first, so a malformed one raises even for the computed count. A
    // definition without an offset reads 0 and passes this half of the test.
    return DefinitionOffset(definition) != -1 &&
           std::string_view(definition.attribute("Name").value()) != kNumberOfFrameObjects;
}

pugi::xml_node OwnProperty(pugi::xml_node element, std::string_view name) {
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        // Goes by tag, unlike PropertyDefinition: a property appended by SetPropertyValue gets a
        // name and a value but no "Type", so a search by type would miss it and the next call
        // would append a second one.
        if (isElement(c) && std::string_view(c.name()) == doctype::Property &&
            name == c.attribute("Name").value()) {
            return c;
        }
    }
    return {};
}

double PropertyValue(pugi::xml_node element, std::string_view name, pugi::xml_node options) {
    if (const pugi::xml_node p = OwnProperty(element, name)) {
        const std::string text = p.attribute("Value").value();
        // The leading "0" makes an empty value readable without changing a plain number: ""
        // becomes "0", and "12" becomes "012", still 12. An empty value therefore gives 0 and does
        // not fall through to the definition's default.
        if (const auto v = qel::TryParseDecimal("0" + text)) {
            return *v;
        }
        raiseNotANumber(element, "the value of " + std::string(name), text);
    }
    const pugi::xml_node d = definitionFor(element, name, options);
    return d ? qel::ChildNumber("Default", d) : 0.0;
}

std::string PropertyText(pugi::xml_node element, std::string_view name, pugi::xml_node options) {
    // The text is handed over unparsed: an empty value stays empty where PropertyValue gives 0,
    // and a text that is no number raises nothing.
    if (const pugi::xml_node p = OwnProperty(element, name)) {
        return p.attribute("Value").value();
    }
    const pugi::xml_node d = definitionFor(element, name, options);
    return d ? std::string(d.child("Default").text().get()) : std::string();
}

void SetPropertyValue(pugi::xml_node element, std::string_view name, double value) {
    pugi::xml_node p = OwnProperty(element, name);
    if (!p) {
        p = element.append_child(doctype::Property);
        p.append_attribute("Name").set_value(std::string(name).c_str());
    }
    pugi::xml_attribute v = p.attribute("Value");
    // Setting a null attribute does nothing in pugixml, so a missing one must be appended first.
    if (!v) {
        v = p.append_attribute("Value");
    }
    v.set_value(qel::FormatDouble(value).c_str());
}

double LookupPropertyValue(pugi::xml_node element, const std::string& name,
                           pugi::xml_node options) {
    try {
        return qel::GetPropertyValue(name, element, options);
    } catch (const qel::AutomationError& e) {
        // Only the type mismatch is worded anew; other errors pass on unchanged. The property is
        // then searched for again to quote its text.
        if (e.number() != qel::rterr::TypeMismatch) {
            throw;
        }
        const pugi::xml_node p = qel::FindByAttribute("Name", name, element);
        raiseNotANumber(element, "the value of " + name, p.attribute("Value").value());
    }
}

int32_t UserNameOf(pugi::xml_node element) {
    const std::string text = element.attribute("UserName").value();
    // A missing or empty attribute becomes "0", which is namedby::System, so an unmarked element
    // counts as named by the system.
    const auto v = qel::TryParseDecimal("0" + text);
    if (!v) {
        raiseNotANumber(element, "UserName", text);
    }
    return qel::ToInt32(*v);
}

void SetUserName(pugi::xml_node element, int32_t namedBy) {
    pugi::xml_attribute a = element.attribute("UserName");
    if (!a) {
        a = element.append_attribute("UserName");
    }
    a.set_value(std::to_string(namedBy).c_str());
}

int32_t MailboxIndexOf(pugi::xml_node mailbox) {
    const std::string text = mailbox.attribute("MailBoxIndex").value();
    const auto v = qel::TryParseDecimal("0" + text);
    if (!v) {
        raiseNotANumber(mailbox, "MailBoxIndex", text);
    }
    return qel::ToInt32(*v);
}

std::string DescribeElement(pugi::xml_node element) {
    if (const char* name = element.attribute("Name").value(); *name) {
        return name;
    }
    if (const char* type = element.attribute("Type").value(); *type) {
        return type;
    }
    return element.name();
}

} // namespace kiv
