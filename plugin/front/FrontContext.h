#pragma once
// What the front's operations share besides the two documents: the plug-in state, the editors'
// windows, the dialogs' window icon, and the reply words the host looks for in NodeKey.
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "interfaces/ContractTypes.h"

namespace kiv {

class PluginState;
class FrontWindows;

struct FrontContext {
    PluginState& state;
    FrontWindows* windows;
    // The plug-in's icon 0, the window icon of its dialogs.
    std::function<qel::PicturePtr()> windowIcon;
};

namespace reply {
inline constexpr const char* Rebuild = "Rebuild";
inline constexpr const char* Rename = "Rename";
inline constexpr const char* StartLabelEdit = "StartLabelEdit";
inline constexpr const char* LabelEdit = "LabelEdit";
inline constexpr const char* Save = "Save";
inline constexpr const char* Cancel = "Cancel";
inline constexpr const char* NewCfg = "NewCfg";
inline constexpr const char* Sibling = "Sibling";
inline constexpr const char* LastChild = "LastChild";
inline constexpr const char* FirstChild = "FirstChild";
inline constexpr const char* BackInTree = "BackInTree";
inline constexpr const char* Expanded = "Expanded";
inline constexpr const char* RebuildTB = "RebuildTB";
inline constexpr const char* Success = "Success";
inline constexpr const char* Busy = "Busy";
inline constexpr const char* TimeOut = "TimeOut";
} // namespace reply

// The element the host knows by this key; a key that names no element raises the object error
// (91) naming the key, before anything is changed.
pugi::xml_node RequireElement(pugi::xml_node config, const std::string& nodeKey);

} // namespace kiv
