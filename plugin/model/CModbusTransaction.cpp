/*
 * Holds a frame's entries in order and moves them to and from a command file through an
 * OCFileHandler. Save and LoadCustom must agree on field order and types, because the record
 * carries only a count and no field names.
 */
#include "plugin/model/CModbusTransaction.h"

#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "plugin/model/OCFileHandler.h"

namespace kiv {

namespace {
constexpr const char* kTransactionSource = "CModbusTransaction";
// Seven fields of at least four bytes each.
constexpr int64_t kMinEntryBytes = 28;

bool readBool(OCFileHandler& f) {
    return f.ReadLong() != 0;
}
} // namespace

const TransactionEntry& CModbusTransaction::at(int16_t index) const {
    if (index < 1 || index > Count()) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kTransactionSource,
                                   "Subscript out of range: entry " + std::to_string(index));
    }
    return entries_[static_cast<size_t>(index - 1)];
}

void CModbusTransaction::Add(const std::string& name, int32_t id, bool isStatic,
                             const std::string& link, double value, int16_t master, bool editMode) {
    // Count() and the indices are int16_t, so 32767 entries is the most that can be numbered;
    // LoadCustom applies the same limit.
    if (entries_.size() >= 32767) {
        throw qel::AutomationError(qel::rterr::Overflow, kTransactionSource,
                                   "Overflow: too many entries");
    }
    entries_.push_back(TransactionEntry{name, id, isStatic, link, master, value, editMode});
}

void CModbusTransaction::Save(OCFileHandler& f) const {
    f.AppendLong(Count());
    for (const auto& e : entries_) {
        f.AppendString(e.Name);
        f.AppendLong(e.ID);
        f.AppendString(e.Link);
        f.AppendLong(e.Master);
        // True is stored as -1, but readBool takes any value other than 0 as true.
        f.AppendLong(e.IsStatic ? -1 : 0);
        f.AppendString(qel::FormatDouble(e.Value));
        f.AppendLong(e.EditMode ? -1 : 0);
    }
}

void CModbusTransaction::LoadCustom(OCFileHandler& f) {
    const int32_t count = f.ReadLong();
    // The 32767 limit also keeps the reserve below small. Three entries, for example, need at
    // least 84 bytes left in the file.
    if (count < 0 || count > 32767 || count * kMinEntryBytes > f.remaining()) {
        throw qel::AutomationError(qel::rterr::InputPastEndOfFile, kTransactionSource,
                                   "The file " + f.path() + " is truncated or corrupt: " +
                                       std::to_string(count) + " frame entries announced");
    }
    // Filled apart and moved in at the end, so an error in any field leaves the old entries
    // untouched.
    std::vector<TransactionEntry> loaded;
    loaded.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        TransactionEntry e;
        e.Name = f.ReadString();
        e.ID = f.ReadLong();
        e.Link = f.ReadString();
        e.Master = qel::ToInt16(f.ReadLong());
        e.IsStatic = readBool(f);
        e.Value = qel::ParseDecimal(f.ReadString());
        e.EditMode = readBool(f);
        loaded.push_back(std::move(e));
    }
    entries_ = std::move(loaded);
}

} // namespace kiv
