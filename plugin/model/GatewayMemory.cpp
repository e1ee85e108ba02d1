/*
 * Works out how the configuration uses the gateway's memory and reads related settings from the
 * options and configuration trees. Addresses below 512 belong to the input area, 512 to 1023 to
 * the output area, and those from 1024 to the general area. A single walk over all memory users
 * feeds both the size totals and the handshake collision test, and AreaOverflow builds on those
 * totals. Some lookups raise an error when a required element is missing, while the text and
 * inheritance lookups fall back to a default.
 */
#include "plugin/model/GatewayMemory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "common/NumberText.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr const char* kMemorySource = "FrameObjIDs";

// Turns a missing element into an error that names its type, so callers can use the result without
// a null check.
pugi::xml_node requireElement(pugi::xml_node configuration, const char* type) {
    pugi::xml_node e = qel::FindByAttribute("Type", type, configuration);
    if (!e) {
        throw qel::AutomationError(qel::rterr::ObjectNotSet, kMemorySource,
                                   std::string("The configuration has no ") + type + " element");
    }
    return e;
}

double prop(const char* name, pugi::xml_node element, pugi::xml_node options) {
    return qel::GetPropertyValue(name, element, options);
}

// In the default rounding mode, halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
double whole(double v) {
    return std::nearbyint(v);
}

// Calls f(start, length) for every user of memory, in the documented order.
void forEachUser(pugi::xml_node options, pugi::xml_node configuration,
                 const std::function<void(double, double)>& f) {
    for (const auto& n : qel::SelectNodes(configuration, qel::DescendantXPath("Type", "Data"))) {
        const auto e = n.node();
        f(whole(prop("[Address]", e, options)), whole(prop("[Length]", e, options)));
    }
    for (const auto& n :
         qel::SelectNodes(configuration, qel::DescendantXPath("Type", "VariableDataObject"))) {
        const auto e = n.node();
        // A variable data object is counted with its maximum length, since its actual length can
        // change.
        f(whole(prop("[Address]", e, options)), whole(prop("[MaxLength]", e, options)));
    }
    for (const auto& n :
         qel::SelectNodes(configuration, qel::DescendantXPath("Type", "Transaction"))) {
        const auto e = n.node();
        // Only a triggered transaction occupies memory itself, one byte at its trigger address.
        if (IsTriggered(e, options)) {
            f(whole(prop("[TriggerAddress]", e, options)), 1);
        }
    }
    // Without a gateway element the counters are simply left out; no error is raised here.
    const pugi::xml_node gwy = qel::FindByAttribute("Type", "GWY", configuration);
    if (gwy) {
        if (CounterEnabled(gwy, options, 2)) {
            f(whole(prop("[ReceiveCounterLocation]", gwy, options)), 1);
        }
        if (CounterEnabled(gwy, options, 1)) {
            f(whole(prop("[TransmitCounterLocation]", gwy, options)), 1);
        }
    }
}

// The Default of the first options element named `name`, rounded; fallback when there is none.
int32_t optionDefault(pugi::xml_node options, const char* name, int32_t fallback) {
    const pugi::xml_node e = qel::FindByAttribute("Name", name, options);
    // The fallback covers a missing element only. An element that exists decides the result even
    // when its default is 0.
    if (!e) {
        return fallback;
    }
    return qel::ToInt32(qel::ChildNumber("Default", e));
}

std::vector<std::string> splitList(const std::string& s) {
    return splitText(s, '\x01');
}

// Index of the first (or last) list entry whose ListData entry equals value; -1 when none.
std::string listLookup(pugi::xml_node definition, int32_t value, bool last,
                       const std::string& fallback) {
    const auto texts = splitList(qel::ChildText("List", definition));
    const auto data = splitList(qel::ChildText("ListData", definition));
    // The result is the entry's text, not its position. With the texts Off and On and the data 0
    // and 5, the value 5 gives On.
    std::string result = fallback;
    // Texts and data are paired by position, so surplus entries in the longer list are ignored.
    const size_t n = std::min(texts.size(), data.size());
    for (size_t i = 0; i < n; ++i) {
        const auto v = qel::TryParseDecimal(data[i]);
        if (v && *v == value) {
            result = texts[i];
            // When several data entries hold the same value, this decides whether the first or the
            // last text wins.
            if (!last) {
                break;
            }
        }
    }
    return result;
}

int16_t toInt16(double v) {
    return qel::ToInt16(v);
}

} // namespace

bool IsHandshakeNot3(pugi::xml_node options, pugi::xml_node configuration) {
    return prop("[FieldbusHandshake]", requireElement(configuration, "GWY"), options) != 3;
}

// Each area's size is its highest used end, not the sum of its lengths, so gaps count and overlaps
// do not count twice. With users at 10 (length 20), 520 (length 4) and 1030 (length 10), the areas
// need 30, 12 and 16 bytes, and the running totals are 30, 42 and 58.
UsedAreas UsedAreaSizes(pugi::xml_node options, pugi::xml_node configuration) {
    // Unless the handshake setting is 3, the first two bytes of both the input and the output area
    // are taken, even when nothing else is configured.
    const double reserved = IsHandshakeNot3(options, configuration) ? 2 : 0;
    double in = reserved;
    double out = reserved;
    double general = 0;
    forEachUser(options, configuration, [&](double a, double n) {
        // The start address alone picks the area. A block at 500 with length 20 counts as 520
        // input bytes, which AreaOverflow then reports.
        if (a < 512) {
            in = std::max(in, a + n);
        } else if (a < 1024) {
            out = std::max(out, a - 512 + n);
        } else {
            general = std::max(general, a - 1024 + n);
        }
    });
    UsedAreas u;
    u.inUse = toInt16(in);
    u.inOutUse = toInt16(in + out);
    u.allUse = toInt16(in + out + general);
    return u;
}

bool HandshakeCollision(pugi::xml_node options, pugi::xml_node configuration) {
    bool hit = false;
    forEachUser(options, configuration, [&](double a, double n) {
        // These are the two handshake bytes of each area. Users of length zero occupy nothing and
        // are skipped. The handshake setting itself is not consulted here.
        if (n > 0 && (a == 0 || a == 1 || a == 512 || a == 513)) {
            hit = true;
        }
    });
    return hit;
}

// Checks come in three steps: the length against the area's capacity, the start address against
// the direction, and finally the totals of the whole configuration.
bool AreaOverflow(int32_t direction, int32_t a, int16_t n, pugi::xml_node options,
                  pugi::xml_node configuration) {
    const bool hs = IsHandshakeNot3(options, configuration);
    if (a < 1024) {
        // With the handshake in use, two bytes are lost in a 512-byte area, and four in the
        // 1024-byte limit applied from address 1024.
        if (n > (hs ? 510 : 512)) {
            return true;
        }
    } else if (n > (hs ? 1020 : 1024)) {
        return true;
    }
    // Responses may not start in the output area. The other direction may start in any area, apart
    // from the handshake bytes.
    if (direction == kDirectionResponse) {
        if ((a >= 512 && a <= 1023) || (hs && a < 2)) {
            return true;
        }
    } else if (hs && (a < 2 || a == 512 || a == 513)) {
        return true;
    }
    // The totals come from the configuration alone, so the address and length passed in count here
    // only if they are already stored there.
    const UsedAreas u = UsedAreaSizes(options, configuration);
    return u.inUse > 512 || u.allUse > 1024;
}

// The instance type decides which property holds the trigger setting, and only that property is
// read. Other types are not triggered.
bool IsTriggered(pugi::xml_node transaction, pugi::xml_node options) {
    const double type = prop("[InstanceType]", transaction, options);
    if (type == 1) {
        return prop("[UpdateMode]", transaction, options) == 4;
    }
    if (type == 2) {
        return prop("[TriggerByte]", transaction, options) == 1;
    }
    return false;
}

// Selector 1 asks for the transmit counter and 2 for the receive counter. A debug value of 4
// enables both, 3 only the transmit counter and 2 only the receive counter.
bool CounterEnabled(pugi::xml_node device, pugi::xml_node options, int32_t which) {
    if (!device) {
        return false;
    }
    double d = 0;
    try {
        d = prop("[Debug]", device, options);
    } catch (const std::exception&) {
        // A debug property that cannot be read counts as off, so the memory walk can continue.
        d = 0;
    }
    if (which == 1) {
        return d == 3 || d == 4;
    }
    if (which == 2) {
        return d == 2 || d == 4;
    }
    return false;
}

bool HasStartCharacter(pugi::xml_node options, pugi::xml_node configuration) {
    return prop("[StartCharacter]", requireElement(configuration, "Sub-network"), options) == 1;
}

bool HasEndCharacter(pugi::xml_node options, pugi::xml_node configuration) {
    return prop("[EndCharacter]", requireElement(configuration, "Sub-network"), options) == 1;
}

// A result of 0 can mean either no start character or a configured value of 0; HasStartCharacter
// tells them apart.
uint8_t StartCharacterValue(pugi::xml_node options, pugi::xml_node configuration) {
    if (!HasStartCharacter(options, configuration)) {
        return 0;
    }
    return qel::ToByte(
        prop("[StartCharacterValue]", requireElement(configuration, "Sub-network"), options));
}

uint8_t EndCharacterValue(pugi::xml_node options, pugi::xml_node configuration) {
    if (!HasEndCharacter(options, configuration)) {
        return 0;
    }
    return qel::ToByte(
        prop("[EndCharacterValue]", requireElement(configuration, "Sub-network"), options));
}

int32_t TransactionLimit(pugi::xml_node options) {
    return optionDefault(options, "[TransactionLimit]", 50);
}

int32_t DataObjectsPerTransaction(pugi::xml_node options) {
    return optionDefault(options, "[DataObjectsPerTransaction]", 50);
}

bool UserCommandsAllowed(pugi::xml_node options) {
    return optionDefault(options, "[UserCommands]", 1) == 1;
}

int32_t DefaultFieldbus(pugi::xml_node optionsRoot) {
    return optionDefault(optionsRoot, "[DefaultFieldbus]", 0);
}

// Missing definitions, unknown codes and lookup errors all give XXXX, so callers need no error
// handling.
std::string StatusItemText(pugi::xml_node options, int16_t code) {
    try {
        const pugi::xml_node e = qel::FindByAttribute("Name", "[FBStatusItems]", options);
        if (!e) {
            return "XXXX";
        }
        return listLookup(e, code, false, "XXXX");
    } catch (const std::exception&) {
        return "XXXX";
    }
}

std::string ListText(const std::string& property, int32_t value, pugi::xml_node options,
                     const std::string& defaultText) {
    try {
        const pugi::xml_node e = qel::FindByAttribute("Name", property, options);
        if (!e) {
            return defaultText;
        }
        // Takes the last match where StatusItemText takes the first, which matters only when a
        // value is listed twice.
        return listLookup(e, value, true, defaultText);
    } catch (const std::exception&) {
        return defaultText;
    }
}

double InheritedValue(const std::string& property, pugi::xml_node element, pugi::xml_node options) {
    try {
        pugi::xml_node match;
        // The climb goes on after a match, so the outermost element that has the property wins:
        // with 5 on the element and 9 on its parent, the result is 9. It ends at the document
        // node, which is not an element.
        for (pugi::xml_node level = element; level && level.type() == pugi::node_element;
             level = level.parent()) {
            const pugi::xml_node here = qel::SelectNode(level, qel::ChildXPath("Name", property));
            if (here) {
                match = here;
            }
        }
        if (match) {
            // A property that is found but holds no number gives 0; the default from the options
            // is used only when no level has the property.
            return qel::TryParseDecimal(match.attribute("Value").value()).value_or(0);
        }
        const pugi::xml_node def = qel::FindByAttribute("Name", property, options);
        return def ? qel::ChildNumber("Default", def) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Types 0 and 1 are neither error handlers nor broadcasts.
bool IsErrorHandlerType(int32_t typeOfCommand) {
    return typeOfCommand > 1;
}

bool IsBroadcastType(int32_t typeOfCommand) {
    return typeOfCommand == -1;
}

} // namespace kiv
