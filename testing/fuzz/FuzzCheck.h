#pragma once
// Checks inside fuzz targets: a broken invariant aborts, so libFuzzer keeps the input as a crash
// and prints how to reproduce it. Unlike assert, the checks stay on in every build type.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qel::fuzz {

[[noreturn]] inline void fail(const char* file, int line, const char* what,
                              const std::string& detail) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    if (!detail.empty())
        std::fprintf(stderr, "  %s\n", detail.c_str());
    std::abort();
}

// Consumes the input front to back; reads past the end give zeros, so a target never has to
// count bytes before taking them.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t remaining() const { return size_ - pos_; }
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    template <typename T> T pod() {
        T value{};
        auto* out = reinterpret_cast<uint8_t*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            out[i] = byte();
        return value;
    }
    // Up to maxLen bytes, the length taken from the next byte.
    std::string_view shortText(size_t maxLen = 255) {
        const size_t n = std::min<size_t>({byte(), maxLen, remaining()});
        return take(n);
    }
    std::string_view take(size_t n) {
        n = std::min(n, remaining());
        std::string_view s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }
    std::string_view rest() { return take(remaining()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace qel::fuzz

#define QEL_FUZZ_CHECK(cond, detail)                                                               \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::qel::fuzz::fail(__FILE__, __LINE__, #cond, (detail));                                \
    } while (0)
