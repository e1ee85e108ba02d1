/*
 * Turns a transaction into columns of cell texts and back, and decides which typed numbers and
 * which choices a value cell takes. On the way back GridToTransaction needs the grid of the other
 * side as well, because an object whose partner shows "Depend" must be stored with its own side as
 * master. Typed text goes through ParseCommandNumber, whose 32-bit result NormalizeHexText turns
 * into the one form the cells show.
 */
#include "plugin/editors/commands/CommandGrid.h"

#include <cmath>

#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "plugin/model/ByteRange.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

bool isLinkText(const std::string& text) {
    return text.find('[') != std::string::npos && text.find(']') != std::string::npos;
}

// A stored value as a cell text that reads back as the same number: whole numbers in hex,
// anything else (a fraction kept from an older file) in decimal, never a lossy hex text.
std::string numberText(double value) {
    const std::string hex = qel::DoubleToHex(value);
    if (!hex.empty() && std::floor(value) == value)
        return "0x" + hex;
    return qel::FormatDouble(value);
}

// A fixed number of a value cell; -1 when the text is no number.
double cellNumber(const std::string& text) {
    try {
        return qel::ParseNumber(text);
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace

int GridIndexOf(int32_t side) {
    return side == 2 ? 1 : 0;
}

std::string ValueTextOf(const CModbusTransaction& t, int16_t index, int32_t side,
                        int32_t commandIdRef) {
    // The reference is 0-based and index 1-based. A reference of -1 gives 0, which no entry has,
    // so no cell is then forced to "ID".
    if (index == commandIdRef + 1)
        return "ID";
    if (!t.Link(index).empty())
        return t.Link(index);
    const int16_t master = t.Master(index);
    // Only a master on the other side leads to "Depend": on side 1, masters 0 and 1 show the
    // object's own value and master 2 does not.
    if (master == side || master <= 0)
        return t.Value(index) > -1 ? numberText(t.Value(index)) : "User";
    return "Depend";
}

CommandGrid TransactionToGrid(const CModbusTransaction& t, int32_t side, int32_t commandIdRef) {
    CommandGrid g;
    for (int16_t i = 1; i <= t.Count(); ++i) {
        g.cols.push_back({t.Name(i), KindName(t.ID(i) & 255), ValueTextOf(t, i, side, commandIdRef),
                          t.EditMode(i)});
    }
    return g;
}

std::optional<bool> OtherShowsDepend(const CommandGrid& other, const std::string& name) {
    std::optional<bool> shows;
    for (const auto& c : other.cols) {
        if (equalsNoCase(c.Name, name))
            shows = equalsNoCase(c.Value, "Depend");
    }
    return shows;
}

std::shared_ptr<CModbusTransaction> GridToTransaction(const CommandGrid& grid, int32_t side,
                                                      const CommandGrid& other, double commandId) {
    auto t = std::make_shared<CModbusTransaction>();
    const int16_t ownSide = GridIndexOf(side) == 1 ? 2 : 1;
    for (const auto& c : grid.cols) {
        bool isStatic = true;
        int16_t master = 0;
        double value = -1;
        std::string link;
        if (equalsNoCase(c.Value, "Depend")) {
            master = ownSide == 1 ? 2 : 1;
        } else if (equalsNoCase(c.Value, "User")) {
            isStatic = false;
        } else if (equalsNoCase(c.Value, "ID")) {
            value = commandId;
        } else if (isLinkText(c.Value)) {
            link = c.Value;
        } else {
            value = cellNumber(c.Value);
        }
        // Comes after the cell's own text so that it overrides the master chosen there. Both
        // halves of a pair then name the same side: if the response shows "Depend", query and
        // response objects both get master 1.
        if (OtherShowsDepend(other, c.Name).value_or(false))
            master = ownSide;
        t->Add(c.Name, KindID(c.Kind), isStatic, link, value, master, c.Editable);
    }
    return t;
}

std::optional<uint32_t> ParseCommandNumber(std::string_view text) {
    double v = 0;
    if (text.find_first_of("xX") != std::string_view::npos) {
        v = qel::ParseNumber(text); // hex: never raises
        if (v < 0)                  // unreadable digits
            return std::nullopt;
    } else {
        const auto d = qel::TryParseDecimal(text);
        if (!d || !std::isfinite(*d))
            return std::nullopt;
        v = std::nearbyint(*d); // the default rounding mode rounds halves to even
    }
    // The range joins the signed and the unsigned 32-bit numbers, so -1 and 4294967295 are both
    // accepted and give the same value.
    if (v < -2147483648.0 || v > 4294967295.0)
        return std::nullopt;
    // Converting a negative double straight to an unsigned type is undefined, hence the step
    // through int32_t: -2 becomes 0xFFFFFFFE.
    if (v < 0)
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    return static_cast<uint32_t>(v);
}

std::string CommandHexText(uint32_t value) {
    return "0x" + qel::DoubleToHex(value);
}

std::optional<std::string> NormalizeHexText(std::string_view text) {
    const auto v = ParseCommandNumber(text);
    if (!v)
        return std::nullopt;
    return CommandHexText(*v);
}

std::optional<uint32_t> LargestValueOfKind(int32_t kindId) {
    switch (BaseKind(kindId)) {
    case kind::Byte:
        return LargestValueOfBytes(1);
    case kind::Word:
        return LargestValueOfBytes(2);
    case kind::DWord:
        return LargestValueOfBytes(4);
    default:
        return std::nullopt;
    }
}

std::vector<std::string> ValueChoices(const ValueChoiceContext& c) {
    // The column that carries the command ID has no other choice, except in an error handler,
    // where "ID" is offered as one entry among several.
    if (c.column == c.commandIdRef + 1 && !c.errorHandler)
        return {"ID"};
    std::vector<std::string> out{"User"};
    if (IsPlainKindName(c.kind)) {
        if (c.errorHandler)
            out.push_back("ID");
        if (c.links != nullptr) {
            for (size_t i = 1; i < c.links->size(); ++i)
                out.push_back((*c.links)[i]);
        }
    }
    // Not offered when the partner already shows "Depend": if both deferred to each other, neither
    // would supply the value.
    if (c.messageScheme != 3 && !c.otherShowsDepend.value_or(false))
        out.push_back("Depend");
    return out;
}

} // namespace kiv
