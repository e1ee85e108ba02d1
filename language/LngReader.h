#pragma once
// One language file ("*.lng") of the language control; not part of the library's public API.
//
// A file is UTF-16LE when it starts with FF FE, else 8-bit text in the ANSI code page of the user
// interface locale. Lines end with CR LF; an entry is key=value with the key at the start of the
// line, compared case-sensitively; the first line with a key counts.
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class LngReader {
public:
    // Files larger than this are not language files; Parse refuses them (error 7).
    static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024u * 1024u;

    std::string Path;  // full path of the file, set before Parse
    QString FileAppID; // value of "AppID"
    QString Caption;   // value of "Caption" (only when the AppID matched)
    int32_t LCIDCount = 0;
    int32_t FontFactor = 0; // 100 after Parse unless the file gives a positive "FontFactor"

    // Reads the file named by Path. A missing file is no error. Throws AutomationError 9 for an
    // empty file (or a UTF-16 mark alone) and for a matching file whose "LCIDs" is missing or not
    // positive, 6 for "LCIDs" above 32767 or a number outside 32 bits, 7 for a file too large.
    void Parse(const QString& AppID);

    // Text number ID; empty when no line has that key. Throws AutomationError 9 when the file was
    // never read.
    QString ResStr(int32_t ID) const;

    // Locale identifier at position 1..LCIDCount; 0 (get) or ignored (set) outside.
    int32_t LCID(int32_t Index) const;
    void setLCID(int32_t Index, int32_t value);

    int32_t lastLine() const {
        return lines_.isEmpty() ? 0 : static_cast<int32_t>(lines_.size() - 1);
    }

    // The number rule of the keys "LCIDs", "LCIDn" and "FontFactor": "?x<hex>" (at least three
    // characters, the second one x or X) is hexadecimal (-1 when not hex), anything else decimal
    // through single precision; rounded half to even; not a number gives 0. Throws
    // AutomationError 6 when the result does not fit 32 bits.
    static int32_t ParseNumberValue(const QString& value);

    // The 8-bit code page language files without a UTF-16 mark are read in.
    static int ansiCodePage();

private:
    static bool DetectUtf16(const std::string& bytes);
    int FindKeyLine(const QString& key) const;
    QString GetValue(const QString& key) const;
    int32_t GetNumber(const QString& key) const;
    static QString ValueAfterEquals(const QString& line);

    QStringList lines_; // position 0 is the empty line before the file's first line
    // For each key (the text before a line's first "="), the first line that has it: the same
    // answer as a search from line 1 on, for every key without "=".
    QHash<QString, int> firstLineOfKey_;
    std::vector<int32_t> lcids_;
};

// Hex text of any length without prefix to a number, in groups of four digits; -1 when the text is
// not hex, 0 for the empty text.
double hexTextToDouble(const QString& text);

} // namespace qel
