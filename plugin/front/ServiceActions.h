#pragma once
// The service actions the host sends from its Help and service menus, the tree's key shortcut and
// the options page: the help file, the firmware download after its checks, the production test,
// the reset, blocking the gateway's configuration and saving its fatal-event record. Errors are
// raised as AutomationError (0x80040201 unless said otherwise); the dispatcher passes them on.
#include <string>

#include <pugixml.hpp>

namespace kiv {

class IPluginFront;
class PluginState;

// Opens the help file with the desktop's handler; without the file raises text 1198, a blank and
// the path.
void ShowHelp(const PluginState& state);

// The factory restore: online (after the offer to go online), a gateway of this product type (or
// one that does not say), the configuration password accepted (the password prompt until it is,
// or Cancel), and the user's Yes: then the protocol's firmware goes to the gateway. A gateway of
// another product type gets message 1265 and nothing is sent.
void FactoryRestore(PluginState& state, IPluginFront& front, pugi::xml_node options);

// A key released in the tree: nodeKey holds the key code and the shift state as two hexadecimal
// digits each. Ctrl+Shift+F runs the factory restore with all its checks; anything else, and a
// key text that is not four hexadecimal digits, does nothing.
void KeyReleased(PluginState& state, IPluginFront& front, pugi::xml_node options,
                 const std::string& nodeKey);

// Start the production test / the gateway's reset (after the offer to go online) without waiting.
void StartProductionTest(PluginState& state);
void ResetGateway(PluginState& state);

// Blocks the gateway's configuration once the password is accepted; Cancel sends nothing.
void BlockConfiguration(PluginState& state, IPluginFront& front);

// Reads the gateway's fatal-event record and saves it whole as the protocol's ".fat" file in the
// per-user data folder. Only a record read completely and holding data is saved; otherwise text
// 1059 is raised and an older file stays as it was.
void SaveFatalEventRecord(PluginState& state, pugi::xml_node options);

// The password steps before a service request: true when the gateway's configuration is open or
// takes the download password or one the user enters; false when the user cancels. The
// configuration's download password itself is not changed.
bool UnlockForService(PluginState& state, IPluginFront& front);

} // namespace kiv
