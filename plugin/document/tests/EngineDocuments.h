#pragma once
// Small configuration and options documents for the naming and menu tests, written as XML text
// so each test shows the elements that matter, and the shipped protocols' command lists and
// frame-object kinds loaded into a state object.
#include <memory>
#include <string>

#include <pugixml.hpp>

#include "plugin/document/PluginState.h"

namespace kivdoc {

// Loads the shipped RS232 protocol ("Modbus", "Generic", "Ascii") into the state: its command
// list (the shipped commands alone), message scheme and frame-object kinds with their menu texts.
void useShippedProtocol(kiv::PluginState& state, const std::string& protocol);

// Parses XML text; a test fails at once on malformed text.
std::shared_ptr<pugi::xml_document> parse(const std::string& xml);

// The options the tests share: folders with the definitions and captioned menus the rules look
// for, the transaction limit `limit`, and the kind folders and add menus of the protocol loaded
// with useShippedProtocol (texts from the state's language).
std::shared_ptr<pugi::xml_document>
testOptions(kiv::PluginState& state, const std::string& protocol = "Modbus", int limit = 50);

// --- configuration text builders
std::string prop(const std::string& name, const std::string& value);
// A frame object of a kind with its properties; attrs are extra attributes (` UserName="1"`).
std::string fo(const std::string& kind, const std::string& props = "",
               const std::string& attrs = "");
std::string byteValue(int value, const std::string& attrs = "");
std::string wordValue(int value);
std::string checksum(int type);
// A transaction of a direction ("[InstanceType]") holding body.
std::string tx(int instanceType, const std::string& body, const std::string& attrs = "");
std::string folder(const std::string& body, const std::string& attrs = "");
std::string node(const std::string& body, const std::string& attrs = "", int slaveAddress = 7);
// The whole document: the three devices, sub-network content and fieldbus content.
std::string configDoc(const std::string& subNetwork, const std::string& fieldbus = "");

// Frames of the shipped Modbus commands: the query of a read or write command with its function
// code, the answer of a read command, the answer of a single write.
std::string modbusQuery(int function);
std::string modbusReadAnswer(int function);
std::string modbusWriteAnswer(int function);

// The Name attribute of the first node an XPath selects ("" when none).
std::string nameAt(const pugi::xml_document& doc, const std::string& xpath);
std::string attrAt(const pugi::xml_document& doc, const std::string& xpath,
                   const std::string& attribute);

} // namespace kivdoc
