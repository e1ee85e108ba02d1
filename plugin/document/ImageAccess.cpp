/*
 * Moves words, texts and whole images between the engine and the link library's function table.
 * Writes go through SetImageWord and reads through GetImageWord, so range checks, sign conversion
 * and the record of written words sit in one place. Texts are converted to the code page of the
 * session's language control; textAsRead repeats that path without touching the image, which lets
 * FitImageText compare a name with what its field would return. PutValueBytes stands apart: it
 * fills a caller's buffer.
 */
#include "plugin/document/ImageAccess.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "language/Parlance.h"
#include "platform/AutomationError.h"
#include "platform/CodePage.h"
#include "plugin/document/PluginState.h"
#include "plugin/model/gwycfgDecl.h"

namespace kiv {

namespace {

constexpr const char* kImageSource = "ConfigImage";

[[noreturn]] void overflow(const std::string& what) {
    throw qel::AutomationError(qel::rterr::Overflow, kImageSource, "Overflow: " + what);
}

// Checks the range alone, so an odd offset passes: 16366 is accepted, 16367 is refused because the
// word's second byte would lie past the end.
void requireWordOffset(int32_t offset) {
    if (offset < 0 || offset > kLastWordOffset) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kImageSource,
                                   "Subscript out of range: image offset " +
                                       std::to_string(offset));
    }
}

// Whole number as the conversions of values do it (halves to even); NaN counts as outside.
bool wholeInRange(double value, double low, double high, int64_t& out) {
    // Rounding comes before the range test: -0.5 becomes 0 and passes for a word, 65535.5 becomes
    // 65536 and fails.
    const double r = std::nearbyint(value);
    // Negated on purpose: comparisons with NaN are false, so NaN is refused here and never reaches
    // the integer cast.
    if (!(r >= low && r <= high)) {
        return false;
    }
    out = static_cast<int64_t>(r);
    return true;
}

// The first `count` characters of a UTF-8 text (a character is a lead byte and its followers).
std::string firstCharacters(const std::string& text, size_t count) {
    // The cut falls at the lead byte of character count + 1, so the last kept character keeps its
    // followers.
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

// The bytes of the UTF-8 character that starts at `at`: its lead byte and its followers.
size_t characterLength(const std::string& text, size_t at) {
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return end - at;
}

// Makes the same cuts in the same order as WriteImageText and ReadImageText together: 20
// characters, 18 bytes of the code page, then the first zero byte. A 19-letter ASCII name comes
// back as its first 18 letters.
std::string textAsRead(int codePage, const std::string& text) {
    std::string bytes = qel::fromUtf8(firstCharacters(text, kImageTextBytes), codePage);
    bytes.resize(std::min<size_t>(bytes.size(), kImageTextStored));
    bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
    return bytes.empty() ? bytes : qel::toUtf8(bytes, codePage);
}

} // namespace

int LanguageCodePage(const qel::Parlance& language) {
    return qel::requireCodePageForLcid(static_cast<uint32_t>(language.LCID()));
}

int ImageCodePage(const PluginState& state) {
    return LanguageCodePage(state.Language());
}

// The value is tested before the offset, so error 6 wins when both are out of range.
void SetImageWord(PluginState& state, int32_t offset, double value) {
    int64_t word = 0;
    if (!wholeInRange(value, 0.0, 65535.0, word)) {
        overflow("image word " + std::to_string(value) + " at offset " + std::to_string(offset));
    }
    requireWordOffset(offset);
    const GwycomTable& api = state.Link().api();
    // The library takes a signed word: 40000 is passed as -25536, the same 16 bits, and
    // GetImageWord turns it back.
    requireEntry(api.SetConfigValue, "GWYCOM_SetConfigValue")(
        offset, static_cast<int16_t>(static_cast<uint16_t>(word)));
    if (state.ImageWrites) {
        (*state.ImageWrites)[offset] = static_cast<uint16_t>(word);
    }
}

// Takes the state's recording slot and remembers the previous holder. Nested records must
// therefore end in reverse order of creation, as local variables do, or the slot would point at a
// map that is gone.
ImageWriteRecord::ImageWriteRecord(PluginState& state) : state_(state), outer_(state.ImageWrites) {
    state_.ImageWrites = &words_;
}

ImageWriteRecord::~ImageWriteRecord() {
    state_.ImageWrites = outer_;
    if (outer_) {
        // The inner record's value replaces an older one at the same offset. This also runs while
        // an exception unwinds, since those words did reach the image.
        for (const auto& [offset, word] : words_) {
            (*outer_)[offset] = word;
        }
    }
}

bool ImageHoldsWords(PluginState& state, const std::map<int32_t, uint16_t>& words) {
    return std::ranges::all_of(words, [&](const auto& w) {
        return GetImageWord(state, w.first) == static_cast<int32_t>(w.second);
    });
}

int32_t GetImageWord(PluginState& state, int32_t offset) {
    requireWordOffset(offset);
    const GwycomTable& api = state.Link().api();
    return static_cast<uint16_t>(
        requireEntry(api.iGetConfigValue, "GWYCOM_iGetConfigValue")(offset));
}

std::vector<uint8_t> ReadWholeImage(PluginState& state) {
    std::vector<uint8_t> bytes(kImageBytes, 0);
    for (int32_t offset = 0; offset < kImageBytes; offset += 2) {
        const int32_t word = GetImageWord(state, offset);
        // High byte first: the word 0x1234 at offset 0 becomes the bytes 0x12, 0x34.
        bytes[static_cast<size_t>(offset)] = static_cast<uint8_t>(word >> 8);
        bytes[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(word & 0xFF);
    }
    return bytes;
}

void WriteWholeImage(PluginState& state, std::span<const uint8_t> bytes) {
    if (bytes.size() != static_cast<size_t>(kImageBytes)) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kImageSource,
                                   "Subscript out of range: an image of " +
                                       std::to_string(bytes.size()) + " bytes");
    }
    for (int32_t offset = 0; offset < kImageBytes; offset += 2) {
        const auto at = static_cast<size_t>(offset);
        SetImageWord(state, offset, bytes[at] * 256.0 + bytes[at + 1]);
    }
}

void WriteImageText(PluginState& state, int32_t offset, const std::string& text) {
    requireWordOffset(offset);
    // Checks the field's last word too, before anything is written: 16348 is the highest offset
    // that fits, as 16348 + 18 = 16366.
    requireWordOffset(offset + kImageTextBytes - 2);
    std::string bytes = qel::fromUtf8(firstCharacters(text, kImageTextBytes), ImageCodePage(state));
    // Pads a short text with zeros and cuts a longer one, which a code page with several bytes per
    // character can produce.
    bytes.resize(kImageTextBytes, '\0');
    for (int32_t m = 0; m < kImageTextBytes / 2; ++m) {
        const bool stored = 2 * m < kImageTextStored;
        const auto low = stored ? static_cast<unsigned char>(bytes[2 * m]) : 0u;
        const auto high = stored ? static_cast<unsigned char>(bytes[2 * m + 1]) : 0u;
        // The second byte of a pair is the high one: "AB" gives the word 0x4241. ReadImageText
        // undoes the swap.
        SetImageWord(state, offset + 2 * m, high * 256.0 + low);
    }
}

std::string ReadImageText(PluginState& state, int32_t offset) {
    requireWordOffset(offset);
    requireWordOffset(offset + kImageTextBytes - 2);
    // All 20 bytes are read, so a field whose last word is not zero can give a text longer than 18
    // bytes.
    std::array<char, kImageTextBytes> bytes{};
    for (int32_t m = 0; m < kImageTextBytes / 2; ++m) {
        const int32_t word = GetImageWord(state, offset + 2 * m);
        bytes[2 * m] = static_cast<char>(word & 0xFF);
        bytes[2 * m + 1] = static_cast<char>(word >> 8);
    }
    std::string text(bytes.data(), bytes.size());
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text.empty() ? text : qel::toUtf8(text, ImageCodePage(state));
}

std::string ImageTextAsRead(const PluginState& state, const std::string& text) {
    return textAsRead(ImageCodePage(state), text);
}

ImageTextFit FitImageText(const PluginState& state, const std::string& text) {
    return FitImageText(ImageCodePage(state), text);
}

ImageTextFit FitImageText(int codePage, const std::string& text) {
    ImageTextFit fit;
    fit.codePage = codePage;
    fit.asRead = textAsRead(codePage, text);
    // Converted uncut, unlike asRead, so that the byte count shows by how much a text is too long.
    const std::string bytes = qel::fromUtf8(text, codePage);
    fit.bytes = bytes.size();
    // A text that comes back whole leaves character empty even when it is too long; tooLong()
    // tells that from the bytes.
    if (qel::toUtf8(bytes, codePage) == text) {
        return fit;
    }
    // Looked for one by one only when the whole text does not come back: first a character the
    // code page lacks, else the one at which the text stops coming back as written, a character
    // the code page joins with the one before it (an "e" and a combining acute come back as one
    // "é"). Either way the text does not fit.
    auto comesBack = [codePage](const std::string& part) {
        return qel::toUtf8(qel::fromUtf8(part, codePage), codePage) == part;
    };
    for (size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        if (const std::string character = text.substr(at, characterLength(text, at));
            !comesBack(character)) {
            fit.character = character;
            return fit;
        }
    }
    // The prefix grows by one character each time, so the first one that fails ends with the
    // character to report.
    for (size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        const size_t end = at + characterLength(text, at);
        if (!comesBack(text.substr(0, end))) {
            fit.character = text.substr(at, end - at);
            return fit;
        }
    }
    return fit;
}

void PutValueBytes(std::span<uint8_t> buffer, int32_t& index, double value, int32_t count) {
    // The upper bound stays just below the largest int64_t, which keeps the cast in wholeInRange
    // defined.
    int64_t rest = 0;
    if (!wholeInRange(value, 0.0, 9.2e18, rest)) {
        overflow("mailbox value " + std::to_string(value));
    }
    if (index < 0 || count < 0 ||
        static_cast<size_t>(index) + static_cast<size_t>(count) > buffer.size()) {
        throw qel::AutomationError(qel::rterr::SubscriptOutOfRange, kImageSource,
                                   "Subscript out of range: " + std::to_string(count) +
                                       " bytes at " + std::to_string(index) + " of " +
                                       std::to_string(buffer.size()));
    }
    // Filled from the last byte backwards: 4660 in two bytes gives 0x12, 0x34, and 70000 in two
    // bytes keeps 0x11, 0x70.
    for (int32_t b = count - 1; b >= 0; --b) {
        buffer[static_cast<size_t>(index + b)] = static_cast<uint8_t>(rest % 256);
        rest /= 256;
    }
    index += count;
}

} // namespace kiv
