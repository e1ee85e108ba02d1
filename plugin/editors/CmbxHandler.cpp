/*
 * Reads a mailbox file into message records, custom fields and a value table, matches received
 * messages against the stored ones, and writes the set back. Load resets the set, then lets
 * readFile parse and publish it; Save works only after a Load in edit mode, which reads nothing
 * and only notes the type. Matching, Matches and MatchMessage share one walk over the stored data,
 * in which a non-negative entry is a literal byte and a negative one is a reference code covering
 * one or more positions. ReferenceWidth sets the step of that walk, so it decides which positions
 * are compared and which are read as values.
 */
#include "plugin/editors/CmbxHandler.h"

#include <algorithm>
#include <cctype>

#include "common/HexDouble.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "plugin/editors/MbxFileFormat.h"
#include "plugin/model/OCFileHandler.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "CmbxHandler";
// Given to messages read from a file form that stores no category.
constexpr const char* kDefaultCategory = "Mailboxes";

// Error numbers of the file handler that mean the bytes are not a mailbox file (read past the
// end, negative text length), as opposed to a file that cannot be reached.

[[noreturn]] void corrupt(const std::string& what) {
    throw qel::AutomationError(kErrMbxCorrupt, kSource, what);
}

// Does nothing; only its address is used, as a point inside this module from which the module's
// folder is found.
void anchor() {}

} // namespace

CmbxHandler::CmbxHandler(TextLookup texts, fs::path productDir)
    : texts_(std::move(texts)), productDir_(std::move(productDir)) {
    if (productDir_.empty())
        productDir_ = qel::moduleDir(reinterpret_cast<const void*>(&anchor));
}

// Without a language control (tools, tests) the English wording of the texts is used.
std::string CmbxHandler::text(int number) const {
    if (texts_)
        return texts_(number);
    switch (number) {
    case mbxtext::SaveFailed:
        return "The file could not be saved.";
    case mbxtext::Caption1:
        return "Start of initialisation";
    case mbxtext::Caption2:
        return "Module initialisation";
    case mbxtext::Caption3:
        return "End of initialisation";
    // Covers the general message text and also every number not listed above.
    default:
        return "Mailbox message";
    }
}

// FormatHex supplies the 0x prefix and pads to four digits, so type 16 gives 0x0010.mbx.
std::string CmbxHandler::FileName(int32_t FieldbusType) {
    return "Mailbox\\" + qel::FormatHex(4, FieldbusType) + ".mbx";
}

// Everything read earlier is dropped before the early returns, so a type without a file, or edit
// mode, leaves an empty set. The type and mode are kept because Save builds its path from them.
void CmbxHandler::Load(int32_t FieldbusType, bool EditMode) {
    customMessages_ = CmbxCustomFields();
    IOSizeEdit = false;
    editMode_ = EditMode;
    fieldbusType_ = FieldbusType;
    messages_.clear();
    values_.clear();
    loadedPath_.clear();
    oldestForm_ = namesPresent_ = categoryPresent_ = false;

    // A type beyond four hex digits would share its file with a smaller one.
    if (EditMode || FieldbusType < 0 || FieldbusType > 0xFFFF)
        return;
    const auto path = qel::findUserOrProductFile(productDir_, FileName(FieldbusType));
    if (!path)
        return;
    try {
        readFile(*path);
    } catch (const qel::AutomationError& e) {
        // readFile publishes messages and fields only at its end, but it sets IOSizeEdit while it
        // is still reading, so the flag has to be taken back here as well.
        customMessages_ = CmbxCustomFields();
        messages_.clear();
        values_.clear();
        IOSizeEdit = false;
        // These three numbers mean that the content is bad: they are reported again as one error
        // that names the file. Others, such as a file that cannot be opened, pass through
        // unchanged.
        const bool badBytes = e.number() == kErrMbxCorrupt ||
                              e.number() == qel::rterr::InputPastEndOfFile ||
                              e.number() == qel::rterr::InvalidCall;
        if (!badBytes)
            throw;
        throw qel::AutomationError(kErrMbxCorrupt, kSource,
                                   "The mailbox file " + path->string() +
                                       " is corrupt: " + e.description());
    }
    // Set only after a complete read, so the path stays empty when reading failed.
    loadedPath_ = *path;
}

// Parses into local objects and moves them into the members once the whole file has been read. The
// fields have no separators, so each must be read in exactly the order and number stored, or all
// later ones shift.
void CmbxHandler::readFile(const fs::path& path) {
    OCFileHandler file;
    file.OpenIt(path.string());
    // A file cut at a field boundary is an error too, not a run of zeros.
    file.setStrict(true);

    // The first number tells the form. A positive one is the message count itself (oldest form);
    // otherwise the count follows, with 0 for no names, -1 for names and -2 or below for names and
    // categories. A first number of 3 means three messages in the oldest form.
    const int32_t marker = file.ReadLong();
    int32_t count = 0;
    if (marker > 0) {
        oldestForm_ = true;
        count = marker;
    } else {
        namesPresent_ = marker <= -1;
        categoryPresent_ = marker <= -2;
        count = file.ReadLong();
    }
    if (count < 0)
        corrupt("negative message count " + std::to_string(count));
    if (count > kMbxMaxMessages)
        corrupt(std::to_string(count) + " messages (at most " + std::to_string(kMbxMaxMessages) +
                ")");

    std::vector<MbxMessageRecord> messages;
    for (int32_t m = 1; m <= count; ++m) {
        MbxMessageRecord record;
        for (int w = 0; w < mbxword::Count; ++w) {
            // Header words are stored as 32-bit numbers but kept in 16 bits. Without the range
            // check 65537 would silently become 1.
            const int32_t value = file.ReadLong();
            if (value < 0 || value > 0xFFFF)
                corrupt("message " + std::to_string(m) + ": header word " + std::to_string(w) +
                        " is " + std::to_string(value) + " (0 to 65535)");
            record.Header[static_cast<size_t>(w)] = static_cast<uint16_t>(value);
        }
        // Checked before Resize and the data loop, so a bad header cannot ask for more than the
        // permitted size.
        const int dataSize = record.DataSize();
        if (dataSize > kMbxMaxDataSize)
            corrupt("message " + std::to_string(m) + ": data size " + std::to_string(dataSize) +
                    " (at most " + std::to_string(kMbxMaxDataSize) + ")");
        record.Resize(dataSize);

        const int words = record.WordCount;
        for (int k = 0; k < words; ++k) {
            const int32_t word = file.ReadLong();
            // Word k fills entries 2k and 2k + 1, so word 2 fills entries 4 and 5.
            const auto first = static_cast<size_t>(2 * k);
            // In the oldest form the last word of an odd data size is unpacked by its own function
            // and fills a single entry.
            if (oldestForm_ && k == words - 1 && dataSize % 2 == 1) {
                record.Entries[first] = MbxUnpackOldestLastEntry(word);
            } else {
                const auto [a, b] =
                    oldestForm_ ? MbxUnpackOldestDataWord(word) : MbxUnpackDataWord(word);
                record.Entries[first] = a;
                record.Entries[first + 1] = b;
            }
        }
        // Placeholder positions count as well: the whole stored data is looked at.
        for (int p = 0; p <= dataSize; ++p)
            checkIOSizeReference(record, p);

        if (namesPresent_) {
            record.AllowUserEnable = file.ReadLong() != 0;
            record.Name = file.ReadString();
            record.Description = file.ReadString();
        }
        record.Category = categoryPresent_ ? file.ReadString() : kDefaultCategory;
        messages.push_back(std::move(record));
    }

    CmbxCustomFields fields;
    // The field table follows the last message directly; the oldest form has none, so its set ends
    // up without custom fields.
    if (!oldestForm_)
        fields.Load(file);
    file.CloseIt();

    messages_ = std::move(messages);
    customMessages_ = std::move(fields);
    values_.clear();
    if (!oldestForm_) {
        // The value table starts with the defaults, field k at values_[k - 1], and keeps them
        // until a matched message supplies other values.
        for (int32_t k = 1; k <= customMessages_.Count(); ++k)
            values_.push_back(customMessages_.Value(k));
    }
}

bool CmbxHandler::Save() {
    fs::path path;
    try {
        // Thrown inside the try block so that this refusal is shown to the user like a write
        // error; path is still empty then.
        if (!editMode_ || fieldbusType_ < 0 || fieldbusType_ > 0xFFFF)
            throw qel::AutomationError(qel::rterr::InvalidCall, kSource,
                                       "The mailbox set was not loaded for writing");
        path = writeFolder_.empty()
                   ? qel::userWritePath(FileName(fieldbusType_))
                   : writeFolder_ / "Mailbox" / (qel::FormatHex(4, fieldbusType_) + ".mbx");
        writeFile(path);
        return true;
    } catch (const std::exception& e) {
        qel::tellSaveFailure(text(mbxtext::SaveFailed), e, path);
        return false;
    }
}

// Writes the same sequence that readFile expects: marker, count, messages, field table. A change
// to the order here needs the same change there.
void CmbxHandler::writeFile(const fs::path& path) const {
    // All sizes are checked before a folder or file is created. The limit is the one readFile
    // applies, so an oversized record is refused here and not first when the file is loaded.
    for (const auto& record : messages_) {
        if (record.DataSize() > kMbxMaxDataSize)
            throw qel::AutomationError(qel::rterr::Overflow, kSource,
                                       "data size " + std::to_string(record.DataSize()));
    }
    fs::create_directories(path.parent_path());
    qel::SaveFile out(path);
    {
        OCFileHandler file;
        file.OpenDescriptor(out.fd(), out.target().string());
        file.AppendLong(kMbxMarkerCurrent);
        file.AppendLong(Count());
        for (const auto& record : messages_) {
            for (uint16_t word : record.Header)
                file.AppendLong(word);
            // The word count follows the data size: a stale count would shift every later
            // field of the file.
            const int words = MbxWordCount(record.DataSize());
            // Packing works in pairs and may ask for an entry beyond the record's last one; such
            // an entry is written as 0.
            const auto entry = [&record](int i) -> int16_t {
                return i < static_cast<int>(record.Entries.size())
                           ? record.Entries[static_cast<size_t>(i)]
                           : int16_t{0};
            };
            for (int k = 0; k < words; ++k)
                file.AppendLong(MbxPackDataWord(entry(2 * k), entry(2 * k + 1)));
            file.AppendLong(record.AllowUserEnable ? -1 : 0);
            file.AppendString(record.Name);
            file.AppendString(record.Description);
            file.AppendString(record.Category);
        }
        // Throws when a field has an unusable width or value; commit is then not reached.
        customMessages_.Save(file);
        file.CloseIt();
    }
    // Must stay last and outside the block: the handler has closed the file by then, and an
    // exception from an earlier step skips the replacement of the old file.
    out.commit();
}

double CmbxHandler::CustomValues(int32_t Index) const {
    if (Index < 1 || Index > static_cast<int32_t>(values_.size()))
        return 0;
    return values_[static_cast<size_t>(Index - 1)];
}

// The result is at least 1, which the walks in RefersTo and matchReferences rely on to advance.
int CmbxHandler::ReferenceWidth(int16_t Entry, const CmbxCustomFields& Fields) {
    if (Entry >= 0)
        return 1;
    // Handled before the field lookup, so a custom field cannot change the width of these built-in
    // codes.
    if (Entry >= mbxref::IOSizeOut)
        return 2;
    // Only the four groups of custom fields have a width of their own; any other code, a field
    // added with one included, covers two positions as an unknown code does.
    const int32_t root = MbxTypeRoot(Entry);
    // For entry -45 the root is -40, so the field with code -45 sets the width. Entry -19 has root
    // 0 and entry -100 has root -100; both lie outside the groups and cover two positions.
    const int32_t field = Fields.IndexFromType(Entry);
    if (field == 0 || root > mbxgroup::Decimal || root < mbxgroup::Choice)
        return 2;
    return std::max(Fields.NumOfBytes(field), 1);
}

bool CmbxHandler::RefersTo(const MbxMessageRecord& Record, int32_t Code,
                           const CmbxCustomFields& Fields) {
    const int size = std::min(Record.DataSize(), static_cast<int>(Record.Entries.size()));
    // Steps from reference to reference, not position by position. With data 5, -20, -40, 7 and a
    // two-byte field -20, positions 0, 1 and 3 are visited, so the code -40 at position 2 is not
    // found.
    for (int p = 0; p < size; p += ReferenceWidth(Record.Entries[static_cast<size_t>(p)], Fields))
        if (Record.Entries[static_cast<size_t>(p)] == Code)
            return true;
    return false;
}

double CmbxHandler::EntriesValue(const MbxMessageRecord& Record, int Position, int Count) {
    const auto entry = [&Record](int i) -> double {
        if (i < 0 || i >= static_cast<int>(Record.Entries.size()))
            return 0;
        // Only the low byte counts. Entries 0x12 and 0x34 give 18 * 256 + 52 = 4660; a double
        // holds the largest four-byte value, 4294967295, exactly.
        return Record.Entries[static_cast<size_t>(i)] & 0xFF;
    };
    double value = entry(Position);
    for (int i = 1; i < Count; ++i)
        value = value * 256 + entry(Position + i);
    return value;
}

void CmbxHandler::checkIOSizeReference(const MbxMessageRecord& Record, int Position) {
    // Once set, the flag stays set until Load resets it; one IO size reference in the whole set is
    // enough.
    if (IOSizeEdit || Position < 0 || Position >= static_cast<int>(Record.Entries.size()))
        return;
    const int16_t entry = Record.Entries[static_cast<size_t>(Position)];
    IOSizeEdit = entry == mbxref::IOSizeIn || entry == mbxref::IOSizeOut;
}

// On false the list may hold the starts found before the mismatch, so callers may use it only
// after true.
bool CmbxHandler::matchReferences(const MbxMessageRecord& Stored, const MbxMessageRecord& Received,
                                  std::vector<int>& references) const {
    const auto at = [](const MbxMessageRecord& r, int p, int16_t& out) {
        if (p < 0 || p >= static_cast<int>(r.Entries.size()))
            return false;
        out = r.Entries[static_cast<size_t>(p)];
        return true;
    };
    references.clear();
    if (!std::equal(Stored.Header.begin(), Stored.Header.begin() + 4, Received.Header.begin()))
        return false;
    // Reference starts, found by the same walk that compares the bytes: a stale code left on a
    // placeholder position is never evaluated.
    for (int p = 0; p < Stored.DataSize();) {
        int16_t code = 0;
        if (!at(Stored, p, code))
            break;
        if (code >= 0) {
            int16_t received = 0;
            if (!at(Received, p, received) || received != code)
                return false;
            ++p;
        } else {
            // Received data is not compared under a reference, so the reference matches whatever
            // stands there, even when the received entries have already ended. A literal byte
            // beyond them fails the match.
            references.push_back(p);
            p += ReferenceWidth(code, customMessages_);
        }
    }
    return true;
}

// The first match in stored order wins, so the order of the messages matters when several would
// fit. Passed holds 1-based indexes, hence s + 1.
int16_t CmbxHandler::Matching(const MbxMessageRecord& Received,
                              const std::set<int16_t>& Passed) const {
    std::vector<int> references;
    for (size_t s = 0; s < messages_.size(); ++s) {
        if (!Passed.contains(static_cast<int16_t>(s + 1)) &&
            matchReferences(messages_[s], Received, references))
            return static_cast<int16_t>(s + 1);
    }
    return 0;
}

bool CmbxHandler::Matches(const MbxMessageRecord& Received, int32_t Index) const {
    std::vector<int> references;
    return Index >= 1 && Index <= Count() &&
           matchReferences(messages_[static_cast<size_t>(Index - 1)], Received, references);
}

int16_t CmbxHandler::MatchMessage(MbxMessageRecord& Received, const std::set<int16_t>& Taken) {
    if (!valuesSized_) {
        // Keeps the values already present and adds zeros up to the field count.
        values_.resize(static_cast<size_t>(customMessages_.Count()), 0.0);
        valuesSized_ = true;
    }
    const int16_t s = Matching(Received, Taken);
    if (s == 0)
        return 0;
    const MbxMessageRecord& stored = messages_[static_cast<size_t>(s - 1)];
    std::vector<int> references;
    // Matching returns only the index, so the walk is repeated for the winning message to get its
    // reference starts.
    matchReferences(stored, Received, references);
    for (int j : references) {
        const int16_t code = stored.Entries[static_cast<size_t>(j)];
        if (code == mbxref::IOSizeIn) {
            InIOSize = static_cast<int32_t>(EntriesValue(Received, j, 2));
        } else if (code == mbxref::IOSizeOut) {
            OutIOSize = static_cast<int32_t>(EntriesValue(Received, j, 2));
        } else if (const int32_t k = customMessages_.IndexFromType(code); k > 0) {
            // The field list can be exchanged or lengthened through CustomMessages and
            // SetCustomMessages without the value table following, so the table grows here on
            // demand.
            if (static_cast<size_t>(k) > values_.size())
                values_.resize(static_cast<size_t>(k), 0.0);
            values_[static_cast<size_t>(k - 1)] =
                EntriesValue(Received, j, customMessages_.NumOfBytes(k));
        }
        // Must come after the value is read, because the code overwrites its first byte. Codes
        // without a value to take, such as one that no field has, are copied too. The check is
        // needed since a reference may start past the received data.
        if (j < static_cast<int>(Received.Entries.size()))
            Received.Entries[static_cast<size_t>(j)] = code;
    }
    return s;
}

int CmbxHandler::MessageCaptionText(const MbxMessageRecord& Record) {
    // The top bit of the low byte is ignored: 0x81 counts as 1, and with command 2 the result is
    // 1267 + 2 - 1 = 1268.
    const int information = Record.Header[mbxword::MessageInformation] & 0x7F;
    const int command = Record.Header[mbxword::Command];
    if (information == 1 && command >= 1 && command <= 3)
        return mbxtext::Caption1 + command - 1;
    return mbxtext::Message;
}

bool CmbxHandler::EndsInitialisation(const MbxMessageRecord& Record) {
    return MessageCaptionText(Record) == mbxtext::Caption3;
}

std::string CmbxHandler::MessageCaption(const MbxMessageRecord& Record) const {
    return text(MessageCaptionText(Record));
}

std::string CmbxHandler::MessageTitle(const MbxMessageRecord& Record) const {
    // A name made only of white space counts as no name. The unsigned char parameter matters,
    // since isspace is undefined for negative character values.
    const bool named =
        std::ranges::any_of(Record.Name, [](unsigned char c) { return std::isspace(c) == 0; });
    return MessageCaptionText(Record) == mbxtext::Message && named ? Record.Name
                                                                   : MessageCaption(Record);
}

MbxMessageRecord CmbxHandler::GetMessageRecord(int32_t Index) const {
    if (Index < 1 || Index > Count())
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kSource,
                                   "No mailbox message " + std::to_string(Index));
    return messages_[static_cast<size_t>(Index - 1)];
}

void CmbxHandler::AddMessageRecord(const MbxMessageRecord& Record) {
    // Keeps the set within the count that readFile accepts. The data size is not checked here but
    // in writeFile, so an oversized record makes Save fail.
    if (Count() >= kMbxMaxMessages)
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kSource,
                                   "A mailbox set holds at most " +
                                       std::to_string(kMbxMaxMessages) + " messages");
    messages_.push_back(Record);
}

} // namespace kiv
