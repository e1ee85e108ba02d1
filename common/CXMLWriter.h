#pragma once
// Builds an XML document top-down with a cursor, the current element: a folder is opened and
// becomes current, items and folders go inside it, MoveBack closes it.
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

class CXMLWriter {
public:
    CXMLWriter();

    // Appends <tag>text</tag> to the current element.
    void AddItem(const std::string& tag, const std::string& text);
    // AddItem("IconIndex", index).
    void AddIcon(int16_t iconIndex);
    // Appends the node as last child of the current element (a node of another document is
    // copied in). Returns the appended node.
    pugi::xml_node AddChild(pugi::xml_node node);
    // Appends a new element and makes it current; each attribute is set only when its name is not
    // empty, in the order given.
    void AddFolder(const std::string& tag, const std::string& attribute1 = {},
                   const std::string& value1 = {}, const std::string& attribute2 = {},
                   const std::string& value2 = {}, const std::string& attribute3 = {},
                   const std::string& value3 = {});
    // As AddFolder, inserted before child number index (0-based, all child nodes counted) when
    // there is such a child, else appended.
    void InsertFolder(int32_t index, const std::string& tag, const std::string& attribute1 = {},
                      const std::string& value1 = {}, const std::string& attribute2 = {},
                      const std::string& value2 = {}, const std::string& attribute3 = {},
                      const std::string& value3 = {});
    // Appends the element (copied in when it belongs to another document) and makes it current.
    pugi::xml_node AddElement(pugi::xml_node element);
    // The parent of the current element becomes current.
    void MoveBack();
    // Writes the document; failure raises AutomationError naming the file.
    void Save(const std::string& path);
    // Replaces the document content by an empty root element with the attribute Name.
    void Create(const std::string& rootTag, const std::string& name);
    // A property definition; nothing at all for the type "Label".
    void AddProperty(const std::string& name, const std::string& displayName,
                     const std::string& propertyType, int32_t offset, double min, double max,
                     const std::string& list, const std::string& listData, bool hidden,
                     const std::string& defaultValue, const std::string& category,
                     const std::string& description, const std::string& hiddenInInstance);
    // A "Menu" (or "PortsMenu") entry with ActionIndex, IconIndex and DisableOnOffline.
    void AddMenu(const std::string& text, int16_t actionIndex, int16_t iconIndex, bool portsMenu,
                 bool disableOnOffline);
    // The document; it lives on as long as somebody holds it.
    std::shared_ptr<pugi::xml_document> Document() const { return document_; }
    // Replaces the held document; the current element is not changed.
    void SetDocument(std::shared_ptr<pugi::xml_document> document);
    // <Property Name="name" Value="value"/> in the current element.
    void SetProperty(const std::string& name, double value);
    void SetPropertyString(const std::string& name, const std::string& value);

    pugi::xml_node Current() const { return current_; }

private:
    pugi::xml_node requireCurrent(const char* operation) const;

    std::shared_ptr<pugi::xml_document> document_;
    // Keeps the current element's document alive after SetDocument replaced it.
    std::shared_ptr<pugi::xml_document> cursorDocument_;
    pugi::xml_node current_;
};

} // namespace qel
