/*
 * Reads an option file into lines and answers questions about one section at a time. Load comes
 * first, then FindSection, which picks the section and reads its head, then repeated calls of
 * MoveToNextSubSection, each of which overwrites the public fields with the next bracketed block.
 * The fields thus hold only the latest block, and callers must copy what they want to keep. Text
 * values may refer to the language lookup, while numbers may be hexadecimal or decimal.
 */
#include "plugin/model/COptReader.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/HexDouble.h"
#include "common/NumberText.h"
#include "platform/AutomationError.h"
#include "plugin/model/TextUtil.h"

namespace kiv {

namespace {

constexpr const char* kOptReaderSource = "COptReader";

bool isBracketLine(const std::string& line) {
    return !line.empty() && line[0] == '[';
}

// Only the first "=" separates key and value, so "Link=a=b" gives "a=b". A line without "=" is its
// own value.
std::string valueOf(const std::string& line) {
    const auto eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(eq + 1);
}

// "%n" in any letter case is a line break.
std::string expandLineBreaks(std::string s) {
    size_t i = 0;
    while ((i = s.find('%', i)) != std::string::npos) {
        if (i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 'N')) {
            s.replace(i, 2, "\r\n");
            // Steps over the inserted break; a "%" that starts no break is passed by one character
            // and stays in the text.
            i += 2;
        } else {
            ++i;
        }
    }
    return s;
}

// The shortest decimal text of a number read from these files, without exponent or grouping.
// Decimal values are single precision: a fraction gets the float's own shortest text, not that
// of the widened double.
std::string numberText(double value) {
    if (!std::isfinite(value) || value == 0) {
        return "0";
    }
    // In fixed notation the largest double has 309 digits and the smallest ones need fewer than
    // 350 characters, so the buffer is large enough and the result's error code needs no test.
    char buf[400];
    std::to_chars_result res;
    const auto f = static_cast<float>(value);
    // A file value of 0.1 arrives here as 0.10000000149011612. It survives the trip through float
    // unchanged, so it is printed as "0.1". Whole numbers take the other branch: 2.0 gives "2".
    if (std::fabs(value) < 3.0e38 && static_cast<double>(f) == value &&
        value != std::trunc(value)) {
        res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    } else {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    }
    return std::string(buf, res.ptr);
}

bool isWholeNumber(const std::string& s) {
    // Nine digits at most, so that the std::stol in textValue cannot overflow.
    if (s.empty() || s.size() > 9) {
        return false;
    }
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

// A missing file answers false, while an unreadable or empty one raises. The members are replaced
// only at the end, so on either outcome the lines loaded earlier remain.
bool COptReader::Load(const std::string& path, TextLookup language) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw qel::AutomationError(qel::rterr::PathFileAccess, kOptReaderSource,
                                   "Cannot read the file " + path);
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw qel::AutomationError(qel::rterr::PathFileAccess, kOptReaderSource,
                                   "Cannot read the file " + path);
    }
    if (bytes.empty()) {
        throw qel::AutomationError(qel::rterr::InputPastEndOfFile, kOptReaderSource,
                                   "The file " + path + " is empty");
    }
    std::string text = qel::toUtf8(bytes, codePage_);
    // Only CR LF pairs end a line. The added pair terminates the last line as well and leaves at
    // least one empty line at the end.
    text += "\r\n";
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const auto crlf = text.find("\r\n", start);
        if (crlf == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, crlf - start));
        start = crlf + 2;
    }
    lines_ = std::move(lines);
    path_ = path;
    language_ = std::move(language);
    // The old section position means nothing in the new lines, so MoveToNextSubSection finds
    // nothing until FindSection has run again.
    haveHead_ = false;
    head_ = 0;
    return true;
}

// "Name=##12" is replaced by text 12 of the language lookup; "##" followed by anything but digits
// is kept as written. Line breaks are expanded last, so they work in looked-up texts too.
std::string COptReader::textValue(const std::string& line) const {
    std::string v = valueOf(line);
    if (v.size() > 2 && v[0] == '#' && v[1] == '#') {
        const std::string rest = v.substr(2);
        if (isWholeNumber(rest)) {
            v = lookupText(language_, static_cast<int32_t>(std::stol(rest)));
        }
    }
    return expandLineBreaks(std::move(v));
}

double COptReader::numberValue(const std::string& line) const {
    const auto eq = line.find('=');
    const size_t p = eq == std::string::npos ? 0 : eq + 1; // 1-based position of "="
    // For "Max=0x1F" p is 4, the "x" stands at position 5 and the digits start at 6, giving 31.
    // The length test demands at least one character after the "x".
    if (line.size() > p + 2 && (line[p + 1] == 'x' || line[p + 1] == 'X')) {
        return qel::HexToDouble(std::string_view(line).substr(p + 2));
    }
    const auto d = qel::TryParseDecimal(valueOf(line));
    if (!d) {
        // An unreadable decimal counts as 0 and raises nothing.
        return 0;
    }
    // Decimal values of these files are single precision.
    return static_cast<double>(static_cast<float>(*d));
}

// Gives a conversion error the key and the file, which numberValue's caller would otherwise lose.
int32_t COptReader::intValue(const std::string& line, const char* key) const {
    try {
        return qel::ToInt32(numberValue(line));
    } catch (const qel::AutomationError& e) {
        throw qel::AutomationError(e.number(),
                                   std::string(kOptReaderSource) + ": " + key + " in " + path_,
                                   e.description() + " (" + key + " in " + path_ + ")");
    }
}

// The section line must match exactly, letter case included. If it is missing, the fields keep
// their values; if it is found, they are reset first so that nothing from an earlier section shows
// through. True also requires a NumberOfObjects line, without which there is no count of blocks to
// walk.
bool COptReader::FindSection(const std::string& name) {
    size_t found = lines_.size();
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i] == name) {
            found = i;
            break;
        }
    }
    if (found == lines_.size()) {
        return false;
    }
    head_ = found;
    haveHead_ = true;
    DisplayName.clear();
    CommandIDRef = "-1";
    BroadcastReference = -1;
    BroadcastValue = 0;
    MaxInstances = 0;
    InName = "In Transaction";
    OutName = "Out Transaction";
    SubSections.clear();

    // The head ends at the next bracket line. Only its last count line's keys are kept, so they
    // are collected once, when the walk below meets that line.
    size_t end = head_ + 1;
    size_t lastCount = lines_.size();
    for (; end < lines_.size() && !isBracketLine(lines_[end]); ++end) {
        if (startsWithNoCase(lines_[end], "NumberOfObjects")) {
            lastCount = end;
        }
    }

    bool haveCount = false;
    for (size_t i = head_ + 1; i < end; ++i) {
        const std::string& line = lines_[i];
        if (startsWithNoCase(line, "DisplayName")) {
            DisplayName = textValue(line);
        }
        if (startsWithNoCase(line, "FrameObjectReference")) {
            CommandIDRef = numberText(numberValue(line));
        }
        // Fills the same field as FrameObjectReference; if a head has both, the later line wins,
        // as it does for a repeated key.
        if (startsWithNoCase(line, "CommandIDReference")) {
            CommandIDRef = numberText(numberValue(line));
        }
        if (startsWithNoCase(line, "BroadcastReference")) {
            BroadcastReference = intValue(line, "BroadcastReference");
        }
        if (startsWithNoCase(line, "BroadcastValue")) {
            BroadcastValue = intValue(line, "BroadcastValue");
        }
        if (startsWithNoCase(line, "MaxCount")) {
            MaxInstances = intValue(line, "MaxCount");
        }
        if (startsWithNoCase(line, "InName")) {
            InName = textValue(line);
        }
        if (startsWithNoCase(line, "OutName")) {
            OutName = textValue(line);
        }
        if (startsWithNoCase(line, "NumberOfObjects")) {
            subCount_ = intValue(line, "NumberOfObjects");
            haveCount = true;
            // Starts the walk over the blocks again, so calling FindSection a second time returns
            // to the first one.
            calls_ = 0;
            SubSections.clear();
            if (i == lastCount) {
                SubSections = numberedKeys(i, end);
            }
        }
    }
    return haveCount;
}

std::string COptReader::numberedKeys(size_t from, size_t end) const {
    // For each number the first line that begins with it and "=", found in one pass. A run of
    // keys from 0 cannot be longer than the lines it stands on, which bounds the numbers kept.
    std::vector<const std::string*> byNumber(end - from - 1, nullptr);
    for (size_t i = from + 1; i < end; ++i) {
        const std::string& line = lines_[i];
        size_t digits = 0;
        while (digits < line.size() && digits < 10 && line[digits] >= '0' && line[digits] <= '9') {
            ++digits;
        }
        // Only the number's own text counts: "01=" is not the key 1.
        if (digits == 0 || digits == 10 || digits == line.size() || line[digits] != '=' ||
            (digits > 1 && line[0] == '0')) {
            continue;
        }
        // At most nine digits get this far, so the conversion cannot overflow.
        const auto n = std::stoull(line.substr(0, digits));
        if (n < byNumber.size() && byNumber[n] == nullptr) {
            byNumber[n] = &line;
        }
    }
    std::string names;
    // Stops at the first gap: keys 0, 1 and 3 give the texts of 0 and 1 only.
    for (size_t n = 0; n < byNumber.size() && byNumber[n] != nullptr; ++n) {
        if (n > 0) {
            names += kListSeparator;
        }
        names += textValue(*byNumber[n]);
    }
    return names;
}

// Matches the key with its letter case from the start of the line, unlike the head's keys. The
// search ends at the next bracket line, so a key missing here is not taken from the following
// block. The pointer is good only until Load replaces the lines.
const std::string* COptReader::findKeyLine(size_t from, const std::string& key) const {
    const std::string prefix = key + "=";
    for (size_t i = from + 1; i < lines_.size() && !isBracketLine(lines_[i]); ++i) {
        if (lines_[i].compare(0, prefix.size(), prefix) == 0) {
            return &lines_[i];
        }
    }
    return nullptr;
}

bool COptReader::MoveToNextSubSection() {
    bool parsed = false;
    // Recounts the bracket lines after the head on each call: with two calls made, the third one
    // is parsed. The limit of subCount_ keeps the walk from running on into later sections.
    if (haveHead_ && calls_ < subCount_) {
        int32_t seen = 0;
        for (size_t i = head_ + 1; i < lines_.size(); ++i) {
            if (isBracketLine(lines_[i])) {
                if (seen == calls_) {
                    parseSubSection(i);
                    parsed = true;
                    break;
                }
                ++seen;
            }
        }
    }
    // Calls that find nothing are counted too, so the counter stops at its maximum instead of
    // overflowing.
    if (calls_ < INT32_MAX) {
        ++calls_;
    }
    return parsed;
}

void COptReader::parseSubSection(size_t at) {
    Hidden = false;
    sType = "Boolean";
    SectionName = lines_[at];

    auto text = [&](const char* key) {
        const std::string* l = findKeyLine(at, key);
        return l ? textValue(*l) : std::string();
    };
    auto number = [&](const char* key, double fallback) {
        const std::string* l = findKeyLine(at, key);
        return l ? numberValue(*l) : fallback;
    };
    auto integer = [&](const char* key, int32_t fallback) {
        const std::string* l = findKeyLine(at, key);
        return l ? intValue(*l, key) : fallback;
    };

    // Replaces the display name that FindSection read for the section itself.
    DisplayName = text("DisplayName");
    Category = text("Category");
    FrameObjID = integer("ObjectType", 0);
    const int32_t type = integer("Type", 0);
    Min = number("LowLimit", 0);
    const std::string* def = findKeyLine(at, "DefaultValue");
    Default = def ? numberText(numberValue(*def)) : "0";
    Max = number("HighLimit", 0);
    Link = text("Link");
    Master = text("Master");
    HiddenInInstance = text("Hidden");
    EditMode = equalsNoCase(text("Editmode"), "Unlocked");

    switch (type) {
    case 0:
        sType = "List";
        break;
    case 1:
        // Missing limits are read as 0 as well, so a value without limits becomes free text.
        sType = Min == 0 && Max == 0 ? "Text" : "Numeric";
        break;
    case 2:
        sType = Min == 0 && Max == 0 ? "Text" : "Hex";
        break;
    case 3:
        sType = "Label";
        break;
    case 4:
        sType = "Text";
        Hidden = true;
        break;
    default:
        sType = "Boolean";
        break;
    }
    if (type == 0) {
        // Raised to Min first and then cut to Max: with limits 1 and 5, "0" becomes "1" and "9"
        // becomes "5". Default is parsed again for the second test because the first may have
        // changed it.
        const double d = qel::TryParseDecimal(Default).value_or(0);
        if (d < Min) {
            Default = numberText(Min);
        }
        if (qel::TryParseDecimal(Default).value_or(0) > Max) {
            Default = numberText(Max);
        }
    }
    OffSet = integer("Offset", -1);
    Description = text("Description");

    List.clear();
    ListData.clear();
    if (sType == "List" || Hidden) {
        const std::string minKey = numberText(Min);
        const std::string maxKey = numberText(Max);
        size_t first = lines_.size();
        for (size_t i = at + 1; i < lines_.size() && !isBracketLine(lines_[i]); ++i) {
            // The "=" belongs to the comparison, so the key 1 does not match a line starting
            // "10=".
            if (lines_[i].compare(0, minKey.size() + 1, minKey + "=") == 0) {
                first = i;
                break;
            }
        }
        if (first < lines_.size()) {
            List = textValue(lines_[first]);
            ListData = minKey;
            // From the first key on, lines are taken in file order and not by number, so gaps are
            // allowed and ListData records each key beside its text. With limits 0 and 5, the
            // lines "0=Off", "2=On", "5=Auto" give three texts and the data 0, 2, 5. A bracket
            // line, a line without "=" or the key of Max ends the list.
            for (size_t i = first + 1; i < lines_.size(); ++i) {
                const std::string& line = lines_[i];
                const auto eq = line.find('=');
                if (isBracketLine(line) || eq == std::string::npos) {
                    break;
                }
                const std::string key = line.substr(0, eq);
                List += kListSeparator;
                List += textValue(line);
                ListData += kListSeparator;
                ListData += key;
                if (equalsNoCase(key, maxKey)) {
                    break;
                }
            }
        }
    }
}

} // namespace kiv
