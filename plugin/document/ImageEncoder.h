#pragma once
// The layout of a configuration in the gateway's image and its encoder: device property words,
// node and configuration names, the transaction area (count, pointer table, transaction blocks
// with their frame objects) ending at 0x3000 at the latest, and the mailbox records after it.
// The encoder writes through ImageAccess; bytes it does not write keep what the image held.
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class PluginState;

// Image positions of the layout.
namespace imagemap {
constexpr int32_t DownloadPassword = 848; // 6 bytes, then the upload password's 6 and a zero
constexpr int32_t PasswordBytes = 6;
constexpr int32_t PasswordAreaEnd = 861; // first byte after the passwords' area
constexpr int32_t ConfigName = 1024;
constexpr int32_t NodeNames = 1044; // slot k at NodeNames + 20 * k
constexpr int32_t TransactionCount = 4096;
constexpr int32_t PointerTable = 4098;
constexpr int32_t AreaEnd = 0x3000; // the transaction area ends here at the latest
constexpr int32_t Mailboxes = 0x3000;
} // namespace imagemap

// The first byte after the last transaction block that EncodeConfigImage would write for the
// sub-network (4098 for none; sizes come from the options alone); writes nothing, never raises.
int32_t ComputeImageEnd(pugi::xml_node subNetwork, pugi::xml_node options);

// How many transactions EncodeConfigImage would write for the configuration (the count word at
// 4096): those below the sub-network's Broadcaster, Error Handler and nodes. 0 without a
// "Sub-network" element; reads no value, never raises.
int32_t WrittenTransactionCount(pugi::xml_node config);

// True when the configuration's transaction area would end past 0x3000; then the information box
// (language text 1275, title 1079) has been shown. False without a "Sub-network" element.
bool CheckImageSize(PluginState& state, pugi::xml_node options, pugi::xml_node config);

// One transaction as it goes into the image, in pointer-table order.
struct PlannedTransaction {
    pugi::xml_node element;
    double slaveAddress = -1; // the node's, for node transactions
};

// What EncodeConfigImage writes of the sub-network's elements: the transactions in pointer-table
// order and, for each name slot in turn, the node whose name it holds.
struct ImagePlan {
    std::vector<PlannedTransaction> transactions;
    std::vector<pugi::xml_node> nameSlots;
};

// The plan EncodeConfigImage follows for the sub-network; writes nothing. Raises the errors of the
// value look-ups (AutomationError 13).
ImagePlan PlanImage(PluginState& state, pugi::xml_node subNetwork, pugi::xml_node options);

// Writes the whole configuration into the image. forDownload: the passwords go to 848-859;
// otherwise 848-860 are written zero, so no password stays in a file.
// Errors:
// - AutomationError 0x80040201, source "EncodeConfigImage", language text 1275: the transaction
//   area would end past 0x3000; raised before a word is written;
// - AutomationError 9: a layout offset of the options that reaches outside the image; that word
//   is not written, what was written before stays;
// - AutomationError 6: a value outside 0 to 65535 (0 to 4294967295 for the 4-byte kinds), or a
//   negative mailbox value; what was written so far stays written;
// - AutomationError 13: a property value that is no number;
// - the mailbox encoder's errors.
void EncodeConfigImage(PluginState& state, pugi::xml_node config, pugi::xml_node options,
                       bool forDownload);

} // namespace kiv
