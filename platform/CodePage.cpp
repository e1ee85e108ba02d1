/*
 * Converts text between UTF-8 and numbered code pages with iconv, and finds the code page that
 * belongs to a locale. One table links locale identifiers, names and code pages, and all lookups
 * scan it from the top, so its order decides ties. A conversion first turns the page number into
 * an iconv name, then opens a converter and runs the shared loop in convert(). Unknown pages
 * throw, while characters that cannot be converted become question marks. The only changeable
 * state is the process-wide override of the ANSI code page.
 */
#include "platform/CodePage.h"

#include "platform/AutomationError.h"

#include <QLocale>

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace qel {

namespace {

struct LocaleEntry {
    uint32_t lcid;
    const char* name;
    int codePage;
};

// Where two identifiers share a name, the first listed is the one a name maps to.
constexpr LocaleEntry kLocales[] = {
    {1033, "en-US", 1252}, {2057, "en-GB", 1252}, {4105, "en-CA", 1252}, {3081, "en-AU", 1252},
    {1031, "de-DE", 1252}, {3079, "de-AT", 1252}, {2055, "de-CH", 1252}, {1036, "fr-FR", 1252},
    {2060, "fr-BE", 1252}, {3084, "fr-CA", 1252}, {4108, "fr-CH", 1252}, {1040, "it-IT", 1252},
    {3082, "es-ES", 1252}, {1034, "es-ES", 1252}, {2058, "es-MX", 1252}, {1027, "ca-ES", 1252},
    {1043, "nl-NL", 1252}, {2067, "nl-BE", 1252}, {1053, "sv-SE", 1252}, {1044, "nb-NO", 1252},
    {1030, "da-DK", 1252}, {1035, "fi-FI", 1252}, {1039, "is-IS", 1252}, {1046, "pt-BR", 1252},
    {2070, "pt-PT", 1252}, {1045, "pl-PL", 1250}, {1029, "cs-CZ", 1250}, {1038, "hu-HU", 1250},
    {1051, "sk-SK", 1250}, {1060, "sl-SI", 1250}, {1050, "hr-HR", 1250}, {1048, "ro-RO", 1250},
    {1049, "ru-RU", 1251}, {1058, "uk-UA", 1251}, {1026, "bg-BG", 1251}, {1032, "el-GR", 1253},
    {1055, "tr-TR", 1254}, {1037, "he-IL", 1255}, {1025, "ar-SA", 1256}, {1061, "et-EE", 1257},
    {1062, "lv-LV", 1257}, {1063, "lt-LT", 1257}, {1066, "vi-VN", 1258}, {1054, "th-TH", 874},
    {1041, "ja-JP", 932},  {2052, "zh-CN", 936},  {1028, "zh-TW", 950},  {1042, "ko-KR", 949},
};

// Null means the page is not supported, which requireIconvName() turns into an error. A page newly
// used in kLocales needs a case here too, or conversions with it will throw.
const char* iconvName(int codePage) {
    switch (codePage) {
    case 874:
        return "WINDOWS-874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1252:
        return "CP1252";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 28591:
        return "ISO-8859-1";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

std::string normalizedName(std::string_view name) {
    std::string n(name);
    // "de_DE.UTF-8" and "de_DE@euro" name the same locale as "de-DE".
    n = n.substr(0, n.find_first_of(".@"));
    std::replace(n.begin(), n.end(), '_', '-');
    return n;
}

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char above 0x7F can have.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from, int codePage) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as -1, not null, so this check must come before the handle takes
    // ownership; otherwise the deleter would close an invalid descriptor.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw AutomationError(rterr::InvalidCall, "CodePage",
                              "Code page " + std::to_string(codePage) + " is not available");
    return IconvHandle(cd);
}

const char* requireIconvName(int codePage) {
    const char* name = iconvName(codePage);
    if (name == nullptr)
        throw AutomationError(rterr::InvalidCall, "CodePage",
                              "Unknown code page " + std::to_string(codePage));
    return name;
}

// Length announced by the lead byte: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte or an
// invalid lead gives 1, so the caller still moves on.
size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Converts all of input; a sequence the converter refuses becomes one '?' and the walk goes on.
std::string convert(iconv_t cd, std::string_view input, bool inputIsUtf8) {
    std::string out;
    out.reserve(input.size() * 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Saved at once, because the append below may allocate and change errno.
        int err = errno;
        // Whatever was converted before an error is kept.
        out.append(buffer, o);
        if (r != static_cast<size_t>(-1))
            continue;
        // The buffer is full but the input is fine. iconv has already advanced in and inLeft, so
        // the next round carries on from there.
        if (err == E2BIG)
            continue;
        // EILSEQ or EINVAL (a cut-off sequence at the end): replace and step over it.
        size_t skip = inputIsUtf8 ? utf8SequenceLength(static_cast<unsigned char>(*in)) : 1;
        // Keeps the step within the input: a three-byte lead with only two bytes left skips two.
        // The lower bound of 1 guarantees progress.
        skip = std::min(std::max<size_t>(skip, 1), inLeft);
        out += '?';
        in += skip;
        inLeft -= skip;
        // Puts the converter back into its initial state, so the refused sequence does not affect
        // what follows.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    // A last call without input writes out anything the converter still holds back; without it the
    // end of the text could be lost.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, o);
    return out;
}

} // namespace

std::optional<int> codePageForLcid(uint32_t lcid) {
    // These three identifiers stand for a default and not for a language, so they are resolved
    // through the user's locale.
    if (lcid == 0 || lcid == 1024 || lcid == 2048) {
        uint32_t user = userDefaultLcid();
        // Without this check, a user locale that is itself one of the three would recurse without
        // end.
        if (user == 0 || user == 1024 || user == 2048)
            return kDefaultCodePage;
        return codePageForLcid(user);
    }
    for (const LocaleEntry& e : kLocales)
        if (e.lcid == lcid)
            return e.codePage;
    return std::nullopt;
}

int requireCodePageForLcid(uint32_t lcid) {
    if (auto cp = codePageForLcid(lcid))
        return *cp;
    throw AutomationError(rterr::InvalidCall, "CodePage",
                          "Invalid procedure call or argument: no code page for locale " +
                              std::to_string(lcid));
}

std::optional<uint32_t> lcidForLocaleName(std::string_view name) {
    const std::string n = normalizedName(name);
    // "es_ES.UTF-8" is normalized to "es-ES" and gives 3082, which is listed before 1034.
    for (const LocaleEntry& e : kLocales)
        if (equalIgnoringCase(e.name, n))
            return e.lcid;
    return std::nullopt;
}

// Looks in the table only: the default identifiers 0, 1024 and 2048 give no name here, unlike in
// codePageForLcid().
std::optional<std::string> localeNameForLcid(uint32_t lcid) {
    for (const LocaleEntry& e : kLocales)
        if (e.lcid == lcid)
            return std::string(e.name);
    return std::nullopt;
}

uint32_t lcidForQLocale(const QLocale& locale) {
    const std::string name = locale.name().toStdString();
    if (auto exact = lcidForLocaleName(name))
        return *exact;
    // With no exact match, the first entry of the same language is taken: "en_NZ" is cut to "en"
    // and gives 1033. A name with no known language, such as "C", ends at 1033 as well.
    const std::string language = normalizedName(name).substr(0, normalizedName(name).find('-'));
    for (const LocaleEntry& e : kLocales) {
        std::string_view en(e.name);
        if (equalIgnoringCase(en.substr(0, en.find('-')), language))
            return e.lcid;
    }
    return 1033;
}

uint32_t userDefaultLcid() {
    return lcidForQLocale(QLocale::system());
}

namespace {
// Zero means no override, so ansiCodePage() then works from the user's locale on each call.
std::atomic<int> ansiOverride{0};
}

int ansiCodePage() {
    if (int cp = ansiOverride.load(); cp != 0)
        return cp;
    return codePageForLcid(userDefaultLcid()).value_or(kDefaultCodePage);
}

void setAnsiCodePage(int codePage) {
    // Zero clears the override unchecked. Any other page is checked before the store, so an
    // unknown one throws and leaves the old setting in place.
    if (codePage != 0)
        requireIconvName(codePage);
    ansiOverride.store(codePage);
}

std::string toUtf8(std::string_view bytes, int codePage) {
    const char* name = requireIconvName(codePage);
    IconvHandle cd = openConverter("UTF-8", name, codePage);
    // Only for UTF-8 input can convert() step over a whole refused sequence; for other pages it
    // steps one byte at a time.
    return convert(static_cast<iconv_t>(cd.get()), bytes, codePage == 65001);
}

std::string fromUtf8(std::string_view utf8, int codePage) {
    const char* name = requireIconvName(codePage);
    IconvHandle cd = openConverter(name, "UTF-8", codePage);
    return convert(static_cast<iconv_t>(cd.get()), utf8, true);
}

std::vector<std::string> lackingCharacters(std::string_view utf8, int codePage) {
    // A character the page lacks comes back as '?' and so differs from the original, while a real
    // question mark survives. An unknown page throws here, even for empty text.
    auto comesBack = [codePage](std::string_view text) {
        return toUtf8(fromUtf8(text, codePage), codePage) == text;
    };
    std::vector<std::string> lacking;
    // If the whole text survives, the conversions for each single character are skipped.
    if (comesBack(utf8))
        return lacking;
    for (size_t at = 0; at < utf8.size();) {
        size_t end = at + 1;
        // Continuation bytes have the form 10xxxxxx, so end stops at the next lead byte. A letter
        // followed by a three-byte character gives the ranges 0 to 1 and 1 to 4.
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        const std::string character(utf8.substr(at, end - at));
        // The search comes first, so a character already listed is not converted again and appears
        // once, in order of first occurrence.
        if (std::find(lacking.begin(), lacking.end(), character) == lacking.end() &&
            !comesBack(character))
            lacking.push_back(character);
        at = end;
    }
    return lacking;
}

} // namespace qel
