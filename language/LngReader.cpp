#include "LngReader.h"

#include "common/HexDouble.h"
#include "platform/AutomationError.h"
#include "platform/CodePage.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace qel {

namespace {

constexpr const char* kReaderSource = "LngReader";

[[noreturn]] void raise(int32_t number, const std::string& what) {
    throw AutomationError(number, kReaderSource, what);
}

// Rounds half to even and checks the 32-bit range.
int32_t roundToInt32(double value) {
    // Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(value);
    // The check follows the rounding, so 2147483647.4 still fits while 2147483647.5 becomes
    // 2147483648 and raises. NaN and infinity raise as well.
    if (!std::isfinite(r) || r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        r > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        raise(rterr::Overflow, "Overflow");
    }
    return static_cast<int32_t>(r);
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        raise(rterr::FileNotFound, "File not found: " + path.string());
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > LngReader::kMaxFileBytes)
        raise(rterr::OutOfMemory, "Language file too large: " + path.string());
    std::ifstream in(path, std::ios::binary);
    if (!in)
        raise(rterr::PathFileAccess, "Path/File access error: " + path.string());
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // If fewer bytes arrive than the size promised, the rest is cut off and no zero bytes reach
    // the parser.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

} // namespace

double hexTextToDouble(const QString& text) {
    // Characters beyond Latin-1 become "?", which is no hex digit either.
    const QByteArray latin1 = text.toLatin1();
    return HexToDouble(std::string_view(latin1.constData(), static_cast<size_t>(latin1.size())));
}

// Uses the default code page when none is known for the user's locale.
int LngReader::ansiCodePage() {
    return codePageForLcid(lcidForQLocale(QLocale())).value_or(kDefaultCodePage);
}

int32_t LngReader::ParseNumberValue(const QString& value) {
    // The second character marks a hexadecimal number: "0x409" passes "409" on. The bare "0x" is
    // too short for this branch and ends as 0 below.
    if (value.size() >= 3 && (value[1] == u'x' || value[1] == u'X'))
        return roundToInt32(hexTextToDouble(value.mid(2)));

    QByteArray text = value.trimmed().toLatin1();
    // from_chars knows only the point as decimal sign. "1,5" becomes 1.5 and is rounded to 2.
    text.replace(',', '.');
    if (text.isEmpty())
        return 0;
    const char first = text[0];
    // Also turns away words such as "inf" and "nan", which from_chars would accept as numbers.
    const bool numeric =
        (first >= '0' && first <= '9') || first == '.' || first == '-' || first == '+';
    if (!numeric)
        return 0;
    const char* begin = text.constData();
    // from_chars accepts a leading minus but no plus.
    if (*begin == '+')
        ++begin;
    const char* end = text.constData() + text.size();
    // Single precision holds whole numbers exactly only up to 16777216; 16777217 is read as
    // 16777216.
    float f = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, f);
    if (ec == std::errc::result_out_of_range)
        raise(rterr::Overflow, "Overflow");
    // The whole text must be a number: "12abc" gives 0, not 12.
    if (ec != std::errc() || ptr != end)
        return 0;
    return roundToInt32(static_cast<double>(f));
}

// The bytes are compared as unsigned, because where char is signed 0xFF would read as -1 and never
// match.
bool LngReader::DetectUtf16(const std::string& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xFE;
}

void LngReader::Parse(const QString& AppID) {
    const std::filesystem::path path(Path);
    std::error_code ec;
    // Without a file nothing changes, and the values from an earlier call stay.
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    FontFactor = 100;

    const std::string bytes = readWholeFile(path);
    QString text;
    if (DetectUtf16(bytes)) {
        if (bytes.size() < 4)
            raise(rterr::SubscriptOutOfRange, "Subscript out of range: empty language file");
        // A trailing odd byte is no character and is dropped.
        std::u16string units((bytes.size() - 2) / 2, u'\0');
        // Joins each pair low byte first, whatever the machine's own byte order: 41 04 becomes
        // 0x0441. The offset of 2 skips the byte order mark.
        for (size_t i = 0; i < units.size(); ++i) {
            const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i]);
            const auto hi = static_cast<unsigned char>(bytes[3 + 2 * i]);
            units[i] = static_cast<char16_t>(lo | (hi << 8));
        }
        text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
    } else {
        if (bytes.empty())
            raise(rterr::SubscriptOutOfRange, "Subscript out of range: empty language file");
        std::string utf8;
        // If the text cannot be converted with the locale's code page, the default one is tried;
        // an error from that second attempt reaches the caller.
        try {
            utf8 = toUtf8(bytes, ansiCodePage());
        } catch (const AutomationError&) {
            utf8 = toUtf8(bytes, kDefaultCodePage);
        }
        text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }

    // The added line break puts an empty line at index 0, so the file's lines count from 1 and 0
    // is free to mean "not found".
    lines_ = (QStringLiteral("\r\n") + text).split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    firstLineOfKey_.clear();
    for (qsizetype i = lines_.size() - 1; i >= 1; --i) {
        const qsizetype eq = lines_[i].indexOf(u'=');
        if (eq >= 0)
            firstLineOfKey_.insert(lines_[i].left(eq), static_cast<int>(i));
    }

    FileAppID = GetValue(QStringLiteral("AppID"));
    // For another application's file, FileAppID and the lines are already the new ones, while the
    // caption and the locale list keep their former values.
    if (FileAppID != AppID)
        return;

    Caption = GetValue(QStringLiteral("Caption"));
    const int32_t count = GetNumber(QStringLiteral("LCIDs"));
    const int32_t factor = GetNumber(QStringLiteral("FontFactor"));
    if (factor > 0)
        FontFactor = factor;
    if (count <= 0)
        raise(rterr::SubscriptOutOfRange, "Subscript out of range: no locale list in " + Path);
    if (count > 32767)
        raise(rterr::Overflow, "Overflow: too many locales in " + Path);

    // Filled on the side, since a number that overflows raises in the loop. The old list and its
    // count then still match each other.
    std::vector<int32_t> list(static_cast<size_t>(count), 0);
    for (int32_t i = 1; i <= count; ++i)
        list[static_cast<size_t>(i - 1)] = GetNumber(QStringLiteral("LCID") + QString::number(i));
    lcids_ = std::move(list);
    LCIDCount = count;
}

// An ID that the file lacks gives an empty string; only a reader without lines raises an error.
QString LngReader::ResStr(int32_t ID) const {
    if (lines_.isEmpty())
        raise(rterr::SubscriptOutOfRange, "Subscript out of range: language file not read");
    return GetValue(QString::number(ID));
}

int32_t LngReader::LCID(int32_t Index) const {
    // Index counts from 1. An index outside the list gives 0 here and is ignored by setLCID.
    if (Index < 1 || Index > LCIDCount || static_cast<size_t>(Index) > lcids_.size())
        return 0;
    return lcids_[static_cast<size_t>(Index - 1)];
}

void LngReader::setLCID(int32_t Index, int32_t value) {
    if (Index < 1 || Index > LCIDCount || static_cast<size_t>(Index) > lcids_.size())
        return;
    lcids_[static_cast<size_t>(Index - 1)] = value;
}

int LngReader::FindKeyLine(const QString& key) const {
    // The index cuts each line at its first "=", so a key that contains one is never in it and
    // needs the scan below.
    if (!key.contains(u'='))
        return firstLineOfKey_.value(key, 0);
    const qsizetype keyLength = key.size();
    for (qsizetype i = 1; i < lines_.size(); ++i) {
        const QString& line = lines_[i];
        // The length is tested first, so that the character after the key exists before it is
        // read.
        if (line.size() > keyLength && line[keyLength] == u'=' && line.startsWith(key))
            return static_cast<int>(i);
    }
    return 0;
}

QString LngReader::ValueAfterEquals(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    // Splits at the first "=" only: "5=a=b" gives "a=b".
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString LngReader::GetValue(const QString& key) const {
    const int line = FindKeyLine(key);
    return line == 0 ? QString() : ValueAfterEquals(lines_[line]);
}

int32_t LngReader::GetNumber(const QString& key) const {
    const int line = FindKeyLine(key);
    // A missing key and a value that is no number both come back as 0.
    return line == 0 ? 0 : ParseNumberValue(ValueAfterEquals(lines_[line]));
}

} // namespace qel
