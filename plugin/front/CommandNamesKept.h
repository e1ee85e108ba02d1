#pragma once
// The names that the command list's commands gave the configuration's elements, kept across a
// visit to the list. An element the system named after the command it stands for (a node's
// transaction folder, a scheme-3 transaction of a node, a transaction of the Broadcaster or the
// Error Handler) is renamed by the next naming pass once a change in the list leaves it standing
// for no command, or for another one: the command's ID or frame changed, the command deleted,
// another command given its ID. It would become a numbered transaction or folder and renumber
// the others, though nothing the user sees was renamed by the user. Such an element keeps the
// name it showed, as a name the user gave: its telegrams stay as they were, and the name still
// tells which command they were made from. An element whose command was only renamed follows
// the new name, as before.
//
// Every window that opens the command list opens it through Across, so that no way of editing
// the list renames what it did not mean to.
#include <cstdint>
#include <functional>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

class CommandNamesKept {
public:
    // Notes the elements of config named after the command they stand for now, before the list
    // opens. A null config notes nothing.
    CommandNamesKept(PluginState& state, pugi::xml_node config, pugi::xml_node options);

    // After the list has closed: each noted element that stands for no command any more, or for
    // another one, keeps its name as the user's.
    void Keep() const;

    // A visit to the command list: visit opens it; the names are kept when it returns. Gives what
    // visit gives; an error of visit is raised with the names kept all the same.
    static int32_t Across(PluginState& state, pugi::xml_node config, pugi::xml_node options,
                          const std::function<int32_t()>& visit);

private:
    // The command the element stands for, 0 when none (also when a value of it is no number:
    // the naming pass tells of that).
    int32_t commandOf(pugi::xml_node element) const;

    struct Noted {
        pugi::xml_node element;
        uint64_t command = 0; // the command's serial in the list
    };

    PluginState& state_;
    pugi::xml_node options_;
    std::vector<Noted> noted_;
};

} // namespace kiv
