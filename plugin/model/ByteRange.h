#pragma once
// The range of an unsigned number kept in a given number of bytes.
#include <cstdint>

namespace kiv {

// The largest unsigned number `bytes` bytes hold: 255 for 1, 65535 for 2, else (4, or a count
// that holds no more than the 32 bits every value is kept in) 4294967295.
constexpr uint32_t LargestValueOfBytes(int32_t bytes) {
    return bytes == 1 ? 0xFFu : bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}

} // namespace kiv
