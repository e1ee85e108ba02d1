#pragma once
// Bringing the options document up to date with the configuration after every host action: the
// naming pass, the host's language, the kept copy for undo, and the "Hidden" markers of the
// global menu (by online state and log mode) and of the selected element's folder (by counts,
// limits, the clipboard and the element's values). Errors of the naming pass and of value
// lookups are raised; changes made before stay.
#include <cstdint>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// The words of Validate's answer, in their order.
inline constexpr const char* kAnswerMenus = "Changed";
inline constexpr const char* kAnswerDefinitions = "RebuildTB";
inline constexpr const char* kAnswerNames = "Rename";

// nodeKey selects the element the host shows (empty or unknown: none). The answer concatenates
// "Changed" (a menu's hidden state changed), "RebuildTB" (a property definition's did) and
// "Rename" (the naming pass changed a name); empty when none applies.
std::string Validate(PluginState& state, std::shared_ptr<pugi::xml_document>& options,
                     std::shared_ptr<pugi::xml_document>& config, const std::string& nodeKey);

// The menu rules shared with the action code. Each returns true when a menu's hidden state
// changed. The paste menus are shown only when visible holds and the clipboard holds an element
// of the named type (an empty type names none).

// Menus of the folder found by caption (first descendant with that Name; empty captions are
// skipped), then its paste-before menu.
bool ShowMenusByName(const PluginState& state, const std::string& caption1,
                     const std::string& caption2, const std::string& caption3, bool visible,
                     const std::string& clipType, pugi::xml_node folder);
// The same with menus found by action number (0 or a number no menu has: nothing).
bool ShowMenusByAction(const PluginState& state, int32_t action1, int32_t action2, int32_t action3,
                       bool visible, const std::string& clipType, pugi::xml_node folder);
// The folder's paste-as-child menu.
bool ShowMenuByText(const PluginState& state, bool visible, const std::string& clipType1,
                    const std::string& clipType2, pugi::xml_node folder);

} // namespace kiv
