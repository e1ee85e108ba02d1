#pragma once
// 8-bit texts in files, in the image and on the wire are converted at the edge, from the code page
// that belongs to a locale (LCID). Windows-1252 is the default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLocale;

namespace qel {

constexpr int kDefaultCodePage = 1252;

// The ANSI code page of a locale, e.g. 1033 -> 1252, 1049 -> 1251. Unknown LCID: nullopt.
std::optional<int> codePageForLcid(uint32_t lcid);

// As codePageForLcid, but an LCID without a known code page raises
// AutomationError(5, "CodePage", ...). LCID 0 and the system/user default identifiers (1024, 2048)
// stand for the user's default locale.
int requireCodePageForLcid(uint32_t lcid);

// The LCID of a locale name such as "en-US" or "de_DE" (nullopt if not in the table), and back.
std::optional<uint32_t> lcidForLocaleName(std::string_view name);
std::optional<std::string> localeNameForLcid(uint32_t lcid);

// The LCID of a Qt locale (language and territory), falling back to the language's primary LCID,
// then to 1033 (English, United States).
uint32_t lcidForQLocale(const QLocale& locale);
uint32_t userDefaultLcid();

// The code page of 8-bit texts in files, on the wire and in the image: the one of the user's
// locale (Windows-1252 when the locale has none in the table). setAnsiCodePage overrides it for
// the process (0: back to the locale's).
int ansiCodePage();
void setAnsiCodePage(int codePage);

// Conversions; bytes that cannot be converted become '?'. An unknown code page throws
// AutomationError(5, "CodePage", ...).
std::string toUtf8(std::string_view bytes, int codePage = kDefaultCodePage);
std::string fromUtf8(std::string_view utf8, int codePage = kDefaultCodePage);

// The characters of a UTF-8 text that the code page lacks: each one that does not come back from
// it as itself (fromUtf8 turns them into '?'), once, in the order of the text. Raises as
// fromUtf8.
std::vector<std::string> lackingCharacters(std::string_view utf8, int codePage);

} // namespace qel
