#pragma once
// The preloaded mailbox messages of one fieldbus type: the message records, the custom fields
// their data refers to, and the values of those fields found in received messages. The set lives
// in the mailbox file "Mailbox\0x<type>.mbx": read from the per-user data folder when the user
// wrote one, else from beside the plug-in; written to the per-user data folder.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "plugin/editors/CmbxCustomFields.h"
#include "plugin/editors/MbxMessageRecord.h"
#include "plugin/model/TextLookup.h"

namespace kiv {

// Language text numbers the set uses.
namespace mbxtext {
constexpr int SaveFailed = 1058;
constexpr int Message = 1130;
constexpr int Caption1 = 1267; // "Message information" 1, command 1: start of initialisation
constexpr int Caption2 = 1268; // command 2: module initialisation
constexpr int Caption3 = 1269; // command 3: end of initialisation
} // namespace mbxtext

class CmbxHandler {
public:
    // texts: language texts (built-in English wording when empty). productDir: the folder beside
    // the plug-in that holds the shipped "Mailbox" folder (the plug-in's own folder when empty).
    explicit CmbxHandler(TextLookup texts = {}, std::filesystem::path productDir = {});

    // Some stored message refers to an IO size (-3 or -4).
    bool IOSizeEdit = false;
    // IO sizes taken from the last matched message that carried them; 0 until then.
    int32_t InIOSize = 0;
    int32_t OutIOSize = 0;

    CmbxCustomFields& CustomMessages() { return customMessages_; }
    const CmbxCustomFields& CustomMessages() const { return customMessages_; }
    void SetCustomMessages(CmbxCustomFields fields) { customMessages_ = std::move(fields); }

    // Chooses the file of the fieldbus type and reads it. In edit mode, for a type outside 0 to
    // 65535, or when no file exists, the set starts empty. A file that is not a mailbox file
    // (cut short, counts past its end, more than 14 messages, a Data size over 256, a header
    // word outside 0 to 65535, a negative text length) throws AutomationError kErrMbxCorrupt
    // naming the file, and the set stays empty.
    void Load(int32_t FieldbusType, bool EditMode);

    // Writes the set as the mailbox file of the type loaded in edit mode, to the per-user data
    // folder (or the folder given to SetWriteFolder): a temporary file is written and then
    // renamed over the old one, so a failure leaves the old file as it was. A failure shows
    // text 1058 and returns false.
    bool Save();

    // Writes below this folder ("<folder>/Mailbox/0x....mbx") instead of the per-user data
    // folder; for tools that produce the shipped files.
    void SetWriteFolder(std::filesystem::path folder) { writeFolder_ = std::move(folder); }

    // Value-table entry Index (1 to the field count); 0 for any other index.
    double CustomValues(int32_t Index) const;

    // Index (1 to Count) of the first stored message that the received one matches: same first
    // four header words, and the same bytes wherever the stored message holds a byte. On a
    // match the values under the stored message's references are taken (IO sizes, custom
    // values) and the reference codes are copied into Received at each reference start.
    // 0 when none matches. Stored messages whose index Taken holds are passed over.
    int16_t MatchMessage(MbxMessageRecord& Received, const std::set<int16_t>& Taken = {});
    // The index MatchMessage would give, passing over the indexes of Passed, with nothing taken
    // and nothing changed; 0 when none matches.
    int16_t Matching(const MbxMessageRecord& Received, const std::set<int16_t>& Passed = {}) const;
    // True when stored message Index (1 to Count) matches the received one as MatchMessage
    // compares them; false for any other index.
    bool Matches(const MbxMessageRecord& Received, int32_t Index) const;

    // Caption of a message: text 1130, or 1267 to 1269 for "Message information" 1 (low seven
    // bits) with "Command" 1 to 3.
    std::string MessageCaption(const MbxMessageRecord& Record) const;
    static int MessageCaptionText(const MbxMessageRecord& Record);
    // The name the tree gives a message of the definition file: the caption of the start, the
    // module part or the end of the initialisation, else the message's own name, the general
    // caption only when it has none.
    std::string MessageTitle(const MbxMessageRecord& Record) const;
    // True for the message that ends the initialisation (caption text 1269), whatever its name:
    // the gateway, and every reading of an image, takes no message after it.
    static bool EndsInitialisation(const MbxMessageRecord& Record);

    int16_t Count() const { return static_cast<int16_t>(messages_.size()); }
    // A copy of stored message Index (1 to Count); another index throws the subscript error.
    MbxMessageRecord GetMessageRecord(int32_t Index) const;
    // Appends a copy as message Count + 1; a 15th message throws the subscript error.
    void AddMessageRecord(const MbxMessageRecord& Record);

    // "Mailbox\0x0005.mbx" for type 5.
    static std::string FileName(int32_t FieldbusType);
    // The file Load read, or empty when it read none.
    const std::filesystem::path& LoadedPath() const { return loadedPath_; }

    // Number of data positions an entry occupies: 1 for a byte, the field's NumOfBytes (at
    // least 1) for the code of a field of the four groups (-20 to -99), 2 for the area lengths,
    // IO sizes, codes no field has and codes outside the groups.
    static int ReferenceWidth(int16_t Entry, const CmbxCustomFields& Fields);
    // True when a reference of the message's data names the code. A code at a position that a
    // reference before it covers is a left-over and does not count.
    static bool RefersTo(const MbxMessageRecord& Record, int32_t Code,
                         const CmbxCustomFields& Fields);

    // Big-endian number from Count entries of Record from Position on; entries past the end
    // of the record count as 0.
    static double EntriesValue(const MbxMessageRecord& Record, int Position, int Count);

private:
    std::string text(int number) const;
    void checkIOSizeReference(const MbxMessageRecord& Record, int Position);
    // True when the received message matches the stored one; `references` then holds the
    // stored message's reference starts.
    bool matchReferences(const MbxMessageRecord& Stored, const MbxMessageRecord& Received,
                         std::vector<int>& references) const;
    void readFile(const std::filesystem::path& path);
    void writeFile(const std::filesystem::path& path) const;

    TextLookup texts_;
    std::filesystem::path productDir_;
    std::filesystem::path writeFolder_;
    std::filesystem::path loadedPath_;
    CmbxCustomFields customMessages_;
    std::vector<MbxMessageRecord> messages_;
    std::vector<double> values_;
    int32_t fieldbusType_ = -1;
    bool editMode_ = false;
    bool valuesSized_ = false;
    // Form of the file read.
    bool oldestForm_ = false;
    bool namesPresent_ = false;
    bool categoryPresent_ = false;
};

} // namespace kiv
