#pragma once
// The preloaded mailbox messages shipped with the product, as code, so the shipped file can be
// produced again and checked against its source.
#include <cstdint>

namespace kiv {

class CmbxHandler;

// The fieldbus type whose mailbox file is shipped.
extern const int32_t kShippedMailboxType;

// Adds the shipped custom fields and messages to a set loaded in edit mode.
void FillShippedMailbox(CmbxHandler& set);

} // namespace kiv
