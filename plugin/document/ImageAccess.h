#pragma once
// The configuration image as the document engine sees it: unsigned 16-bit words at byte offsets,
// the 20-byte text field of the configuration and node names, and the byte packer of mailbox
// data. The link library owns the 16368-byte image; every read and write of the engine goes
// through here, so no offset outside the image ever reaches the library.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace qel {
class Parlance;
}

namespace kiv {

class PluginState;

// Bytes of the image, and the last offset at which a whole word fits.
constexpr int32_t kImageBytes = 16368;
constexpr int32_t kLastWordOffset = kImageBytes - 2;
// Bytes of a text field; only the first kImageTextStored of them carry text.
constexpr int32_t kImageTextBytes = 20;
constexpr int32_t kImageTextStored = 18;

// The code page of a language control's LCID. An LCID without a known code page raises
// AutomationError 5.
int LanguageCodePage(const qel::Parlance& language);
// The code page of 8-bit texts in the image and of the passwords: the one of the session's
// language control.
int ImageCodePage(const PluginState& state);

// Stores Value (rounded to a whole number, halves to even) big-endian at Offset. A value outside
// 0 to 65535 raises AutomationError 6 (overflow), an offset outside 0 to 16366 raises 9
// (subscript out of range); neither writes anything.
void SetImageWord(PluginState& state, int32_t offset, double value);

// The word at Offset, 0 to 65535; 0 when the library holds no valid image (it has told the user).
// An offset outside 0 to 16366 raises AutomationError 9.
int32_t GetImageWord(PluginState& state, int32_t offset);

// The whole image, byte by byte. Only while the library holds a valid image (right after a file
// read or an upload): without one, the library tells the user at every word.
std::vector<uint8_t> ReadWholeImage(PluginState& state);

// Stores bytes as the whole image: exactly kImageBytes of them, else AutomationError 9 and nothing
// is written.
void WriteWholeImage(PluginState& state, std::span<const uint8_t> bytes);

// Writes the text field at Offset: the text cut to 20 characters, converted to the code page of
// the language control's LCID, and its first 18 bytes stored pair by pair (byte 2m+1 before
// byte 2m); the last two bytes of the field are always 0. Errors as SetImageWord, raised before
// a word is written.
void WriteImageText(PluginState& state, int32_t offset, const std::string& text);

// The text field at Offset, cut before its first zero byte (empty when the first is zero),
// converted from the code page of the language control's LCID. Errors as GetImageWord.
std::string ReadImageText(PluginState& state, int32_t offset);

// The text that ReadImageText gives back for a field WriteImageText wrote with `text`; touches no
// image.
std::string ImageTextAsRead(const PluginState& state, const std::string& text);

// How a text fares in a text field: the one rule for every name the image keeps (the
// configuration's and the nodes'), whoever gives the name. A name fits when it comes back from
// the field exactly as written.
struct ImageTextFit {
    std::string asRead;    // the text as reading the field gives it back
    std::string character; // the first character the code page lacks, gives back as another or
                           // joins with the one before it
    size_t bytes = 0;      // the bytes the text takes in the code page (a lacking one counts 1)
    int codePage = 0;

    bool tooLong() const { return bytes > static_cast<size_t>(kImageTextStored); }
    bool fits() const { return character.empty() && !tooLong(); }
};

// The fit of `text` in the code page the image's texts use. Raises what ImageCodePage raises.
ImageTextFit FitImageText(const PluginState& state, const std::string& text);
// The same in a given code page; an unknown code page raises AutomationError 5.
ImageTextFit FitImageText(int codePage, const std::string& text);

// Keeps the words written to the image (SetImageWord and everything on it) while it lives, the
// last value per offset: what an encoding put there, so that an image read back later can be
// told to be that one. Records nest: what an inner one keeps reaches the outer one too.
class ImageWriteRecord {
public:
    explicit ImageWriteRecord(PluginState& state);
    ~ImageWriteRecord();
    ImageWriteRecord(const ImageWriteRecord&) = delete;
    ImageWriteRecord& operator=(const ImageWriteRecord&) = delete;

    const std::map<int32_t, uint16_t>& Words() const { return words_; }

private:
    PluginState& state_;
    std::map<int32_t, uint16_t>* outer_;
    std::map<int32_t, uint16_t> words_;
};

// True when the image holds every one of these words (offset: word); true for none. Reads the
// image: only for an image the library holds as valid (one opened or uploaded), else the library
// shows its box.
bool ImageHoldsWords(PluginState& state, const std::map<int32_t, uint16_t>& words);

// Stores Value as Count bytes, most significant first, at buffer[index] and advances index by
// Count; a value too large for Count bytes keeps its lowest bytes. A negative value raises
// AutomationError 6, bytes that would pass the buffer's end raise 9; neither writes anything.
void PutValueBytes(std::span<uint8_t> buffer, int32_t& index, double value, int32_t count);

} // namespace kiv
