#pragma once
// The gateway's data memory (input area 0-511, output area 512-1023, general area from 1024, all
// together within 1024 bytes) and the small queries that read settings from the configuration
// and options documents. Property values missing from the configuration count with the default
// of their definition in the options document.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

namespace kiv {

struct UsedAreas {
    int16_t inUse = 0;    // end of the used input area
    int16_t inOutUse = 0; // plus the used length of the output area
    int16_t allUse = 0;   // plus the used length of the general area
};

// Frame directions as a transaction's "[InstanceType]" gives them.
constexpr int32_t kDirectionQuery = 1;
constexpr int32_t kDirectionResponse = 2;

// True when the fieldbus handshake reserves bytes 0-1 and 512-513 ("[FieldbusHandshake]" of the
// "GWY" element is not 3). A configuration without "GWY" raises the object error (91).
bool IsHandshakeNot3(pugi::xml_node options, pugi::xml_node configuration);
UsedAreas UsedAreaSizes(pugi::xml_node options, pugi::xml_node configuration);
bool HandshakeCollision(pugi::xml_node options, pugi::xml_node configuration);
bool AreaOverflow(int32_t direction, int32_t address, int16_t length, pugi::xml_node options,
                  pugi::xml_node configuration);
bool IsTriggered(pugi::xml_node transaction, pugi::xml_node options);
// which: 1 transmit counter, 2 receive counter.
bool CounterEnabled(pugi::xml_node device, pugi::xml_node options, int32_t which);

bool HasStartCharacter(pugi::xml_node options, pugi::xml_node configuration);
bool HasEndCharacter(pugi::xml_node options, pugi::xml_node configuration);
uint8_t StartCharacterValue(pugi::xml_node options, pugi::xml_node configuration);
uint8_t EndCharacterValue(pugi::xml_node options, pugi::xml_node configuration);

int32_t TransactionLimit(pugi::xml_node options);
int32_t DataObjectsPerTransaction(pugi::xml_node options);
bool UserCommandsAllowed(pugi::xml_node options);
int32_t DefaultFieldbus(pugi::xml_node optionsRoot);
std::string StatusItemText(pugi::xml_node options, int16_t code);
std::string ListText(const std::string& property, int32_t value, pugi::xml_node options,
                     const std::string& defaultText);

// The value of a property an element takes from its surroundings: the match nearest to the root
// wins; without one, the definition's default.
double InheritedValue(const std::string& property, pugi::xml_node element, pugi::xml_node options);
bool IsErrorHandlerType(int32_t typeOfCommand);
// A command of this kind is sent to every device at once (the Broadcaster's kind).
bool IsBroadcastType(int32_t typeOfCommand);

} // namespace kiv
