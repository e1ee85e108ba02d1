#pragma once
// Where the model takes its language texts from: text number in, text out. The plug-in passes
// its language control's GetString; tests pass a table.
#include <cstdint>
#include <functional>
#include <string>

namespace kiv {

using TextLookup = std::function<std::string(int32_t)>;

// The texts of a language control (or anything with GetString(int32_t)); the control must outlive
// the lookup.
template <typename Language> TextLookup textsOf(const Language& language) {
    return [&language](int32_t number) { return language.GetString(number); };
}

// The text of a number, or the empty text when no lookup is given.
inline std::string lookupText(const TextLookup& lookup, int32_t number) {
    return lookup ? lookup(number) : std::string();
}

} // namespace kiv
