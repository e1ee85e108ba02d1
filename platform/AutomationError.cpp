/*
 * Fills the error so that what() gives the description.
 */
#include "platform/AutomationError.h"

namespace qel {

// The base copies description first; only then may the member move it.
AutomationError::AutomationError(int32_t number, std::string source, std::string description)
    : std::runtime_error(description), number_(number), source_(std::move(source)),
      description_(std::move(description)) {}

} // namespace qel
