#pragma once
// Small text helpers for the keys, names and lists of product files.
#include "common/TextFill.h"

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kiv {

// True when `text` begins with `prefix`, letters compared without case.
inline bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

inline bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithNoCase(a, b);
}

// The parts of `text` between the `separator`s; the empty text is one empty part.
inline std::vector<std::string> splitText(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// text with every occurrence of marker replaced by with, left to right; a replacement is not
// searched again.
inline std::string replacedAll(std::string text, std::string_view marker, std::string_view with) {
    if (marker.empty()) {
        return text;
    }
    for (size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + with.size())) {
        text.replace(at, marker.size(), with);
    }
    return text;
}

// The parts each in double quotes, joined by ", ": "a", "b".
inline std::string quotedList(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "\"" : ", \"") + part + "\"";
    }
    return out;
}

// The fill routine is shared with the program, whose messages have place holders too.
using qel::filledText;
using qel::TextFill;

} // namespace kiv
