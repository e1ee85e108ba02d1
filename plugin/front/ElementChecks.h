#pragma once
// The checks that keep frame data inside the gateway's memory areas and clear of the fieldbus
// handshake, the address defaults that follow the handshake state, the frame dialog that edits
// every frame-object value of a transaction, and the command list through which the user picks a
// command for new transactions.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class PluginState;
struct FrontContext;

// True when frame data lie on the handshake bytes while the handshake is in use. raiseError
// raises error 0x80040201 (text 1172) instead; otherwise the warning box (text 1172, title 1111)
// has been shown. Changes nothing.
bool CheckHandshakeAreas(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                         bool raiseError);
// Rewrites the "Default" of the data objects' "[Address]" and of the counter locations to their
// low limit plus the handshake offset (2 or 0); without force only when the offset changed since
// the last call. Definitions the options lack are skipped.
void SetAddressDefaults(PluginState& state, pugi::xml_node options, pugi::xml_node config,
                        bool force);
// True when a Data or VariableDataObject element leaves its area or its length does not fit its
// byte-swap mode.
bool CheckDataObjectPlacement(pugi::xml_node frameObject, pugi::xml_node options);
// True when the one byte at a transaction's trigger address leaves the area of its direction.
bool CheckAddressValue(pugi::xml_node addressProperty, pugi::xml_node options);

// Edits the values of the transaction's frame objects in the frame dialog. A key that names no
// element does nothing; Cancel changes nothing; OK writes the non-static cells back and sets
// Changed when a value differs. A frame object lacking the Property of one of its kind's
// definitions raises before the dialog opens.
void EditTransaction(FrontContext& front, const std::string& nodeKey, pugi::xml_node config,
                     pugi::xml_node options);
// The command list, whichever window opens it: the 1-based index of the chosen command, 0 when
// none was chosen. The elements of config named after a command keep their names whatever the
// user changes in the list (CommandNamesKept). withErrorTypes hands the list the protocol's error
// types, which only its Error Handler commands use (the node monitor's list has none).
int32_t ChooseCommand(FrontContext& front, bool editOnDblClick, int32_t typeOfCommand,
                      pugi::xml_node config, pugi::xml_node options, bool withErrorTypes = true);

} // namespace kiv
