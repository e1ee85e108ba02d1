/*
 * Pins down how locale ids, locale names and ANSI code pages map to each other, and how text in
 * those code pages converts to and from UTF-8. Lookups answer an unknown locale with an empty
 * optional, while the require and conversion calls raise an AutomationError for it or for an
 * unknown code page. A character that cannot be converted is no error and becomes '?'. The ANSI
 * code page is shared state, so the test that overrides it puts the default back at its end.
 */
#include "platform/CodePage.h"
#include "platform/AutomationError.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace qel;

TEST(CodePage, LocaleTable) {
    struct Case {
        uint32_t lcid;
        const char* name;
        int codePage;
    } cases[] = {
        {1033, "en-US", 1252}, {2057, "en-GB", 1252}, {1031, "de-DE", 1252}, {1036, "fr-FR", 1252},
        {1040, "it-IT", 1252}, {3082, "es-ES", 1252}, {1043, "nl-NL", 1252}, {1053, "sv-SE", 1252},
        {1044, "nb-NO", 1252}, {1030, "da-DK", 1252}, {1035, "fi-FI", 1252}, {1045, "pl-PL", 1250},
        {1029, "cs-CZ", 1250}, {1038, "hu-HU", 1250}, {1049, "ru-RU", 1251}, {1058, "uk-UA", 1251},
        {1032, "el-GR", 1253}, {1055, "tr-TR", 1254}, {1041, "ja-JP", 932},  {2052, "zh-CN", 936},
        {1028, "zh-TW", 950},  {1042, "ko-KR", 949},  {1046, "pt-BR", 1252}, {2070, "pt-PT", 1252}};
    for (const auto& c : cases) {
        EXPECT_EQ(codePageForLcid(c.lcid), c.codePage) << c.lcid;
        EXPECT_EQ(localeNameForLcid(c.lcid), c.name) << c.lcid;
        EXPECT_EQ(lcidForLocaleName(c.name), c.lcid) << c.name;
    }
    // A second id for Spanish: the name es-ES leads back to 3082 in the table, so only the code
    // page is checked for this one.
    EXPECT_EQ(codePageForLcid(1034), 1252);
    // POSIX spellings work too: the underscore counts as a hyphen, and an encoding or modifier
    // suffix is ignored.
    EXPECT_EQ(lcidForLocaleName("de_DE.UTF-8"), 1031u);
    EXPECT_EQ(lcidForLocaleName("ru_RU@euro"), 1049u);
    EXPECT_EQ(lcidForLocaleName("xx-YY"), std::nullopt);
    EXPECT_EQ(lcidForQLocale(QLocale(QLocale::German, QLocale::Germany)), 1031u);
    EXPECT_EQ(lcidForQLocale(QLocale(QLocale::German, QLocale::Belgium)), 1031u)
        << "falls back to the language";
    // A language without an entry of its own ends at US English instead of an empty result.
    EXPECT_EQ(lcidForQLocale(QLocale(QLocale::Zulu, QLocale::SouthAfrica)), 1033u);
    EXPECT_TRUE(codePageForLcid(0).has_value()) << "0 stands for the user's default";
}

TEST(CodePage, UnknownLocaleAndCodePageRaiseInvalidCall) {
    EXPECT_EQ(codePageForLcid(0x9999), std::nullopt);
    // The unary plus turns each lambda into a plain function pointer. Without it the three have
    // different types and the braced list cannot be deduced.
    for (auto f : {+[] { requireCodePageForLcid(0x9999); }, +[] { toUtf8("x", 12345); },
                   +[] { fromUtf8("x", 999); }}) {
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.number(), rterr::InvalidCall);
        }
    }
    EXPECT_EQ(requireCodePageForLcid(1049), 1251);
}

TEST(CodePage, Windows1252RoundTrip) {
    std::string all;
    // The counter is an int because an 8-bit one would wrap at 0xFF and never end the loop. The
    // bytes left out are DEL and the five that Windows-1252 leaves unassigned.
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            all += static_cast<char>(b);
    const std::string utf8 = toUtf8(all);
    EXPECT_NE(utf8.find("€"), std::string::npos);
    EXPECT_NE(utf8.find("ÀÁÂÃÄÅÆ"), std::string::npos);
    EXPECT_EQ(fromUtf8(utf8), all);
    EXPECT_EQ(toUtf8("\x80\x9f\xe9", 1252), "€Ÿé");
    // Bytes without a character and characters without a byte become '?'.
    EXPECT_EQ(toUtf8("a\x81z", 1252), "a?z");
    EXPECT_EQ(fromUtf8("a€ж中z", 1252), "a\x80??z");
    EXPECT_EQ(fromUtf8("bad\xff\xfeutf8", 1252), "bad??utf8");
    EXPECT_EQ(toUtf8("", 1252), "");
}

TEST(CodePage, CyrillicThroughLocale1049) {
    const int cp = requireCodePageForLcid(1049);
    const std::string bytes = "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0!"; // "Привет, мир!"
    EXPECT_EQ(toUtf8(bytes, cp), "Привет, мир!");
    EXPECT_EQ(fromUtf8("Привет, мир!", cp), bytes);
    // The euro sign is 0x88 in this code page but 0x80 in 1252, and é has no byte here.
    EXPECT_EQ(fromUtf8("Ё ё € é", cp), "\xa8 \xb8 \x88 ?");
}

TEST(CodePage, LackingCharactersAreNamedOnceInTheirOrder) {
    using List = std::vector<std::string>;
    EXPECT_EQ(lackingCharacters("äöß1", 1252), List{});
    EXPECT_EQ(lackingCharacters("äöß1ä", 1251), (List{"ä", "ö", "ß"}));
    EXPECT_EQ(lackingCharacters("дцЯ1", 1251), List{});
    // A real question mark belongs to the code page and is not listed, so it cannot be mistaken
    // for a replaced character.
    EXPECT_EQ(lackingCharacters("пароль?", 1252), (List{"п", "а", "р", "о", "л", "ь"}));
    EXPECT_EQ(lackingCharacters("a€中", 932), List{"€"});
    EXPECT_EQ(lackingCharacters("", 1251), List{});
    EXPECT_THROW(lackingCharacters("x", 4711), AutomationError);
}

TEST(CodePage, JapaneseMultiByteRoundTrip) {
    const std::string sjis = "\x83\x65\x83\x58\x83\x67"; // "テスト"
    EXPECT_EQ(toUtf8(sjis, 932), "テスト");
    EXPECT_EQ(fromUtf8("テスト", 932), sjis);
    // 0x83 opens a two-byte character; with nothing after it, it gives a single '?'.
    EXPECT_EQ(toUtf8("ab\x83", 932), "ab?") << "a cut-off sequence at the end";
}

TEST(CodePage, AnsiCodePageFollowsOverride) {
    const int localeDefault = ansiCodePage();
    EXPECT_GT(localeDefault, 0);
    setAnsiCodePage(1251);
    EXPECT_EQ(ansiCodePage(), 1251);
    EXPECT_THROW(setAnsiCodePage(4711), AutomationError);
    EXPECT_EQ(ansiCodePage(), 1251) << "a refused code page changes nothing";
    // Zero removes the override, so tests that run later see the locale's default again.
    setAnsiCodePage(0);
    EXPECT_EQ(ansiCodePage(), localeDefault);
}
