// Word, text and byte access to the configuration image through the real link library.
#include "ImageSupport.h"

#include <cmath>
#include <limits>

#include "platform/AutomationError.h"
#include "plugin/document/ImageAccess.h"

namespace kivdoc {
namespace {

class ImageAccess : public ImageFixture {};

int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const qel::AutomationError& e) {
        return e.number();
    }
    return 0;
}

TEST_F(ImageAccess, WordsAreUnsignedBigEndianAtAnyOffset) {
    kiv::SetImageWord(state, 101, 65535);
    kiv::SetImageWord(state, 200, 0x1234);
    kiv::SetImageWord(state, kiv::kLastWordOffset, 0xABCD);
    const Bytes image = saved();
    EXPECT_EQ(image[101], 0xFF);
    EXPECT_EQ(image[102], 0xFF);
    EXPECT_EQ(image[200], 0x12);
    EXPECT_EQ(image[201], 0x34);
    EXPECT_EQ(image[16366], 0xAB);
    EXPECT_EQ(image[16367], 0xCD);
    EXPECT_EQ(kiv::GetImageWord(state, 101), 65535);
    EXPECT_EQ(kiv::GetImageWord(state, 100), 0x00FF);
    EXPECT_EQ(kiv::GetImageWord(state, 201), 0x3400);
}

TEST_F(ImageAccess, RefusesOffsetsOutsideTheImageAndValuesOutsideAWord) {
    struct Case {
        int32_t offset;
        double value;
        int error;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{-1, 1, 9}, Case{16367, 1, 9}, Case{20000, 1, 9},
                          Case{16366, 65536, 6}, Case{0, -1, 6}, Case{0, nan, 6}}) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.value));
        EXPECT_EQ(errorOf([&] { kiv::SetImageWord(state, c.offset, c.value); }), c.error);
    }
    EXPECT_EQ(saved(), zeroImage());
    EXPECT_EQ(errorOf([&] { kiv::GetImageWord(state, 16367); }), 9);
    EXPECT_EQ(errorOf([&] { kiv::GetImageWord(state, -2); }), 9);
    // A text field that would pass the end is refused before its first word.
    EXPECT_EQ(errorOf([&] { kiv::WriteImageText(state, 16350, "x"); }), 9);
    EXPECT_EQ(saved(), zeroImage());
}

TEST_F(ImageAccess, TextFieldStoresEighteenBytesPairSwapped) {
    struct Case {
        std::string text;
        Bytes field; // the 20 bytes at 1024
        std::string readBack;
    };
    const std::vector<Case> cases = {
        {"Node", {0x6F, 0x4E, 0x65, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Node"},
        {"Pump3", {'u', 'P', 'p', 'm', 0, '3', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Pump3"},
        {"ABCDEFGHIJKLMNOPQRS",
         {'B', 'A', 'D', 'C', 'F', 'E', 'H', 'G', 'J', 'I',
          'L', 'K', 'N', 'M', 'P', 'O', 'R', 'Q', 0,   0},
         "ABCDEFGHIJKLMNOPQR"},
        {"ABCDEFGHIJKLMNOPQRSTUVW",
         {'B', 'A', 'D', 'C', 'F', 'E', 'H', 'G', 'J', 'I',
          'L', 'K', 'N', 'M', 'P', 'O', 'R', 'Q', 0,   0},
         "ABCDEFGHIJKLMNOPQR"},
        {"", Bytes(20, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes dirty = zeroImage();
        std::fill(dirty.begin() + 1020, dirty.begin() + 1050, 0xEE);
        load(dirty);
        kiv::WriteImageText(state, 1024, c.text);
        const Bytes image = saved();
        EXPECT_EQ(Bytes(image.begin() + 1024, image.begin() + 1044), c.field);
        EXPECT_EQ(image[1023], 0xEE); // neighbours untouched
        EXPECT_EQ(image[1044], 0xEE);
        EXPECT_EQ(kiv::ReadImageText(state, 1024), c.readBack);
    }
}

TEST_F(ImageAccess, ReadingStopsAtTheFirstZeroByte) {
    struct Case {
        Bytes field;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{'B', 0, 'D', 'C'}, ""},               // first byte (stored second) zero
        {{0, 'A', 0, 'C'}, "A"},                // a zero in the middle cuts
        {Bytes(20, 'x'), std::string(20, 'x')}, // no zero at all: the whole field
    };
    for (const Case& c : cases) {
        Bytes image = zeroImage();
        std::copy(c.field.begin(), c.field.end(), image.begin() + 1024);
        load(image);
        EXPECT_EQ(kiv::ReadImageText(state, 1024), c.text);
    }
}

TEST_F(ImageAccess, TextsFollowTheCodePageOfTheLanguage) {
    language.setLCID(1049); // Russian: Windows-1251
    kiv::WriteImageText(state, 1044, "Насос");
    const Bytes image = saved();
    EXPECT_EQ(Bytes(image.begin() + 1044, image.begin() + 1050),
              (Bytes{0xE0, 0xCD, 0xEE, 0xF1, 0x00, 0xF1}));
    EXPECT_EQ(kiv::ReadImageText(state, 1044), "Насос");
}

// A name fits when its text field gives it back as written: characters of the language's code page
// only, 18 bytes of them. Each case is also written to the image and read back, so the rule says
// what the field really does.
TEST_F(ImageAccess, ANameFitsWhenItsFieldGivesItBackAsWritten) {
    struct Case {
        int32_t lcid;
        std::string name;
        std::string character; // the one named as not kept
        bool tooLong;
        std::string asRead;
    };
    const std::string eighteen = "Cooling tower no 2";
    const std::vector<Case> cases = {
        // Windows-1252 (English): umlauts and the euro sign are kept, Greek and Cyrillic are not.
        {1033, "Pümpe€", "", false, "Pümpe€"},
        {1033, "VΩx", "Ω", false, "V?x"},
        {1033, "Насос", "Н", false, "?????"},
        {1033, "Why?", "", false, "Why?"},
        {1033, eighteen, "", false, eighteen},
        {1033, "Kühlturm Nord €€€€", "", false, "Kühlturm Nord €€€€"},
        {1033, eighteen + "!", "", true, eighteen},
        {1033, "Cooling tower no Ω", "Ω", false, "Cooling tower no ?"},
        {1033, eighteen + "Ω", "Ω", true, eighteen},
        // The code page follows the language: Windows-1251 (Russian), Windows-1253 (Greek).
        {1049, "Насос", "", false, "Насос"},
        {1049, "Pümpe", "ü", false, "P?mpe"},
        {1032, "VΩx", "", false, "VΩx"},
        // Windows-1258 (Vietnamese) joins a letter and a combining mark written after it into one
        // letter: each comes back alone, the two together do not.
        {1066, "Cafe\u0301", "\u0301", false, "Caf\u00e9"},
        {1066, "Caf\u00e9", "", false, "Caf\u00e9"},
        // Two bytes a letter (Japanese, code page 932): nine of them fill the field.
        {1041, "ポンプポンプポンプ", "", false, "ポンプポンプポンプ"},
        {1041, "ポンプポンプポンプ1", "", true, "ポンプポンプポンプ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lcid) + " " + c.name);
        language.setLCID(c.lcid);
        const kiv::ImageTextFit fit = kiv::FitImageText(state, c.name);
        EXPECT_EQ(fit.character, c.character);
        EXPECT_EQ(fit.tooLong(), c.tooLong);
        EXPECT_EQ(fit.fits(), c.character.empty() && !c.tooLong);
        EXPECT_EQ(fit.asRead, c.asRead);
        kiv::WriteImageText(state, 1044, c.name);
        EXPECT_EQ(kiv::ReadImageText(state, 1044), c.asRead);
    }
}

TEST_F(ImageAccess, PutValueBytesPacksMostSignificantFirst) {
    struct Case {
        double value;
        int32_t count;
        Bytes bytes;
    };
    for (const Case& c : {Case{16909060, 4, {1, 2, 3, 4}}, Case{300, 2, {0x01, 0x2C}},
                          Case{0x1FF, 1, {0xFF}}, Case{70000, 2, {0x11, 0x70}}}) {
        SCOPED_TRACE(c.value);
        Bytes buffer(6, 0xAA);
        int32_t index = 1;
        kiv::PutValueBytes(buffer, index, c.value, c.count);
        EXPECT_EQ(index, 1 + c.count);
        EXPECT_EQ(Bytes(buffer.begin() + 1, buffer.begin() + 1 + c.count), c.bytes);
        EXPECT_EQ(buffer[0], 0xAA);
    }
    Bytes buffer(4, 0);
    int32_t index = 0;
    EXPECT_EQ(errorOf([&] { kiv::PutValueBytes(buffer, index, -1, 2); }), 6);
    index = 3;
    EXPECT_EQ(errorOf([&] { kiv::PutValueBytes(buffer, index, 1, 2); }), 9);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(buffer, Bytes(4, 0));
}

} // namespace
} // namespace kivdoc
