#pragma once
// Access to the configuration document: its elements found by their "Type" attribute (never by
// tag, since frame objects carry the kind name only there), their property values with the
// definition's default standing in for a missing property, and the markers of who named an
// element. Lookups that find nothing give a null node; conversions that fail raise
// AutomationError 13 naming the element, the property and the offending text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

// The element types of the configuration document and the folders of the options document.
namespace doctype {
inline constexpr const char* Fieldbus = "Fieldbus";
inline constexpr const char* Gateway = "GWY";
inline constexpr const char* SubNetwork = "Sub-network";
inline constexpr const char* Node = "Node";
inline constexpr const char* Broadcaster = "Broadcaster";
inline constexpr const char* ErrorHandler = "ErrorHandler";
inline constexpr const char* Transactions = "Transactions";
inline constexpr const char* Transaction = "Transaction";
inline constexpr const char* Mailbox = "Mailbox";
inline constexpr const char* Property = "Property";
} // namespace doctype

// Who gave an element its name ("UserName").
namespace namedby {
constexpr int32_t System = 0;
constexpr int32_t User = 1;
constexpr int32_t Command = 2;
} // namespace namedby

// The property of a transaction that is computed from its frame objects and never stored.
inline constexpr const char* kNumberOfFrameObjects = "[NumberOfFrameObjects]";

// The document element of a document (or of the document a node lies in); null when empty.
pugi::xml_node RootElement(pugi::xml_node anyNode);

// True when the element's "Type" equals type exactly.
bool HasType(pugi::xml_node element, std::string_view type);
// The element's "Type" text (empty when missing).
std::string_view TypeOf(pugi::xml_node element);
// The element's name as the tree shows it: the "####" that joins a name to its suffix shows as
// a space.
std::string ShownName(pugi::xml_node element);

// Child elements whose "Type" equals type, in document order.
std::vector<pugi::xml_node> ChildrenOfType(pugi::xml_node parent, std::string_view type);
// Descendant elements (the node itself excluded) whose "Type" equals type, in document order.
std::vector<pugi::xml_node> DescendantsOfType(pugi::xml_node from, std::string_view type);
pugi::xml_node FirstChildOfType(pugi::xml_node parent, std::string_view type);
pugi::xml_node FirstDescendantOfType(pugi::xml_node from, std::string_view type);
size_t CountDescendantsOfType(pugi::xml_node from, std::string_view type);

// The configuration's device element of a type ("Fieldbus", "GWY", "Sub-network").
pugi::xml_node DeviceElement(pugi::xml_node config, std::string_view type);
// The element the host knows by this key; null for an empty key or one that matches nothing.
pugi::xml_node FindByNodeKey(pugi::xml_node config, std::string_view nodeKey);

// True when the element is a frame object (its "Type" is one of the ten kind names).
bool IsFrameObject(pugi::xml_node element);
// The frame-object children of a transaction, in child order.
std::vector<pugi::xml_node> FrameObjects(pugi::xml_node transaction);

// The options folder describing elements of a type: the first element below the options root
// whose "Type" equals it.
pugi::xml_node OptionsFolder(pugi::xml_node options, std::string_view type);
// The property definition named name directly in a folder.
pugi::xml_node PropertyDefinition(pugi::xml_node folder, std::string_view name);
// The definition's image offset: its "Offset" item, 0 when it has none.
int32_t DefinitionOffset(pugi::xml_node definition);
// True when elements of the folder's type store a property for the definition (offset other
// than -1; the frame-object count of a transaction is never stored).
bool IsStoredDefinition(pugi::xml_node definition);

// The element's own "Property" child named name.
pugi::xml_node OwnProperty(pugi::xml_node element, std::string_view name);
// The element's own property value as a number; without the property, the "Default" of the
// definition in the options folder of the element's "Type"; 0 without either. An empty "Value"
// reads 0. A text that is no number raises AutomationError 13 naming element and property.
double PropertyValue(pugi::xml_node element, std::string_view name, pugi::xml_node options);
// The same as text (the default's text without the property).
std::string PropertyText(pugi::xml_node element, std::string_view name, pugi::xml_node options);
// Sets the value of the element's own property, appending a "Property" element when missing.
void SetPropertyValue(pugi::xml_node element, std::string_view name, double value);

// The lookup the naming and checking rules use: the first element named name anywhere below
// the element, else the definition's default (see GetPropertyValue); a value that is no number
// raises AutomationError 13 naming element, property and text.
double LookupPropertyValue(pugi::xml_node element, const std::string& name, pugi::xml_node options);

// "UserName" read as a number with "0" in front, so a missing attribute reads 0. A text that is
// no whole number raises AutomationError 13 naming the element.
int32_t UserNameOf(pugi::xml_node element);
void SetUserName(pugi::xml_node element, int32_t namedBy);

// A Mailbox element's "MailBoxIndex" (missing: 0); a text that is no number raises
// AutomationError 13 naming the element.
int32_t MailboxIndexOf(pugi::xml_node mailbox);

// The element's "Name" for error texts: its Name, else its Type, else its tag.
std::string DescribeElement(pugi::xml_node element);

} // namespace kiv
