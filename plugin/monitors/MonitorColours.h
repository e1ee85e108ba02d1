#pragma once
// The direction colours the network monitor's check lists and memory map share: in (yellow), out
// (blue) and both or collision (red).
#include <QColor>

#include <cstdint>
#include <optional>

namespace kiv {

inline const QColor kInColour(255, 255, 0);
inline const QColor kOutColour(0, 0, 255);
inline const QColor kBothColour(255, 0, 0);
inline const QColor kTriggerColour(0, 255, 0);

// A transaction's text colour by its instance type: none (the list's own) unless 1 or 2.
std::optional<QColor> transactionColour(int32_t instanceType);
// A transaction group's by the OR of its transactions' instance types: both directions or none
// at all is red.
QColor groupColour(int32_t directions);

} // namespace kiv
