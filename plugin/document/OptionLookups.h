#pragma once
// Small lookups in the options document: the protocol file base of an interface and protocol,
// conversions between list values and positions, the Node folder's custom field names, and an
// options folder by its type.
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace kiv {

class PluginState;

// The plug-in folder, "/", entry InterfaceIndex of the `Paths` item and entry ProtocolIndex of
// the `ProtocolFiles` item (1-based; entry 0 is empty), with nothing between the two entries and
// "\" in them turned into "/". An index outside its list leaves the folder and "/" alone.
// Never raises.
std::string ProtocolFileBase(const PluginState& state, int32_t interfaceIndex,
                             int32_t protocolIndex, pugi::xml_node options);

// The existing file that a path below (or outside) the plug-in folder names, its elements matched
// regardless of letter case; the path itself when there is none.
std::string FindProductPath(const std::filesystem::path& pluginFolder, const std::string& path);

// Entry Index of the options item "Paths" or "ProtocolFiles" (entries separated by the character 1,
// counted from 1; entry 0 is empty); empty for an index outside the list. Never raises.
std::string OptionListEntry(pugi::xml_node options, const char* item, int32_t index);

// Position (at least 1) of a value of the list definition Name: Value - (Min - 1). Overflow
// raises error 6.
int32_t ListValueToIndex(int32_t value, const std::string& name, pugi::xml_node options);
// Value at a position: (Min - 1) + Index. Overflow raises error 6.
int32_t ListIndexToValue(int32_t index, const std::string& name, pugi::xml_node options);

// Appends the names of the folder's definitions that frames of In and Out transactions may be
// linked to, to the state's InLinks and OutLinks.
void CollectCustomFieldNames(PluginState& state, pugi::xml_node folder);

// The root element of a document, or the node itself when it is no document.
pugi::xml_node OptionsRoot(pugi::xml_node options);

// The first element below the options root whose `Type` is the given one; none when missing.
pugi::xml_node FindOptionFolder(const std::string& type, pugi::xml_node options);

// The first property definition named Name anywhere below the options root; none when missing.
pugi::xml_node FindOptionDefinition(const std::string& name, pugi::xml_node options);

} // namespace kiv
