#pragma once
// The cells of one frame grid of the command editor, without widgets: one column per frame object
// with its name, kind name and value text, and the conversions between such a grid and a
// transaction. The value texts are "ID" (the command ID), "User", "Depend" (the other frame's
// same-named object supplies the value), a link in square brackets, or a number ("0x" hex, else
// decimal). Also the rule by which the ID box and the value cells accept typed numbers.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/model/CModbusTransaction.h"

namespace kiv {

struct CommandGridColumn {
    std::string Name;
    std::string Kind;
    std::string Value;
    bool Editable = false; // the column's data word: its frame object may be edited
};

// Columns 1 to N of a grid are cols[0] to cols[N - 1].
struct CommandGrid {
    std::vector<CommandGridColumn> cols;
};

// Side 1 (query, "Out") is grid 0, side 2 (response, "In") grid 1; any other side grid 0.
int GridIndexOf(int32_t side);

// The value text the grid shows for entry `index` (1-based) of a transaction on `side`.
std::string ValueTextOf(const CModbusTransaction& t, int16_t index, int32_t side,
                        int32_t commandIdRef);
CommandGrid TransactionToGrid(const CModbusTransaction& t, int32_t side, int32_t commandIdRef);
// `other` is the grid of the other side (for the "Depend" pairs); "ID" cells take commandId.
std::shared_ptr<CModbusTransaction> GridToTransaction(const CommandGrid& grid, int32_t side,
                                                      const CommandGrid& other, double commandId);

// Whether the other grid's last column named `name` (any case) shows "Depend"; nullopt when the
// other grid has no such column.
std::optional<bool> OtherShowsDepend(const CommandGrid& other, const std::string& name);

// A typed number as the 32-bit value it stands for: hex after an "x" (either case), else decimal
// rounded half to even; negative numbers down to -2^31 as their two's complement. Nothing for a
// text that is no number, unreadable hex, or a number that does not fit 32 bits.
std::optional<uint32_t> ParseCommandNumber(std::string_view text);
// "0x" and the upper-case hex digits without leading zeros.
std::string CommandHexText(uint32_t value);
// The normalised form of a typed number, nothing when it is refused.
std::optional<std::string> NormalizeHexText(std::string_view text);
// The largest value a frame object of the kind carries on the wire: a byte, a word or a double
// word; nothing for kinds whose value is no number (data, checksum) and for no kind at all.
std::optional<uint32_t> LargestValueOfKind(int32_t kindId);

// What a value cell offers.
struct ValueChoiceContext {
    int column = 1;            // the cell's column, 1-based
    int32_t commandIdRef = -1; // 0-based frame position of the command ID, -1 none
    bool errorHandler = false;
    std::string kind;                                // the cell's kind text
    const std::vector<std::string>* links = nullptr; // this side's links, entry 0 unused
    int32_t messageScheme = 1;
    std::optional<bool> otherShowsDepend; // see OtherShowsDepend
};
std::vector<std::string> ValueChoices(const ValueChoiceContext& c);

} // namespace kiv
