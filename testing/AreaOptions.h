#pragma once
// For tests and benchmarks of the memory model and the monitors: the property definitions the
// area rules read, with their defaults, and the pieces of small configurations built on them.
#include <string>
#include <utility>
#include <vector>

namespace qel::test {

// Definitions with their defaults: handshake 0, no debug counters (receive counter at 700,
// transmit counter at 20), transactions that write, without trigger, one-byte data objects at
// address 0, nodes at slave address 1. `gwyExtra` and `nodeExtra` add property definitions to the
// gateway's and the node's definition.
inline std::string areaOptions(const std::string& gwyExtra = {},
                               const std::string& nodeExtra = {}) {
    return R"(<Options Name="o">
  <GWY Type="GWY">
    <Property Type="Property" Name="[FieldbusHandshake]"><Default>0</Default></Property>
    <Property Type="Property" Name="[Debug]"><Default>0</Default></Property>
    <Property Type="Property" Name="[ReceiveCounterLocation]"><Default>700</Default></Property>
    <Property Type="Property" Name="[TransmitCounterLocation]"><Default>20</Default></Property>
    )" + gwyExtra +
           R"(
  </GWY>
  <Transaction Type="Transaction">
    <Property Type="Property" Name="[InstanceType]"><Default>1</Default></Property>
    <Property Type="Property" Name="[UpdateMode]"><Default>0</Default></Property>
    <Property Type="Property" Name="[TriggerByte]"><Default>0</Default></Property>
    <Property Type="Property" Name="[TriggerAddress]"><Default>0</Default></Property>
  </Transaction>
  <Data Type="Data">
    <Property Type="Property" Name="[Length]"><Default>1</Default></Property>
    <Property Type="Property" Name="[Address]"><Default>0</Default></Property>
  </Data>
  <Node Type="Node">
    <Property Type="Property" Name="[SlaveAddress]"><Default>1</Default></Property>
    )" + nodeExtra +
           R"(
  </Node>
</Options>)";
}

// The gateway's element with its handshake and debug settings.
inline std::string gatewayElement(int handshake, int debug) {
    return "<Device Type=\"GWY\" Name=\"Gateway\"><Property Name=\"[FieldbusHandshake]\" Value=\"" +
           std::to_string(handshake) + "\"/><Property Name=\"[Debug]\" Value=\"" +
           std::to_string(debug) + "\"/></Device>";
}

// One data object per (address, length).
inline std::string dataObjects(const std::vector<std::pair<int, int>>& data) {
    std::string xml;
    for (const auto& [address, length] : data) {
        xml += "<FrameObject Type=\"Data\"><Property Name=\"[Address]\" Value=\"" +
               std::to_string(address) + "\"/><Property Name=\"[Length]\" Value=\"" +
               std::to_string(length) + "\"/></FrameObject>";
    }
    return xml;
}

} // namespace qel::test
