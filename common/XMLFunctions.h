#pragma once
// Lookups in the configuration and options documents. Elements are found by their attributes,
// never by tag. Values never become part of an XPath expression text: they are bound as XPath
// variables, so a name holding an apostrophe or a quote is found like any other.
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace qel {

// A selection expression with its values bound as variables ($v, $v1, $v2).
struct XPathQuery {
    std::string expression;
    pugi::xpath_variable_set variables;
};

// "./*[@A = $v]": any child element whose attribute A equals V.
XPathQuery ChildXPath(const std::string& attribute, const std::string& value);
// ".//*[@A = $v]": any descendant element whose attribute A equals V.
XPathQuery DescendantXPath(const std::string& attribute, const std::string& value);
// ".//*[@A = $v1 or @A = $v2]".
XPathQuery DescendantXPathEither(const std::string& attribute, const std::string& value1,
                                 const std::string& value2);
// Runs a query from node; an invalid expression or a missing node gives an empty result.
pugi::xpath_node_set SelectNodes(pugi::xml_node node, const XPathQuery& query);
pugi::xml_node SelectNode(pugi::xml_node node, const XPathQuery& query);

// First descendant element (document order) whose attribute A equals V; none on any failure.
pugi::xml_node FindByAttribute(const std::string& attribute, const std::string& value,
                               pugi::xml_node node);
// First descendant element named N; none on any failure.
pugi::xml_node FindDescendant(const std::string& name, pugi::xml_node node);
// First "Menu" child whose "ActionIndex" child has the value n ("PortsMenu" never matches).
pugi::xml_node FindMenuByAction(pugi::xml_node node, int32_t actionIndex);

// Text of the first child element named N; empty when there is none. A missing node raises
// AutomationError 91, a name that is no element name AutomationError 5.
std::string ChildText(const std::string& name, pugi::xml_node node);
// ChildText as a decimal number; 0 on any failure.
double ChildNumber(const std::string& name, pugi::xml_node node);
// ChildText as a truth value ("True" in any case or a non-zero number); false on any failure.
bool ChildBool(const std::string& name, pugi::xml_node node);

// The value of property P of configuration element E: the first element below E named P (its
// "Value" with "0" put in front, as a decimal number: AutomationError 13 when that is no number),
// else the "Default" of P's definition in the options folder of E's "Type", else 0. A missing E
// raises AutomationError 91.
double GetPropertyValue(const std::string& property, pugi::xml_node element,
                        pugi::xml_node options);
// The same as text; the found element without a "Value" attribute raises AutomationError 94.
std::string GetPropertyText(const std::string& property, pugi::xml_node element,
                            pugi::xml_node options);

// Sets property N of element E to a number: the "Value" of E's first child element (any tag) whose
// "Name" is N, a "Property" child appended when there is none; the document holds the number's
// decimal text. A missing E changes nothing.
void SetPropertyValue(const std::string& name, pugi::xml_node element, double value);

// Shows or hides a menu element through its "Hidden" child; true when the hidden state changed.
// A "Hidden" text that is no truth value raises AutomationError 13.
bool SetElementVisible(bool visible, pugi::xml_node element);
// The same; the document argument (where the "Hidden" element is created) is the element's own.
inline bool SetElementVisible(bool visible, pugi::xml_node element, pugi::xml_node /*document*/) {
    return SetElementVisible(visible, element);
}
// Marks exactly the ports menu entries named like the port with "Checked" = "True".
void CheckPortsMenu(const std::string& portName, pugi::xml_node options);

// Reads an XML file into a new document. A missing or malformed file raises AutomationError
// (number 0x80004005) whose description names the file and, for malformed text, the position.
std::shared_ptr<pugi::xml_document> LoadXMLFile(const std::string& path);
// Writes a document whole or not at all (a failure leaves the old file as it was); failure raises
// AutomationError (0x80004005) naming the file and the reason.
void SaveXMLFile(const pugi::xml_document& document, const std::string& path);

} // namespace qel
