#pragma once
// The gateway's sub-network log as bytes: 5-byte records (24-bit time stamp big-endian, direction,
// data byte) with no header, and the text file made of them. No widgets: the log window and its
// tests and benchmark share these.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDateTime;

namespace kiv {

inline constexpr size_t kLogRecordSize = 5;
inline constexpr uint8_t kLogReceived = 0;
inline constexpr uint8_t kLogTransmitted = 255;

// Whole records only: a trailing partial record is no record.
size_t LogRecordCount(const std::vector<uint8_t>& data);
// Record n counts from 1 and must be below LogRecordCount() + 1.
uint32_t LogRecordTime(const std::vector<uint8_t>& data, size_t n);
uint8_t LogRecordDirection(const std::vector<uint8_t>& data, size_t n);
int16_t LogRecordByte(const std::vector<uint8_t>& data, size_t n);

// "0x" and two upper-case hexadecimal digits.
std::string LogHexByte(uint8_t value);
// The text followed by blanks, cut to exactly length characters (bytes: the texts are 8-bit).
std::string PadRight(std::string_view text, size_t length);
// Blanks followed by the text, keeping its last length characters.
std::string PadLeft(std::string_view text, size_t length);

// The date, 8 blanks and the time of a moment, in the short date and long time forms of the
// default locale (no time zone), UTF-8.
std::string LogTimeStamp(const QDateTime& moment);

// The lines of the text file in the 8-bit code page of the file (codePage), without line ends:
// vendor (left out when empty), text 1241, the time stamp, an empty line, the two heading lines,
// then one line per whole record. Texts come from texts (UTF-8, by number); a data byte's
// character is the byte where the code page prints it and "." otherwise, so the file is plain
// text.
std::vector<std::string> BuildLogText(const std::vector<uint8_t>& data, const std::string& vendor,
                                      const std::string& timeStamp,
                                      const std::function<std::string(int32_t)>& texts,
                                      int codePage);
// The lines joined, each followed by CR LF: the file's whole content.
std::string JoinLogText(const std::vector<std::string>& lines);

} // namespace kiv
