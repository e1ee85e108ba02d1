/*
 * Tests a small binary file handler that stores integers as four little-endian bytes and texts as
 * a four-byte count followed by 8-bit characters. A file is opened, read or written through one
 * moving position, and closed. The expected bytes are spelled out, so a change of the file format
 * fails here. Failures are checked by their Visual Basic error numbers, such as 62 for reading
 * past the end.
 */
#include "plugin/model/OCFileHandler.h"

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "platform/AutomationError.h"
#include "testing/TestErrors.h"

using kiv::OCFileHandler;
using kivtest::le32;
using kivtest::readBytes;
using kivtest::TempDir;
using kivtest::writeBytes;
using qel::test::errorNumberOf;

namespace {

TEST(OCFileHandler, WritesFieldsInCallOrderWithExactBytes) {
    TempDir dir;
    const auto p = dir / "f.bin";
    OCFileHandler h;
    h.OpenIt(p.string());
    h.AppendLong(1);
    h.AppendLong(-1);
    h.AppendString("");
    h.AppendString("Xyz");
    h.AppendString("\xC3\x84"); // one character, one byte in the 8-bit code page
    h.CloseIt();
    // The length 24 is passed explicitly because the literal contains zero bytes and would
    // otherwise end at the first one. It is 4 + 4 + 4 for the integers and the empty text, 4 + 3
    // for Xyz and 4 + 1 for the last character.
    EXPECT_EQ(readBytes(p), std::string("\x01\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0\x03\0\0\0Xyz"
                                        "\x01\0\0\0\xC4",
                                        24));
}

TEST(OCFileHandler, ReadsBackWithOneSharedPosition) {
    TempDir dir;
    const auto p = dir / "f.bin";
    writeBytes(p, le32(-7) + le32(3) + "abc" + le32(1) + "\xC4");
    OCFileHandler h;
    h.OpenIt(p.string());
    EXPECT_EQ(h.ReadLong(), -7);
    EXPECT_EQ(h.ReadString(), "abc");      // follows the integer, not the file start
    EXPECT_EQ(h.ReadString(), "\xC3\x84"); // Windows-1252 0xC4 is A with diaeresis
    // At the end: 0 and the empty text, as the file format's readers expect.
    EXPECT_EQ(h.ReadLong(), 0);
    EXPECT_EQ(h.ReadString(), "");
    h.CloseIt();
}

TEST(OCFileHandler, OpenCreatesAMissingFileAndNeverShortensOne) {
    TempDir dir;
    const auto p = dir / "new.bin";
    {
        OCFileHandler h;
        h.OpenIt(p.string());
        EXPECT_TRUE(std::filesystem::exists(p));
        EXPECT_EQ(h.ReadLong(), 0);
        h.CloseIt();
    }
    writeBytes(p, le32(5) + le32(6));
    OCFileHandler h;
    h.OpenIt(p.string());
    // Despite its name the call writes at the current position, which is the file start after
    // opening: 9 replaces 5, and the 6 behind it stays.
    h.AppendLong(9);
    h.CloseIt();
    EXPECT_EQ(readBytes(p), le32(9) + le32(6));
}

TEST(OCFileHandler, CorruptOrTruncatedContentIsAnError) {
    struct Case {
        const char* what;
        std::string bytes;
        int expectedError;
    };
    // A negative count is an invalid argument (5), while a count larger than the remaining bytes
    // is a read past the end (62).
    const Case cases[] = {
        {"negative text count", le32(-2) + "ab", 5},
        {"count beyond the end", le32(10) + "abc", 62},
        {"huge count", le32(0x7FFFFFFF) + "abc", 62},
        {"integer cut short", std::string("\x01\x02", 2), 62},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = dir / "bad.bin";
        writeBytes(p, c.bytes);
        OCFileHandler h;
        h.OpenIt(p.string());
        // Two bytes cannot even hold a text count, so this case reads an integer. A partial
        // integer is an error, unlike the 0 returned exactly at the end.
        if (c.bytes.size() >= 4) {
            EXPECT_EQ(errorNumberOf([&] { h.ReadString(); }), c.expectedError);
        } else {
            EXPECT_EQ(errorNumberOf([&] { h.ReadLong(); }), c.expectedError);
        }
    }
}

TEST(OCFileHandler, StrictModeReportsAReadAtTheEnd) {
    TempDir dir;
    const auto p = dir / "f.bin";
    writeBytes(p, le32(4));
    OCFileHandler h;
    h.setStrict(true);
    h.OpenIt(p.string());
    EXPECT_EQ(h.ReadLong(), 4);
    // The same read at the end gives 0 without strict mode. The failure leaves the position at the
    // end, so the text read fails too.
    EXPECT_EQ(errorNumberOf([&] { h.ReadLong(); }), 62);
    EXPECT_EQ(errorNumberOf([&] { h.ReadString(); }), 62);
}

TEST(OCFileHandler, PlatformFailuresAreRaisedWithTheirPath) {
    TempDir dir;
    OCFileHandler h;
    try {
        h.OpenIt((dir / "no-such-folder" / "f.bin").string());
        FAIL() << "opening below a missing folder must fail";
    } catch (const qel::AutomationError& e) {
        // 76 is "Path not found"; the description must name the path that failed.
        EXPECT_EQ(e.number(), 76);
        EXPECT_NE(e.description().find("no-such-folder"), std::string::npos);
    }
    // A failed OpenIt leaves the handler without a file, so writing raises 52, "Bad file name or
    // number".
    EXPECT_EQ(errorNumberOf([&] { h.AppendLong(1); }), 52); // nothing open
}

} // namespace
