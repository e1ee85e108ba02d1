#pragma once
// Filling the place holders of a language text with their values.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel {

// A place holder of a text ("XXXX", "%n", ...) and what it stands for.
using TextFill = std::pair<std::string_view, std::string_view>;

// text with every place holder of fills replaced by its value, in one pass from left to right: a
// value goes in as it stands, so a name holding "YYYY" is never filled again. Where two place
// holders begin at the same character, the one listed first is taken.
inline std::string filledText(std::string_view text, const std::vector<TextFill>& fills) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const TextFill* hit = nullptr;
        for (const TextFill& fill : fills) {
            if (!fill.first.empty() && text.substr(at, fill.first.size()) == fill.first) {
                hit = &fill;
                break;
            }
        }
        if (hit) {
            out += hit->second;
            at += hit->first.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

// The language text (both applications' files hold it) that a message names an empty value by,
// where the value would otherwise leave a gap in the sentence.
inline constexpr int kTextEmptyValue = 1750;

// A value as a message names it: as it stands, or, when it is empty, by `emptyName` (the
// language's text kTextEmptyValue).
inline std::string_view namedValue(std::string_view value, std::string_view emptyName) {
    return value.empty() ? emptyName : value;
}

} // namespace qel
