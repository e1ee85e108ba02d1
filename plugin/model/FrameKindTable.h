#pragma once
// What the loaded protocol file says about each frame-object kind (which kinds exist, how many of
// each one transaction may hold) and the menu table used when menus are enabled. One table per
// plug-in object, indexed by kind number 3 to 48.
#include <array>
#include <cstdint>

#include <pugixml.hpp>

#include "plugin/model/FrameObjIDs.h"

namespace kiv {

class COptReader;

// The kinds in the order their sections are read from the protocol file and their folders written.
inline constexpr std::array<int32_t, 10> kKindSectionOrder = {kind::Data,
                                                              kind::Checksum,
                                                              kind::Byte,
                                                              kind::Word,
                                                              kind::DWord,
                                                              kind::ByteInterval,
                                                              kind::WordInterval,
                                                              kind::DWordInterval,
                                                              kind::RuntimeModifyable,
                                                              kind::VariableDataObject};

struct KindMenuEntry {
    int32_t transactionMenuText = 0; // text number of the menu adding such an object
    int32_t kindMenuText = 0;        // text number of the menu inserting one in the kind folders
    bool addAllowed = false;
    int32_t count = 0;
};

class FrameKindTable {
public:
    void ClearKindsPresent();
    // Subscript error (9) for a kind number outside 3 to 48.
    void SetKindPresent(int32_t id, bool flag);
    bool KindPresent(int32_t id) const; // false for any number outside 3 to 48
    // Presence and MaxCount of every kind section the reader finds.
    void ReadKindLimits(COptReader& reader);
    int32_t StoredLimit(int32_t id) const;
    // How many objects of the kind one transaction may hold.
    int32_t KindInstanceLimit(int32_t id, pugi::xml_node options) const;
    // Every count to 0 and every add allowed.
    void ResetKindTable();
    KindMenuEntry& menu(int32_t id);
    const KindMenuEntry& menu(int32_t id) const;

private:
    static constexpr size_t kSlots = kind::Last - kind::First + 1;
    static size_t slot(int32_t id);
    std::array<bool, kSlots> present_{};
    std::array<int32_t, kSlots> limits_{};
    std::array<KindMenuEntry, kSlots> menus_{};
};

} // namespace kiv
