/*
 * Adds elements at a cursor, current_, which the folder calls move down and MoveBack moves up.
 * Create has to come first, since nothing else can set the cursor from an empty state.
 * AddProperty, AddMenu and the SetProperty calls open an element, fill it and close it again, so
 * the cursor ends where it began. When adding a folder or an item, names are checked before the
 * tree is touched, so a refused name leaves no half-built element behind.
 */
#include "common/CXMLWriter.h"

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"

#include <string>

namespace qel {

namespace {

bool isNameStartByte(unsigned char c) {
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters and are accepted without decoding
    // them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

void requireName(const std::string& name, const char* operation) {
    // The first byte is held to a narrower rule than the rest: "Item-1" passes, while "1Item",
    // "-a" and an empty name raise.
    bool ok = !name.empty() && isNameStartByte(static_cast<unsigned char>(name[0]));
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        ok = ok && (isNameStartByte(c) || (c >= '0' && c <= '9') || c == '-' || c == '.');
    }
    if (!ok)
        throw AutomationError(rterr::InvalidCall, "CXMLWriter",
                              std::string(operation) + ": \"" + name + "\" is no XML name");
}

void requireAttributeNames(const std::string& a1, const std::string& a2, const std::string& a3) {
    for (const std::string* a : {&a1, &a2, &a3})
        if (!a->empty())
            requireName(*a, "AddFolder");
}

void setAttributes(pugi::xml_node e, const std::string& a1, const std::string& v1,
                   const std::string& a2, const std::string& v2, const std::string& a3,
                   const std::string& v3) {
    // An empty name skips just its own pair; later pairs are still written, and a named attribute
    // is written even when its value is empty.
    const std::string* pairs[3][2] = {{&a1, &v1}, {&a2, &v2}, {&a3, &v3}};
    for (auto& p : pairs)
        if (!p[0]->empty())
            e.append_attribute(p[0]->c_str()).set_value(p[1]->c_str());
}

} // namespace

CXMLWriter::CXMLWriter() : document_(std::make_shared<pugi::xml_document>()) {}

pugi::xml_node CXMLWriter::requireCurrent(const char* operation) const {
    // The type is tested as well because MoveBack from the root element leaves the cursor on the
    // document node, which is not null but cannot take items as an element does.
    if (!current_ || current_.type() != pugi::node_element)
        throw AutomationError(rterr::ObjectNotSet, "CXMLWriter",
                              std::string(operation) + ": there is no current element");
    return current_;
}

void CXMLWriter::Create(const std::string& rootTag, const std::string& name) {
    // Resets the shared document in place, so everyone holding it sees the new content and node
    // handles taken from it earlier become invalid. The cursor is cleared before the name check
    // can raise: a refused rootTag leaves an empty document and no current element.
    document_->reset();
    current_ = {};
    // The cursor will lie in document_ again, so a document kept alive just for the old cursor is
    // let go.
    cursorDocument_ = document_;
    requireName(rootTag, "Create");
    current_ = document_->append_child(rootTag.c_str());
    current_.append_attribute("Name").set_value(name.c_str());
}

void CXMLWriter::AddItem(const std::string& tag, const std::string& text) {
    pugi::xml_node parent = requireCurrent("AddItem");
    requireName(tag, "AddItem");
    pugi::xml_node item = parent.append_child(tag.c_str());
    if (!text.empty())
        item.text().set(text.c_str());
}

void CXMLWriter::AddIcon(int16_t iconIndex) {
    AddItem("IconIndex", std::to_string(iconIndex));
}

pugi::xml_node CXMLWriter::AddChild(pugi::xml_node node) {
    pugi::xml_node parent = requireCurrent("AddChild");
    if (!node)
        throw AutomationError(rterr::ObjectNotSet, "CXMLWriter", "AddChild: no node given");
    // pugixml moves nodes only inside one document; a node of another document is copied in.
    if (node.root() == parent.root())
        return parent.append_move(node);
    // The caller's handle still refers to the original; only the returned one reaches the copy in
    // this tree.
    return parent.append_copy(node);
}

void CXMLWriter::AddFolder(const std::string& tag, const std::string& attribute1,
                           const std::string& value1, const std::string& attribute2,
                           const std::string& value2, const std::string& attribute3,
                           const std::string& value3) {
    pugi::xml_node parent = requireCurrent("AddFolder");
    requireName(tag, "AddFolder");
    requireAttributeNames(attribute1, attribute2, attribute3);
    pugi::xml_node folder = parent.append_child(tag.c_str());
    current_ = folder;
    setAttributes(folder, attribute1, value1, attribute2, value2, attribute3, value3);
}

void CXMLWriter::InsertFolder(int32_t index, const std::string& tag, const std::string& attribute1,
                              const std::string& value1, const std::string& attribute2,
                              const std::string& value2, const std::string& attribute3,
                              const std::string& value3) {
    pugi::xml_node parent = requireCurrent("InsertFolder");
    requireName(tag, "InsertFolder");
    requireAttributeNames(attribute1, attribute2, attribute3);
    // Stays empty for a negative index or one past the last child, which means append: with three
    // children, 0 goes first, 2 goes before the last, and 3 or -1 goes to the end.
    pugi::xml_node before;
    if (index >= 0) {
        int32_t i = 0;
        for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling(), ++i) {
            if (i == index) {
                before = c;
                break;
            }
        }
    }
    pugi::xml_node folder =
        before ? parent.insert_child_before(tag.c_str(), before) : parent.append_child(tag.c_str());
    current_ = folder;
    setAttributes(folder, attribute1, value1, attribute2, value2, attribute3, value3);
}

pugi::xml_node CXMLWriter::AddElement(pugi::xml_node element) {
    // pugixml refuses to move an element into itself or its own descendants and returns an empty
    // node; the cursor is then empty too.
    current_ = AddChild(element);
    return current_;
}

void CXMLWriter::MoveBack() {
    pugi::xml_node cur = requireCurrent("MoveBack");
    current_ = cur.parent();
}

void CXMLWriter::Save(const std::string& path) {
    // Writes document_, which after SetDocument need not be the document the cursor is still
    // adding to.
    SaveXMLFile(*document_, path);
}

void CXMLWriter::AddProperty(const std::string& name, const std::string& displayName,
                             const std::string& propertyType, int32_t offset, double min,
                             double max, const std::string& list, const std::string& listData,
                             bool hidden, const std::string& defaultValue,
                             const std::string& category, const std::string& description,
                             const std::string& hiddenInInstance) {
    if (propertyType == "Label")
        return;
    // The Type attribute holds the fixed word "Property"; the property's own type goes into the
    // Type item below.
    AddFolder("Property", "Type", "Property", "Name", name);
    AddItem("DisplayName", displayName);
    AddItem("Type", propertyType);
    AddItem("Offset", std::to_string(offset));
    // These optional items are left out when empty, whereas DisplayName, and List and ListData
    // where they apply, are written even without text.
    if (!hiddenInInstance.empty())
        AddItem("HiddenInInstance", hiddenInInstance);
    if (!category.empty())
        AddItem("Category", category);
    if (!description.empty())
        AddItem("Description", description);
    if (hidden)
        AddItem("Hidden", "True");
    if (!defaultValue.empty())
        AddItem("Default", defaultValue);
    // "Numeric" and "Hex" get Min and Max alone, "List" gets all four items, and "Text" gets all
    // four when hidden and none otherwise.
    const bool limits = propertyType == "Numeric" || propertyType == "Hex" ||
                        propertyType == "List" || (propertyType == "Text" && hidden);
    const bool lists = propertyType == "List" || (propertyType == "Text" && hidden);
    if (limits) {
        AddItem("Min", FormatDouble(min));
        AddItem("Max", FormatDouble(max));
    }
    if (lists) {
        AddItem("List", list);
        AddItem("ListData", listData);
    }
    // Closes the element opened by AddFolder above; a return before this point would leave later
    // additions nested inside it.
    MoveBack();
}

void CXMLWriter::AddMenu(const std::string& text, int16_t actionIndex, int16_t iconIndex,
                         bool portsMenu, bool disableOnOffline) {
    const std::string w = portsMenu ? "PortsMenu" : "Menu";
    AddFolder(w, "Type", w, "Name", text);
    AddItem("ActionIndex", std::to_string(actionIndex));
    AddItem("IconIndex", std::to_string(iconIndex));
    AddItem("DisableOnOffline", disableOnOffline ? "True" : "False");
    MoveBack();
}

// Additions keep going to the old document until Create is called, which builds in the new one.
void CXMLWriter::SetDocument(std::shared_ptr<pugi::xml_document> document) {
    if (!document)
        throw AutomationError(rterr::ObjectNotSet, "CXMLWriter", "Document: no document given");
    // The current element stays where it is; cursorDocument_ keeps its document alive.
    document_ = std::move(document);
}

void CXMLWriter::SetProperty(const std::string& name, double value) {
    SetPropertyString(name, FormatDouble(value));
}

void CXMLWriter::SetPropertyString(const std::string& name, const std::string& value) {
    // Uses the same tag as AddProperty, but carries the value as an attribute and has no child
    // items.
    AddFolder("Property", "Name", name, "Value", value);
    MoveBack();
}

} // namespace qel
