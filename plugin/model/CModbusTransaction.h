#pragma once
// The frame-object entries of one sub-network frame (a query or a response), in frame order.
#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

class OCFileHandler;

struct TransactionEntry {
    std::string Name;
    int32_t ID = 0;        // frame-object kind
    bool IsStatic = false; // the command fixes the value
    std::string Link;
    int16_t Master = 0; // 0 none, 1 the Out transaction, 2 the In transaction
    double Value = 0;   // -1 in a frame newly made from the layout
    bool EditMode = false;

    bool operator==(const TransactionEntry&) const = default;
};

class CModbusTransaction {
public:
    int16_t Count() const { return static_cast<int16_t>(entries_.size()); }

    // Entries are numbered 1 to Count; another index raises the subscript error (9).
    const std::string& Name(int16_t index) const { return at(index).Name; }
    void Add(const std::string& name, int32_t id, bool isStatic, const std::string& link,
             double value, int16_t master, bool editMode);
    int32_t ID(int16_t index) const { return at(index).ID; }
    bool IsStatic(int16_t index) const { return at(index).IsStatic; }
    int16_t Master(int16_t index) const { return at(index).Master; }
    bool EditMode(int16_t index) const { return at(index).EditMode; }
    const std::string& Link(int16_t index) const { return at(index).Link; }
    double Value(int16_t index) const { return at(index).Value; }

    // Writes the transaction at the handler's position.
    void Save(OCFileHandler& file) const;
    // Replaces all entries by the transaction at the handler's position; on a corrupt record an
    // error is raised and the entries stay as they were.
    void LoadCustom(OCFileHandler& file);

    const std::vector<TransactionEntry>& entries() const { return entries_; }
    bool operator==(const CModbusTransaction&) const = default;

private:
    const TransactionEntry& at(int16_t index) const;
    std::vector<TransactionEntry> entries_;
};

} // namespace kiv
