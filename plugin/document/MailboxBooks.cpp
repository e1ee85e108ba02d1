/*
 * Copies the two message counters and the mailbox records out of the plug-in state and writes them
 * back on request; records are numbered from 1, array places from 0.
 */
#include "plugin/document/MailboxBooks.h"

#include "plugin/document/PluginState.h"

namespace kiv {

MailboxBooks::MailboxBooks(const PluginState& state)
    : count_(state.MailboxCount), preloaded_(state.PreloadedCount) {
    for (int i = 1; i <= kMbxMaxMessages; ++i) {
        records_[static_cast<size_t>(i - 1)] = state.MailboxRecord(i);
    }
}

void MailboxBooks::PutBack(PluginState& state) const {
    state.MailboxCount = count_;
    state.PreloadedCount = preloaded_;
    for (int i = 1; i <= kMbxMaxMessages; ++i) {
        state.MailboxRecord(i) = records_[static_cast<size_t>(i - 1)];
    }
}

} // namespace kiv
