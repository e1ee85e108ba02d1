#pragma once
// Names of the properties that the configuration's elements carry and many passes read.

namespace kiv {

inline constexpr const char* kSlaveAddress = "[SlaveAddress]";
inline constexpr const char* kInstanceType = "[InstanceType]";
inline constexpr const char* kValue = "[Value]";

} // namespace kiv
