#pragma once
// Turns fuzz input into the answers a scripted port gives (see link/tests/ScriptedLink.h). Per
// answer: a flags byte, a length (two bytes, below 300), the bytes, then for a split answer the
// split point and the number of empty looks between the two pieces. Flags:
//   bit 0: silence (no answer to this write; nothing else is read for it)
//   bit 1: the framed CRC made right (over command, length and the announced data)
//   bit 2: the mailbox telegram CRC made right (290 bytes, low byte first)
//   bit 3: split in two pieces
// Making the CRC right lets the fuzzer reach what the library does with a well-formed answer
// instead of stopping at the check sum every time.
#include "CrcCalculator.h"
#include "ScriptedLink.h"
#include "testing/fuzz/FuzzCheck.h"

namespace linkfuzz {

using linkscript::Answer;
using linkscript::Bytes;

inline void fixFrameCrc(Bytes& b) {
    if (b.size() < 3)
        return;
    const size_t n = b[2];
    if (b.size() < n + 5)
        return;
    const uint16_t crc = gwycom::CrcCalculator::tables().calculate(b.data() + 1, n + 2);
    b[n + 3] = static_cast<uint8_t>(crc >> 8);
    b[n + 4] = static_cast<uint8_t>(crc & 0xFF);
}

inline void fixTelegramCrc(Bytes& b) {
    if (b.size() < 290)
        return;
    const uint16_t crc = gwycom::CrcCalculator::tables().calculate(b.data(), 288);
    b[288] = static_cast<uint8_t>(crc & 0xFF);
    b[289] = static_cast<uint8_t>(crc >> 8);
}

inline std::vector<Answer> answersFrom(qel::fuzz::Input& in, size_t maxAnswers = 200) {
    std::vector<Answer> answers;
    while (in.remaining() > 0 && answers.size() < maxAnswers) {
        const uint8_t flags = in.byte();
        if (flags & 1) {
            answers.push_back({});
            continue;
        }
        const size_t length = in.pod<uint16_t>() % 300;
        const std::string_view text = in.take(length);
        Bytes bytes(text.begin(), text.end());
        if (flags & 2)
            fixFrameCrc(bytes);
        if (flags & 4)
            fixTelegramCrc(bytes);
        if (flags & 8) {
            const size_t at = std::min<size_t>(in.byte(), bytes.size());
            Answer a{Bytes(bytes.begin(), bytes.begin() + static_cast<long>(at))};
            for (int gap = in.byte() % 40; gap > 0; --gap)
                a.push_back({});
            a.push_back(Bytes(bytes.begin() + static_cast<long>(at), bytes.end()));
            answers.push_back(std::move(a));
        } else {
            answers.push_back({std::move(bytes)});
        }
    }
    return answers;
}

} // namespace linkfuzz
