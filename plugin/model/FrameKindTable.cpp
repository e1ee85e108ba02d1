/*
 * Keeps one slot per kind number, and so ties together which kinds the protocol file defines,
 * their instance limits and their menu data. ReadKindLimits has to run before the presence and
 * limit queries mean anything, since it is what fills them from the reader.
 */
#include "plugin/model/FrameKindTable.h"

#include "platform/AutomationError.h"
#include "plugin/model/COptReader.h"
#include "plugin/model/GatewayMemory.h"

namespace kiv {

// Kind 3 maps to slot 0 and kind 48 to slot 45. Numbers in between that name no kind, such as 5,
// pass the check and have an unused slot.
size_t FrameKindTable::slot(int32_t id) {
    if (id < kind::First || id > kind::Last) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, "FrameObjIDs",
                                   "Subscript out of range: kind " + std::to_string(id));
    }
    return static_cast<size_t>(id - kind::First);
}

void FrameKindTable::ClearKindsPresent() {
    present_.fill(false);
}

void FrameKindTable::SetKindPresent(int32_t id, bool flag) {
    present_[slot(id)] = flag;
}

bool FrameKindTable::KindPresent(int32_t id) const {
    if (id < kind::First || id > kind::Last) {
        return false;
    }
    return present_[slot(id)];
}

void FrameKindTable::ReadKindLimits(COptReader& reader) {
    ClearKindsPresent();
    for (const int32_t id : kKindSectionOrder) {
        if (reader.FindSection(FindKind(id)->optSection)) {
            SetKindPresent(id, true);
            limits_[slot(id)] = reader.MaxInstances;
        }
    }
}

int32_t FrameKindTable::StoredLimit(int32_t id) const {
    return limits_[slot(id)];
}

// A stored limit of 0 means the protocol file set none, so a default chosen by kind applies.
int32_t FrameKindTable::KindInstanceLimit(int32_t id, pugi::xml_node options) const {
    const int32_t stored = StoredLimit(id);
    if (stored != 0) {
        return stored;
    }
    switch (id) {
    case kind::Checksum:
    case kind::VariableDataObject:
        return 1;
    case kind::Data:
        return DataObjectsPerTransaction(options);
    default:
        return TransactionLimit(options);
    }
}

// The menu text numbers stay as they are.
void FrameKindTable::ResetKindTable() {
    for (auto& m : menus_) {
        m.count = 0;
        m.addAllowed = true;
    }
}

KindMenuEntry& FrameKindTable::menu(int32_t id) {
    return menus_[slot(id)];
}

const KindMenuEntry& FrameKindTable::menu(int32_t id) const {
    return menus_[slot(id)];
}

} // namespace kiv
