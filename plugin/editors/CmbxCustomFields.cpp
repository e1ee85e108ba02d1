/*
 * Keeps an ordered list of custom message fields, gives each new one a type code within its group,
 * and reads and writes the list in the message file. Callers address fields by an index that
 * starts at 1, with 0 for "not found", or by code; the code is also what ties a field to its
 * property in the configuration, through the identifier built from it. Changes that cannot be made
 * return false and leave the list as it was, and a load that fails does the same but throws.
 */
#include "plugin/editors/CmbxCustomFields.h"

#include <algorithm>
#include <charconv>

#include "common/HexDouble.h"
#include "common/XMLFunctions.h"
#include "platform/AutomationError.h"
#include "plugin/editors/MbxFileFormat.h"
#include "plugin/model/FrameObjIDs.h"
#include "plugin/model/OCFileHandler.h"

namespace kiv {

namespace {

constexpr const char* kFieldsSource = "CmbxCustomFields";

// Bytes of the smallest field block: four empty texts (4 bytes each) and eleven Longs.
constexpr int64_t kMinFieldBlockBytes = 4 * 4 + 11 * 4;

// One shared object that lives until the program ends, so a reference to it stays valid.
const MbxCustomField& emptyField() {
    static const MbxCustomField kEmpty;
    return kEmpty;
}

} // namespace

void CmbxCustomFields::SetCount(int32_t count) {
    // A negative count empties the list; cast without the max, it would turn into a huge size.
    // Shrinking drops fields from the end, growing adds default ones.
    fields_.resize(static_cast<size_t>(std::max(count, 0)));
}

// Any index outside 1 to Count() gives the empty field. The reference points into the vector, so
// it must not be kept across a call that adds, removes or loads fields.
const MbxCustomField& CmbxCustomFields::Field(int32_t Index) const {
    if (Index < 1 || Index > Count())
        return emptyField();
    return fields_[static_cast<size_t>(Index - 1)];
}

void CmbxCustomFields::SetNeeded(int32_t Index, bool needed) {
    if (Index >= 1 && Index <= Count())
        fields_[static_cast<size_t>(Index - 1)].Needed = needed;
}

// Only gathers the values; the width check and the choice of the code happen in the other Add,
// whose result is passed on.
bool CmbxCustomFields::Add(const std::string& Caption, int32_t NumOfBytes, int32_t iType,
                           const std::string& ListItems, const std::string& ListData, double Value,
                           const std::string& Description, const std::string& Category, double Min,
                           double Max, bool Visible) {
    MbxCustomField field;
    field.Caption = Caption;
    field.NumOfBytes = NumOfBytes;
    field.iType = iType;
    field.ListItems = ListItems;
    field.ListData = ListData;
    field.Value = Value;
    field.Description = Description;
    field.Category = Category;
    field.Min = Min;
    field.Max = Max;
    field.Visible = Visible;
    return Add(std::move(field));
}

// Looks for a free code in the group of the given one: it starts at the root and counts down
// through mbxgroup::Size codes. With root and root - 1 taken, the answer is root - 2, whichever
// code of the group was asked for. The field at index except does not count as taken.
std::optional<int32_t> CmbxCustomFields::codeFor(int32_t code, int32_t except) const {
    // Codes from -10 to -19 have the root 0, which is a data byte value and no group: they are
    // kept as given, like the codes above them.
    const int32_t root = MbxTypeRoot(code);
    if (root > mbxgroup::Decimal)
        return code;
    for (int32_t candidate = root; candidate > root - mbxgroup::Size; --candidate) {
        bool taken = false;
        for (int32_t i = 1; i <= Count() && !taken; ++i)
            taken = i != except && fields_[static_cast<size_t>(i - 1)].iType == candidate;
        if (!taken)
            return candidate;
    }
    // A full group would otherwise hand out a code that another field already has: two
    // properties of one name, and messages that cannot tell the fields apart.
    return std::nullopt;
}

bool CmbxCustomFields::Add(MbxCustomField field) {
    if (!MbxFieldWidthValid(field.NumOfBytes))
        return false;
    // Indexes start at 1, so 0 excludes no field.
    const auto code = codeFor(field.iType, 0);
    if (!code)
        return false;
    field.iType = *code;
    // A new field starts as not needed, even if the one passed in says otherwise.
    field.Needed = false;
    fields_.push_back(std::move(field));
    return true;
}

bool CmbxCustomFields::Replace(int32_t Index, MbxCustomField field) {
    if (Index < 1 || Index > Count() || !MbxFieldWidthValid(field.NumOfBytes))
        return false;
    // The reference stays valid to the end, as nothing below changes the size of the list.
    MbxCustomField& old = fields_[static_cast<size_t>(Index - 1)];
    // Within the same group the field keeps its code, so identifiers already written with that
    // code still lead to it. In another group it gets a new one, with its own place not counted as
    // taken.
    if (MbxTypeRoot(field.iType) == MbxTypeRoot(old.iType) &&
        MbxTypeRoot(old.iType) <= mbxgroup::Decimal) {
        field.iType = old.iType;
    } else {
        const auto code = codeFor(field.iType, Index);
        if (!code)
            return false;
        field.iType = *code;
    }
    // Has to come before the move, which overwrites the old field and its flag.
    field.Needed = old.Needed;
    old = std::move(field);
    return true;
}

// The fields behind the removed one move down by one index but keep their codes, so identifiers
// stay valid where stored indexes do not.
void CmbxCustomFields::RemoveAt(int32_t Index) {
    if (Index >= 1 && Index <= Count())
        fields_.erase(fields_.begin() + (Index - 1));
}

void CmbxCustomFields::Remove(const std::string& Caption) {
    // An unknown caption gives index 0, which RemoveAt ignores. Of several equal captions, the
    // first goes.
    RemoveAt(Index(Caption));
}

int32_t CmbxCustomFields::Index(const std::string& Caption) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].Caption == Caption)
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

int32_t CmbxCustomFields::IndexFromType(int32_t Code) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].iType == Code)
            return static_cast<int32_t>(i + 1);
    }
    return 0;
}

// The code, not the index, goes between the percent signs, so the identifier survives a change of
// order.
std::string CmbxCustomFields::XMLIdentifier(int32_t Index) const {
    return "[" + XMLSearchString() + "%%" + std::to_string(iType(Index)) + "%%]";
}

// Takes what stands between the first two pairs of percent signs: "%%-25%%" leads to the field
// with code -25. Text without both pairs gives 0.
int32_t CmbxCustomFields::IndexFromXMLIdentifier(const std::string& Text) const {
    const size_t first = Text.find("%%");
    if (first == std::string::npos)
        return 0;
    const size_t begin = first + 2;
    const size_t end = Text.find("%%", begin);
    if (end == std::string::npos)
        return 0;
    // A code that is no 16-bit number counts as 0, which no field has.
    int16_t code = 0;
    const char* b = Text.data() + begin;
    const char* e = Text.data() + end;
    const auto [ptr, ec] = std::from_chars(b, e, code);
    // The number must fill the whole gap. For "12x" from_chars succeeds and leaves 12 in code, so
    // it has to be reset here.
    if (ec != std::errc() || ptr != e)
        code = 0;
    return IndexFromType(code);
}

double CmbxCustomFields::bytes(int32_t Code, pugi::xml_node Config, pugi::xml_node Options) const {
    const pugi::xml_node fieldbus = qel::FindByAttribute("Type", "Fieldbus", Config);
    const int32_t index = IndexFromType(Code);
    if (index == 0)
        return 0;
    // An IP address is kept in the configuration as text and needs its own conversion; the other
    // groups are read as numbers.
    if (iTypeRoot(index) == mbxgroup::IPAddress)
        return IPTextToNumber(qel::GetPropertyText(XMLIdentifier(index), fieldbus, Options));
    return qel::GetPropertyValue(XMLIdentifier(index), fieldbus, Options);
}

void CmbxCustomFields::Load(OCFileHandler& file) {
    const int32_t count = file.ReadLong();
    if (count < 0)
        throw qel::AutomationError(kErrMbxCorrupt, kFieldsSource,
                                   "negative custom field count " + std::to_string(count));
    if (count > file.remaining() / kMinFieldBlockBytes)
        throw qel::AutomationError(kErrMbxCorrupt, kFieldsSource,
                                   std::to_string(count) +
                                       " custom fields cannot fit into the rest of the file");
    // Read into a local list that replaces the old one at the end, so an error on the way leaves
    // the present fields untouched.
    std::vector<MbxCustomField> fields(static_cast<size_t>(count));
    for (size_t k = 0; k < fields.size(); ++k) {
        auto& field = fields[k];
        field.Caption = file.ReadString();
        field.iType = file.ReadLong();
        // ListData comes before ListItems in the file, the reverse of the parameters of Add. Both
        // are strings, so a swap would compile without a word.
        field.ListData = file.ReadString();
        field.ListItems = file.ReadString();
        field.NumOfBytes = file.ReadLong();
        if (!MbxFieldWidthValid(field.NumOfBytes))
            throw qel::AutomationError(kErrMbxCorrupt, kFieldsSource,
                                       "custom field " + std::to_string(k + 1) + ": byte count " +
                                           std::to_string(field.NumOfBytes) + " (1, 2 or 4)");
        // Value, Min and Max are doubles in memory but Longs in the file; this conversion and the
        // one in Save have to stay a pair.
        field.Value = qel::LongToUnsigned(file.ReadLong());
        field.Description = file.ReadString();
        field.Category = file.ReadString();
        field.Min = qel::LongToUnsigned(file.ReadLong());
        field.Max = qel::LongToUnsigned(file.ReadLong());
        // Any number but 0 counts as visible; Save writes -1.
        field.Visible = file.ReadLong() != 0;
        for (int reserved = 0; reserved < 4; ++reserved)
            file.ReadLong();
    }
    fields_ = std::move(fields);
}

void CmbxCustomFields::Save(OCFileHandler& file) const {
    // Every number is converted before the first byte is written, so a field that cannot be
    // stored leaves nothing half written.
    struct Numbers {
        int32_t value, min, max;
    };
    std::vector<Numbers> numbers;
    numbers.reserve(fields_.size());
    for (const auto& field : fields_) {
        // The next load would refuse the whole file.
        if (!MbxFieldWidthValid(field.NumOfBytes))
            throw qel::AutomationError(qel::rterr::InvalidProperty, kFieldsSource,
                                       "custom field \"" + field.Caption + "\": byte count " +
                                           std::to_string(field.NumOfBytes) + " (1, 2 or 4)");
        numbers.push_back({qel::UnsignedToLong(field.Value), qel::UnsignedToLong(field.Min),
                           qel::UnsignedToLong(field.Max)});
    }

    file.AppendLong(Count());
    // numbers[i] belongs to fields_[i]. The order of the writes has to match the reads in Load,
    // since the file carries no field names.
    for (size_t i = 0; i < fields_.size(); ++i) {
        const auto& field = fields_[i];
        file.AppendString(field.Caption);
        file.AppendLong(field.iType);
        file.AppendString(field.ListData);
        file.AppendString(field.ListItems);
        file.AppendLong(field.NumOfBytes);
        file.AppendLong(numbers[i].value);
        file.AppendString(field.Description);
        file.AppendString(field.Category);
        file.AppendLong(numbers[i].min);
        file.AppendLong(numbers[i].max);
        file.AppendLong(field.Visible ? -1 : 0);
        for (int reserved = 0; reserved < 4; ++reserved)
            file.AppendLong(0);
    }
}

} // namespace kiv
