#pragma once
// The names of the transaction folders that the command list's commands gave them, kept across a
// visit to the list. A folder the system named after the command its transactions match is
// renamed by the next naming pass once they match none (the command's ID changed, the command
// deleted): it would become a numbered "Transactions" folder and renumber the others, though
// nothing the user sees was renamed by the user. Such a folder keeps the name it showed, as a name
// the user gave: its transactions keep their telegrams, and the name still tells which command
// they were made from.
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

class CommandNamesKept {
public:
    // Notes the folders under the nodes of config that match a command now, before the list
    // opens. A null config notes nothing.
    CommandNamesKept(PluginState& state, pugi::xml_node config, pugi::xml_node options);

    // After the list has closed: each noted folder that matches no command any more keeps its
    // name as the user's.
    void Keep() const;

private:
    // The command all the folder's transactions match, 0 when none or when they differ.
    int32_t matchedCommand(pugi::xml_node folder) const;

    PluginState& state_;
    pugi::xml_node options_;
    std::vector<pugi::xml_node> matched_;
};

} // namespace kiv
