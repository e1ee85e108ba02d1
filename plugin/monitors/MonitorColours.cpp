/*
 * Maps direction values to colours: 1 | 2 = 3 matches neither case and gives no colour, which
 * groupColour turns into red.
 */
#include "plugin/monitors/MonitorColours.h"

#include "plugin/model/GatewayMemory.h"

namespace kiv {

std::optional<QColor> transactionColour(int32_t instanceType) {
    switch (instanceType) {
    case kDirectionResponse:
        return kInColour;
    case kDirectionQuery:
        return kOutColour;
    default:
        return std::nullopt;
    }
}

QColor groupColour(int32_t directions) {
    return transactionColour(directions).value_or(kBothColour);
}

} // namespace kiv
