#pragma once
// What the image encoder and decoder read from the options document once per run: the stored
// definitions of transactions and frame-object kinds with their offsets and the size of each
// kind's object, and the rule that decides where a decoded transaction is placed (broadcaster,
// error handler or node), which the encoder follows to number the node name slots.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "plugin/document/MailboxRecords.h"

namespace kiv {

class PluginState;

// The image's words through ImageAccess, in the form the mailbox code takes them.
class LinkImageWords : public ImageWords {
public:
    explicit LinkImageWords(PluginState& state) : state_(state) {}
    uint16_t GetImageWord(int32_t offset) override;
    void SetImageWord(int32_t offset, uint16_t value) override;

private:
    PluginState& state_;
};

// A definition whose value the image holds (offset other than -1), in the folder's order.
struct StoredDefinition {
    pugi::xml_node node;
    std::string name;
    int32_t offset = 0;
    // Values inside [min, max] pass CheckValueRange unchanged; without a range every value does.
    bool ranged = false;
    double min = 0;
    double max = 0;

    bool Passes(double value) const { return !ranged || (value >= min && value <= max); }
};

struct KindLayout {
    int32_t id = 0;
    bool fourBytes = false; // "DWord" and "DWordInterval": values in two words
    std::vector<StoredDefinition> definitions;
    int32_t size = 2; // bytes of one object
};

class ImageLayout {
public:
    explicit ImageLayout(pugi::xml_node options);

    pugi::xml_node Options() const { return options_; }
    const std::vector<StoredDefinition>& TransactionDefinitions() const { return transaction_; }
    // Offset of the frame-object count in a block (0 when the protocol stores none).
    int32_t CountOffset() const { return countOffset_; }
    // The layout of a kind, or null when the options have no folder for it.
    const KindLayout* Kind(const std::string& kindName) const;
    // The stored definitions of a device folder of the options (none without the folder).
    static std::vector<StoredDefinition> StoredDefinitions(pugi::xml_node folder);

private:
    pugi::xml_node options_;
    std::vector<StoredDefinition> transaction_;
    int32_t countOffset_ = 0;
    mutable std::map<std::string, KindLayout, std::less<>> kinds_;
    mutable std::map<std::string, bool, std::less<>> missing_;
};

// Where the decoder puts a transaction.
enum class Placement { Broadcaster, ErrorHandler, Node };

// The placement of a transaction whose values are those of the element (a missing property: the
// definition's default), except "[SlaveAddress]" when slaveAddress is not negative.
Placement PlacementOf(PluginState& state, pugi::xml_node transaction, pugi::xml_node options,
                      double slaveAddress = -1);

// The value of the first element named `name` below the element, else the definition's Default.
// A value that is no number raises AutomationError 13 naming element and property.
double StoredValue(pugi::xml_node element, const StoredDefinition& definition,
                   pugi::xml_node options);

} // namespace kiv
