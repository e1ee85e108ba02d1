#pragma once
// Text forms of numbers as the grid's editors read and write them.
#include <QString>
#include <optional>

namespace qel::gridtext {

// The shared hex helpers on QString.
QString DoubleToHex(double value);
double HexToDouble(const QString& digits);

// A decimal number as the user types it: the user's locale first, then the C locale (so "0.5"
// and "0,5" both read in a German locale). Surrounding blanks are allowed; digit grouping is not.
std::optional<double> ToDouble(const QString& text);
// The stored form of a number: locale-independent, whole numbers without exponent.
QString FromDouble(double value);
// "True"/"False" in any letter case, or a number (non-zero is true).
std::optional<bool> ToBool(const QString& text);

} // namespace qel::gridtext
