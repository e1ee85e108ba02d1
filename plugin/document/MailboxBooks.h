#pragma once
// The plug-in's mailbox bookkeeping as it stands at one moment: the number of messages in use,
// the number of preloaded ones and the 14 records. Kept so that work that replaces them for a
// while (a configuration put back whole, a forecast that reads messages back) can give them back.
#include <array>
#include <cstdint>

#include "plugin/editors/MbxMessageRecord.h"

namespace kiv {

class PluginState;

class MailboxBooks {
public:
    explicit MailboxBooks(const PluginState& state);
    // Makes the state's bookkeeping what it was when this was taken.
    void PutBack(PluginState& state) const;

private:
    int16_t count_;
    int16_t preloaded_;
    std::array<MbxMessageRecord, kMbxMaxMessages> records_;
};

// Puts the state's mailbox bookkeeping back when it goes out of scope, however the scope ends.
class MailboxBooksKept {
public:
    explicit MailboxBooksKept(PluginState& state) : state_(state), books_(state) {}
    ~MailboxBooksKept() { books_.PutBack(state_); }
    MailboxBooksKept(const MailboxBooksKept&) = delete;
    MailboxBooksKept& operator=(const MailboxBooksKept&) = delete;

private:
    PluginState& state_;
    MailboxBooks books_;
};

} // namespace kiv
