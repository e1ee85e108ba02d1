/*
 * Converts identifiers to and from text at run time, reporting malformed text as an empty result
 * where parse throws.
 */
#include "platform/Component.h"

#include <cstdio>

namespace qel {

std::optional<Guid> Guid::fromString(std::string_view text) {
    try {
        return parse(text);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::string Guid::toString() const {
    // 38 characters plus the terminating zero need 39 bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1,
                  data2, data3, data4[0], data4[1], data4[2], data4[3], data4[4], data4[5],
                  data4[6], data4[7]);
    return buf;
}

} // namespace qel
