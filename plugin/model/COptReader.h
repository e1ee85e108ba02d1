#pragma once
// Reader of the product description files ("radova.ini" and the protocol ".opt" files): finds a
// section by its head line, reads the head's keys, and walks its sub-sections one at a time into
// the public fields below.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "plugin/model/TextLookup.h"

namespace kiv {

// Entries of packed lists travel in one text, separated by this character.
constexpr char kListSeparator = '\x01';

class COptReader {
public:
    explicit COptReader(int codePage = qel::kDefaultCodePage) : codePage_(codePage) {}

    // False when no file is at path (the reader keeps what it had). A file of zero bytes, or one
    // that cannot be read, raises an error naming the file.
    bool Load(const std::string& path, TextLookup language = {});
    // True when the section exists and its head has a NumberOfObjects line.
    bool FindSection(const std::string& name);
    // True when the next sub-section of the current section was read into the fields.
    bool MoveToNextSubSection();

    const std::string& path() const { return path_; }

    // The fields, filled by FindSection (head) and MoveToNextSubSection (sub-section).
    std::string SubSections;
    std::string sType;
    bool Hidden = false;
    std::string HiddenInInstance;
    double Min = 0;
    double Max = 0;
    std::string List;
    std::string ListData;
    std::string Default;
    std::string SectionName;
    std::string DisplayName; // shared by head and sub-section: read the head's first
    int32_t MaxInstances = 0;
    std::string Category;
    std::string CommandIDRef;
    int32_t BroadcastReference = 0;
    int32_t BroadcastValue = 0;
    std::string InName;
    std::string OutName;
    int32_t FrameObjID = 0;
    bool EditMode = false;
    std::string Description;
    int32_t OffSet = 0;
    std::string Link;
    std::string Master;

private:
    int codePage_;
    std::vector<std::string> lines_;
    std::string path_;
    size_t head_ = 0;
    bool haveHead_ = false;
    int32_t subCount_ = 0;
    int32_t calls_ = 0;
    TextLookup language_;

    void parseSubSection(size_t bracketLine);
    // The text values of the keys "0=", "1=", ... between line `from` (exclusive) and line `end`
    // (exclusive), joined by kListSeparator, up to the first missing number.
    std::string numberedKeys(size_t from, size_t end) const;
    // First line after `from` (exclusive) up to the next bracket line that begins with key + "=".
    const std::string* findKeyLine(size_t from, const std::string& key) const;
    std::string textValue(const std::string& line) const;
    double numberValue(const std::string& line) const;
    int32_t intValue(const std::string& line, const char* key) const;
};

} // namespace kiv
