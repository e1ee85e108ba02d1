#pragma once
// Whether the property values of configuration elements fit their definitions in the options
// document. Elements that come from outside the program (a node file) are checked with it before
// they join a configuration, so that nothing the engine cannot read, show or write gets in: a
// value the engine reads as a number is one, a value whose definition has a range lies inside it,
// a value the image stores fits its word, and a "UserName" mark is a number.
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace kiv {

// One value that does not fit, with what the user knows it by.
struct PropertyMisfit {
    // Missing: no value, or an empty one, where the empty text would read as a number outside the
    // range (elsewhere an empty value reads 0, as in the engine).
    enum class Fault { NotANumber, OutOfRange, Missing };
    Fault fault = Fault::NotANumber;
    std::string element;     // the element's name (DescribeElement)
    std::string property;    // the definition's Name ("UserName" for the mark)
    std::string displayName; // the definition's DisplayName; its Name when it has none
    std::string value;       // the text as found
    double low = 0;          // OutOfRange: the values allowed
    double high = 0;
};

// The first value that does not fit, in document order from `from` (itself included) down;
// nullopt when all fit. A property without a definition in the options folder of its element's
// type is not checked, nor is a text that the image does not store. Never raises for a value.
std::optional<PropertyMisfit> FindPropertyMisfit(pugi::xml_node from, pugi::xml_node options);

} // namespace kiv
