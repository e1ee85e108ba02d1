#include "MonitorLink.h"

#include "testing/TestFolders.h"

namespace kivmon {

const char* const kOptions = R"(<Options Name="o">
  <GWY Type="GWY">
    <Property Type="Property" Name="[FieldbusHandshake]"><Default>0</Default></Property>
    <Property Type="Property" Name="[Debug]"><Default>0</Default></Property>
    <Property Type="Property" Name="[ReceiveCounterLocation]"><Default>700</Default></Property>
    <Property Type="Property" Name="[TransmitCounterLocation]"><Default>20</Default></Property>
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
  </Node>
</Options>)";

std::string nodeConfig(int handshake, const std::vector<std::pair<int, int>>& data, int debug,
                       const std::string& extra) {
    std::string xml = "<Configuration><Device Type=\"GWY\" Name=\"Gateway\">"
                      "<Property Name=\"[FieldbusHandshake]\" Value=\"" +
                      std::to_string(handshake) + "\"/><Property Name=\"[Debug]\" Value=\"" +
                      std::to_string(debug) +
                      "\"/></Device><Device Type=\"Node\" Name=\"Pump\" NodeKey=\"N1\">"
                      "<Property Name=\"[SlaveAddress]\" Value=\"17\"/>" +
                      extra + "<Device Type=\"Transaction\" Name=\"T1\">";
    for (const auto& [a, n] : data) {
        xml += "<FrameObject Type=\"Data\"><Property Name=\"[Address]\" Value=\"" +
               std::to_string(a) + "\"/><Property Name=\"[Length]\" Value=\"" + std::to_string(n) +
               "\"/></FrameObject>";
    }
    xml += "</Device></Device></Configuration>";
    return xml;
}

bool OnlineLink::start(std::string& why) {
    if (!sim.start()) {
        why = sim.errorText();
        return false;
    }
    extraPorts.emplace("QELCONFIG_EXTRA_PORTS", sim.devicePath());
    const std::string bin = qel::test::binDir().string();
    lang.setPath(bin + "/lang");
    lang.setAppID(qel::kPluginAppID);
    lang.setLCID(1033);
    link = std::make_unique<kiv::gwycfgDecl>([this](int32_t n) { return lang.GetString(n); });
    link->bindLibrary(bin + "/libgwycom.so");
    link->api().Init(nullptr, 0);
    link->SetOffline(true);
    link->setLinkLossReported(false);
    link->FindPorts(false);
    link->setCurrentPort(sim.devicePath());
    link->SetOffline(false);
    why = "the link did not go online";
    return !link->IsOffline();
}

OnlineLink::~OnlineLink() {
    if (link) {
        link->SetOffline(true);
        link->api().Close();
    }
}

std::vector<std::pair<int, int>> OnlineLink::memoryReads() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& f : sim.frames()) {
        if (f.command() == 0x33) {
            const auto d = f.data();
            out.emplace_back(d[0] << 8 | d[1], d[3]);
        }
    }
    return out;
}

std::vector<qel::sim::Bytes> OnlineLink::dataOf(uint8_t command) const {
    std::vector<qel::sim::Bytes> out;
    for (const auto& f : sim.frames()) {
        if (f.command() == command) {
            out.push_back(f.data());
        }
    }
    return out;
}

} // namespace kivmon
