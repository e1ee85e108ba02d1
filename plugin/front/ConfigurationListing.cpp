/*
 * Builds the listing as one string: the area sizes first, then the broadcasters, then the nodes. A
 * single OccupancyMap, laid out from the used sizes, goes through each ListDataObjects call, so a
 * data object is compared with those listed before it in other transactions, broadcasters and
 * nodes too. The order of the loops therefore decides which of two overlapping objects gets the
 * mark: the later one.
 */
#include "plugin/front/ConfigurationListing.h"

#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "plugin/document/ConfigurationDocument.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kiv {
namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr int32_t kTextInputArea = 1064;
constexpr int32_t kTextOutputArea = 1065;
constexpr int32_t kTextGeneralArea = 1066;
constexpr int32_t kTextAddress = 1119;
constexpr int32_t kTextLength = 1120;
constexpr int32_t kTextOverlap = 1121;
// The map holds at least the positions of the input and output areas; a configuration that
// uses more bytes gets a map that covers all of them.
constexpr int32_t kMinimumMapSize = 1024;

std::string H4(double value) {
    return qel::FormatHex(4, value);
}

// A negative count gives an empty string; cast to size_t unclamped, it would ask for an enormous
// one.
std::string TabIndent(int count) {
    return std::string(static_cast<size_t>(std::max(count, 0)), '\t');
}

std::string separator() {
    return "\t" + std::string(56, '_') + kLineEnd + kLineEnd;
}

// Which bytes earlier data objects of the listing cover, with the three used areas laid one
// after the other.
class OccupancyMap {
public:
    // The used sizes are cumulative: with 100 input bytes and 60 output bytes, inUse is 100 and
    // inOutUse 160. They serve directly as the map positions where the output and general areas
    // begin.
    explicit OccupancyMap(const UsedAreas& used)
        : in_(used.inUse), inOut_(used.inOutUse),
          taken_(static_cast<size_t>(std::max<int32_t>(kMinimumMapSize, used.allUse)), 0) {}

    // Marks the object's bytes; true when one of them was marked before. Positions outside the
    // map are passed over.
    bool Cover(int32_t address, int32_t length) {
        // Turns a gateway address into a map position. With in_ 100 and inOut_ 160, address 20
        // stays 20, address 514 becomes 102 and address 1030 becomes 166.
        const int32_t start = address < 512    ? address
                              : address < 1024 ? in_ + address - 512
                                               : inOut_ + address - 1024;
        bool overlaps = false;
        // A length of zero or less marks nothing and reports no overlap.
        for (int32_t p = start; p < start + length; ++p) {
            if (p < 0 || p >= static_cast<int32_t>(taken_.size())) {
                continue;
            }
            // The byte is tested before it is marked; the other way round every object would
            // overlap itself.
            overlaps = overlaps || taken_[static_cast<size_t>(p)] != 0;
            taken_[static_cast<size_t>(p)] = 1;
        }
        return overlaps;
    }

private:
    int32_t in_;
    int32_t inOut_;
    std::vector<uint8_t> taken_;
};

void ListDataObjects(const PluginState& state, std::string& text, int indent,
                     pugi::xml_node transaction, pugi::xml_node options, OccupancyMap& map) {
    if (IsTriggered(transaction, options)) {
        text += TabIndent(indent) + "[TriggerAddress]" +
                H4(LookupPropertyValue(transaction, "[TriggerAddress]", options));
    }
    text += TabIndent(indent) + ShownName(transaction) + kLineEnd;
    // The search goes to any depth below the transaction, so nested data objects are listed at the
    // same indentation as direct ones.
    for (const pugi::xpath_node& found :
         transaction.select_nodes(".//*[@Type='Data' or @Type='VariableDataObject']")) {
        const pugi::xml_node object = found.node();
        const int16_t address = qel::ToInt16(LookupPropertyValue(object, "[Address]", options));
        const int16_t length = qel::ToInt16(LookupPropertyValue(object, "[Length]", options));
        // Called for every object and not just for its answer: the bytes it marks are what later
        // objects are compared with.
        const bool overlaps = map.Cover(address, length);
        text += TabIndent(indent + 1) + state.Text(kTextAddress) + " " + H4(address) + " " +
                state.Text(kTextLength) + " " + H4(length) + kLineEnd;
        if (overlaps) {
            text += TabIndent(indent + 1) + state.Text(kTextOverlap) + kLineEnd;
        }
    }
}

} // namespace

std::string ConfigurationListing(const PluginState& state, pugi::xml_node config,
                                 pugi::xml_node options) {
    const UsedAreas used = UsedAreaSizes(options, config);
    OccupancyMap map(used);
    const std::string length = state.Text(kTextLength);

    std::string text = std::string(kLineEnd) + kLineEnd + kLineEnd;
    text += "\t" + state.CurrentPath + kLineEnd;
    text += separator();
    text += "\t" + state.Text(kTextInputArea) + ": \t" + H4(2) + "\t" + length + " " +
            H4(used.inUse) + kLineEnd;
    // The second and third lengths are differences of cumulative sizes: inUse 100, inOutUse 160
    // and allUse 170 print as 0x0064, 0x003C and 0x000A.
    text += "\t" + state.Text(kTextOutputArea) + " : \t" + H4(514) + "\t" + length + " " +
            H4(used.inOutUse - used.inUse) + kLineEnd;
    text += "\t" + state.Text(kTextGeneralArea) + " : \t" + H4(1024) + "\t" + length + " " +
            H4(used.allUse - used.inOutUse) + kLineEnd;
    text += kLineEnd;
    text += separator();

    constexpr int kBlockIndent = 3;
    for (pugi::xml_node broadcaster : DescendantsOfType(config, doctype::Broadcaster)) {
        text += "\t" + std::string(broadcaster.attribute("Name").as_string()) + kLineEnd;
        for (pugi::xml_node transaction : ChildrenOfType(broadcaster, doctype::Transaction)) {
            ListDataObjects(state, text, kBlockIndent, transaction, options, map);
        }
        text += separator();
    }
    for (pugi::xml_node node : DescendantsOfType(config, doctype::Node)) {
        text += "\t" + std::string(node.attribute("Name").as_string()) + kLineEnd;
        for (pugi::xml_node folder : ChildrenOfType(node, doctype::Transactions)) {
            text += "\t\t" + ShownName(folder) + kLineEnd;
            for (pugi::xml_node transaction : ChildrenOfType(folder, doctype::Transaction)) {
                ListDataObjects(state, text, kBlockIndent, transaction, options, map);
            }
        }
        // Transactions directly under the node come after all those in its folders, even where the
        // document has them earlier, so in an overlap between the two it is the direct one that
        // gets the mark.
        for (pugi::xml_node transaction : ChildrenOfType(node, doctype::Transaction)) {
            ListDataObjects(state, text, kBlockIndent, transaction, options, map);
        }
        text += separator();
    }
    return text;
}

} // namespace kiv
