#pragma once
// The custom mailbox fields of one fieldbus type: named values that mailbox messages carry in
// their data and that the user sets as properties of the fieldbus element. Stored as the
// custom-field table of the mailbox file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace kiv {

class OCFileHandler;

struct MbxCustomField {
    std::string Caption;
    int32_t NumOfBytes = 0; // width in message data: 1, 2 or 4
    int32_t iType = 0;      // type code, -20 and below (see the group roots)
    std::string ListItems;  // choice texts, separated by the character with code 1
    std::string ListData;   // choice values, separated the same way
    double Value = 0;       // default, 0 to 4294967295
    std::string Description;
    std::string Category;
    double Min = 0;
    double Max = 0;
    bool Visible = false;
    bool Needed = false; // transient: some preloaded message of the configuration uses the field

    bool operator==(const MbxCustomField&) const = default;
};

// Group roots of the type codes; a group holds its root and the 19 codes below it.
namespace mbxgroup {
constexpr int32_t Decimal = -20;   // value shown in decimal ("Numeric" property)
constexpr int32_t Hex = -40;       // value shown in hexadecimal ("Hex" property)
constexpr int32_t IPAddress = -60; // a.b.c.d held as a 32-bit number ("Text" property)
constexpr int32_t Choice = -80;    // choice list ("List" property)
constexpr int32_t Size = 20;
} // namespace mbxgroup

// The widths a field may have in message data. Any other count read from a file would make every
// received message walk or sum that many positions.
constexpr bool MbxFieldWidthValid(int32_t numOfBytes) {
    return numOfBytes == 1 || numOfBytes == 2 || numOfBytes == 4;
}

// The group root of a type code: the code divided by 20, truncated toward zero, times 20.
constexpr int32_t MbxTypeRoot(int32_t code) {
    return code / mbxgroup::Size * mbxgroup::Size;
}

// Fields are numbered 1 to Count(). Index 0, and any index outside the list, reads as an empty
// field (numbers 0, texts empty, booleans false).
class CmbxCustomFields {
public:
    CmbxCustomFields() = default;

    int32_t Count() const { return static_cast<int32_t>(fields_.size()); }
    // Grows the list with empty fields or drops fields from the end.
    void SetCount(int32_t count);

    // Reads a custom-field table at the file's current position. A table that does not fit
    // the file, a field block cut short, or a byte count other than 1, 2 or 4 throws
    // AutomationError (kErrMbxCorrupt for the table's own checks) and leaves the list as it was.
    void Load(OCFileHandler& file);
    // Writes the list as a custom-field table at the file's current position. A value, minimum
    // or maximum outside 0 to 4294967295 throws the overflow error (6); a byte count other than
    // 1, 2 or 4 (an empty field from SetCount) throws the invalid-property error (380). Nothing
    // is written then.
    void Save(OCFileHandler& file) const;

    // Appends a field. A code of -20 or below takes the first code of its group
    // (root, root - 1, ..., root - 19) that no field has; when the group is full the field is
    // refused (false, nothing added), so no two fields ever share a code through Add. Codes
    // above -20 are kept as given. A byte count other than 1, 2 or 4 is refused the same way.
    bool Add(const std::string& Caption, int32_t NumOfBytes, int32_t iType,
             const std::string& ListItems, const std::string& ListData, double Value,
             const std::string& Description, const std::string& Category, double Min, double Max,
             bool Visible);
    bool Add(MbxCustomField field);

    // Removes the first field with that caption (case-sensitive); nothing when there is none.
    void Remove(const std::string& Caption);
    // Removes field Index (1 to Count); nothing for another index.
    void RemoveAt(int32_t Index);
    // Puts new data into field Index (1 to Count) at its place. A field that stays in its group
    // keeps its code, so messages and properties that refer to it still do; one whose code
    // names another group takes that group's first free code. False, and nothing changed, for
    // another index, a byte count other than 1, 2 or 4, or a full group.
    bool Replace(int32_t Index, MbxCustomField field);
    void Clear() { fields_.clear(); }

    int32_t Index(const std::string& Caption) const; // 0 for none
    int32_t IndexFromType(int32_t Code) const;       // 0 for none

    const MbxCustomField& Field(int32_t Index) const;
    std::string Caption(int32_t Index) const { return Field(Index).Caption; }
    int32_t NumOfBytes(int32_t Index) const { return Field(Index).NumOfBytes; }
    int32_t iType(int32_t Index) const { return Field(Index).iType; }
    int32_t iTypeRoot(int32_t Index) const { return MbxTypeRoot(Field(Index).iType); }
    double Value(int32_t Index) const { return Field(Index).Value; }
    std::string ListItems(int32_t Index) const { return Field(Index).ListItems; }
    std::string ListData(int32_t Index) const { return Field(Index).ListData; }
    std::string Description(int32_t Index) const { return Field(Index).Description; }
    std::string Category(int32_t Index) const { return Field(Index).Category; }
    double Min(int32_t Index) const { return Field(Index).Min; }
    double Max(int32_t Index) const { return Field(Index).Max; }
    bool Visible(int32_t Index) const { return Field(Index).Visible; }
    bool Needed(int32_t Index) const { return Field(Index).Needed; }
    void SetNeeded(int32_t Index, bool needed);

    // Current value of the field with that code in a configuration: the fieldbus element's
    // property named XMLIdentifier (or the options default, or 0); for an IP-address field the
    // dotted text turned into a number. 0 when no field has the code.
    double bytes(int32_t Code, pugi::xml_node Config, pugi::xml_node Options) const;

    // Property name of a field in the configuration: "[MailboxCustomMessages%%-20%%]".
    std::string XMLIdentifier(int32_t Index) const;
    static std::string XMLSearchString() { return "MailboxCustomMessages"; }
    // The field whose code stands between the first "%%" and the next one; 0 for none.
    int32_t IndexFromXMLIdentifier(const std::string& Text) const;

    bool operator==(const CmbxCustomFields&) const = default;

private:
    // The code a field of this code's group gets: the first code from the root down that no
    // field but `except` has; codes above the groups as given; nullopt for a full group.
    std::optional<int32_t> codeFor(int32_t code, int32_t except) const;

    std::vector<MbxCustomField> fields_; // field i at fields_[i - 1]
};

} // namespace kiv
