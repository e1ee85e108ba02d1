#pragma once
// For tests only: the number of the AutomationError a call raises.
#include "platform/AutomationError.h"

#include <cstdint>
#include <functional>

namespace qel::test {

// 0 when f returns normally; any other exception passes through.
inline int32_t errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

} // namespace qel::test
