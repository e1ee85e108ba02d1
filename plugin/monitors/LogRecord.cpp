/*
 * Decodes raw log bytes record by record and lays them out as the lines of a text file. The record
 * readers work out an offset from the record number without a bounds check, so a caller takes the
 * valid range from LogRecordCount first. BuildLogText pads each field to a fixed width, puts
 * received bytes in the left three data columns and transmitted ones in the right three, and
 * JoinLogText turns its lines into one string.
 */
#include "plugin/monitors/LogRecord.h"

#include "platform/CodePage.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <array>

namespace kiv {
namespace {

constexpr int32_t kTextNumber = 1240;
constexpr int32_t kTextTime = 1236;
constexpr int32_t kTextHex = 1228;
constexpr int32_t kTextDecimal = 1229;
constexpr int32_t kTextCharacter = 1230;
constexpr int32_t kTextTitle = 1241;

// Record 1 starts at byte 0 and record 3 at 5 * 3 - 5 = 10. Record 0 would wrap to a huge unsigned
// offset, so n must be at least 1.
size_t offsetOf(size_t n) {
    return kLogRecordSize * n - kLogRecordSize;
}

// The character column of the text file, per byte value: the byte itself where the code page
// prints it, "." for control codes and bytes without a printable character, so that the file stays
// plain text (a line feed or a NUL from the wire would break its lines).
std::array<char, 256> printableBytes(int codePage) {
    std::array<char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        // The upper bound leaves out 0x7F, the DEL control code.
        bool printable = b >= 0x20 && b < 0x7F;
        if (b >= 0x80) {
            const QString shown =
                QString::fromStdString(qel::toUtf8(std::string(1, byte), codePage));
            // A question mark here is taken as a substitute for a byte without a character: the
            // real one, 0x3F, was settled by the ASCII test above. isSpace also turns a no-break
            // space into a dot.
            printable =
                shown.size() == 1 && shown[0] != u'?' && shown[0].isPrint() && !shown[0].isSpace();
        }
        table[static_cast<size_t>(b)] = printable ? byte : '.';
    }
    return table;
}

} // namespace

size_t LogRecordCount(const std::vector<uint8_t>& data) {
    // The integer division drops a remainder: 13 bytes hold 2 records.
    return data.size() / kLogRecordSize;
}

uint32_t LogRecordTime(const std::vector<uint8_t>& data, size_t n) {
    const size_t at = offsetOf(n);
    // The bytes 1, 2, 3 give 65536 + 512 + 3 = 66051.
    return uint32_t(data[at]) << 16 | uint32_t(data[at + 1]) << 8 | data[at + 2];
}

uint8_t LogRecordDirection(const std::vector<uint8_t>& data, size_t n) {
    return data[offsetOf(n) + 3];
}

int16_t LogRecordByte(const std::vector<uint8_t>& data, size_t n) {
    // The result is 0 to 255 and never negative, so the callers' cast to uint8_t loses nothing.
    return data[offsetOf(n) + 4];
}

std::string LogHexByte(uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // For 0xA7 the shift gives 10, the digit A, and the mask gives 7.
    return {'0', 'x', digits[value >> 4], digits[value & 15]};
}

std::string PadRight(std::string_view text, size_t length) {
    std::string out(text.substr(0, length));
    out.resize(length, ' ');
    return out;
}

std::string PadLeft(std::string_view text, size_t length) {
    // A text that is too long loses its start, so that the columns after it stay in place: "12345"
    // cut to 4 gives "2345".
    if (text.size() >= length) {
        return std::string(text.substr(text.size() - length));
    }
    return std::string(length - text.size(), ' ') + std::string(text);
}

std::string LogTimeStamp(const QDateTime& moment) {
    const QLocale locale;
    // The long time form may name the time zone, which the file's time line does not carry.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // One blank replaces the match, so parts on both sides of a zone stay apart. At the end of a
    // format, "HH:mm:ss t" becomes "HH:mm:ss " and trimmed() below removes the blank.
    timeFormat.replace(zone, QStringLiteral(" "));
    const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
    const QString time = locale.toString(moment.time(), timeFormat.trimmed());
    return (date + QString(8, u' ') + time).toStdString();
}

std::vector<std::string> BuildLogText(const std::vector<uint8_t>& data, const std::string& vendor,
                                      const std::string& timeStamp,
                                      const std::function<std::string(int32_t)>& texts,
                                      int codePage) {
    // The conversion comes before the padding because PadRight counts bytes: a letter that takes
    // two bytes in UTF-8 would shift the columns after it.
    auto text = [&](int32_t number) { return qel::fromUtf8(texts(number), codePage); };
    const size_t count = LogRecordCount(data);
    std::vector<std::string> lines;
    // The 6 are the vendor, title, time stamp, empty line and two heading lines.
    lines.reserve(count + 6);
    // No vendor set: no line that would stand empty before the title.
    if (!vendor.empty()) {
        lines.push_back(qel::fromUtf8(vendor, codePage));
    }
    lines.push_back(text(kTextTitle));
    lines.push_back(qel::fromUtf8(timeStamp, codePage));
    lines.emplace_back();
    // 28 is the width of the number and time columns, 8 + 20, and each 24 spans three columns of
    // 8, so RX and TX start where their hexadecimal headings start.
    lines.push_back(std::string(28, ' ') + PadRight("RX", 24) + PadRight("TX", 24));
    std::string heading = PadRight(text(kTextNumber), 8) + PadRight(text(kTextTime), 20);
    for (int round = 0; round < 2; ++round) {
        for (const int32_t n : {kTextHex, kTextDecimal, kTextCharacter}) {
            heading += PadRight(text(n), 8);
        }
    }
    lines.push_back(std::move(heading));
    // Built once per file, so the code page conversion does not run again for each record.
    const std::array<char, 256> shown = printableBytes(codePage);
    for (size_t n = 1; n <= count; ++n) {
        std::string line =
            PadLeft(std::to_string(n), 4) + PadLeft(std::to_string(LogRecordTime(data, n)), 19);
        const uint8_t direction = LogRecordDirection(data, n);
        // A record with another direction value keeps its line with number and time but shows no
        // byte.
        if (direction == kLogReceived || direction == kLogTransmitted) {
            if (direction == kLogTransmitted) {
                // Skips the three received columns of 8.
                line += std::string(24, ' ');
            }
            const auto value = static_cast<uint8_t>(LogRecordByte(data, n));
            line += PadLeft(LogHexByte(value), 8);
            line += PadLeft(std::to_string(value), 8);
            line += PadLeft(std::string(1, shown[value]), 8);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string JoinLogText(const std::vector<std::string>& lines) {
    std::string out;
    size_t size = 0;
    for (const std::string& line : lines) {
        // Counts the two line-end bytes too, so the reserved size is exact and the appends below
        // do not reallocate.
        size += line.size() + 2;
    }
    out.reserve(size);
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace kiv
