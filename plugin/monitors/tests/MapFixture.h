#pragma once
// A small configuration for the memory map and the network monitor (read with the definitions of
// testing/AreaOptions.h): a gateway with the fieldbus handshake, a broadcaster B1 and nodes N1, N2
// whose transactions place bytes in the input and output areas.
#include "testing/AreaOptions.h"

namespace kivmon {

// Input area: TI (in) at 2-5, TS (out, on N2) at 5, TT's trigger byte at 7 and its data at 9, so
// 10 input bytes are used; output area: TO (out) at 600-603. The handshake is in use; both debug
// counters, when on, share address 700.
inline const char* const kMapConfig = R"(<Configuration>
  <Device Type="GWY" Name="Gateway">
    <Property Name="[FieldbusHandshake]" Value="0"/>
    <Property Name="[Debug]" Value="DEBUG"/>
    <Property Name="[TransmitCounterLocation]" Value="700"/>
  </Device>
  <Device Type="Broadcaster" Name="B1" NodeKey="B1"/>
  <Device Type="Node" Name="N1" NodeKey="N1">
    <Device Type="Transaction" Name="TI" NodeKey="TI">
      <Property Name="[InstanceType]" Value="2"/>
      <FrameObject Type="Data" NodeKey="D1"><Property Name="[Address]" Value="2"/>
        <Property Name="[Length]" Value="4"/></FrameObject>
    </Device>
    <Device Type="Transaction" Name="TO" NodeKey="TO">
      <Property Name="[InstanceType]" Value="1"/>
      <FrameObject Type="Data" NodeKey="D2"><Property Name="[Address]" Value="600"/>
        <Property Name="[Length]" Value="4"/></FrameObject>
    </Device>
    <Device Type="Transaction" Name="TT" NodeKey="TT">
      <Property Name="[InstanceType]" Value="2"/>
      <Property Name="[TriggerByte]" Value="1"/>
      <Property Name="[TriggerAddress]" Value="7"/>
      <FrameObject Type="Data" NodeKey="D3"><Property Name="[Address]" Value="9"/></FrameObject>
    </Device>
  </Device>
  <Device Type="Node" Name="N2" NodeKey="N2">
    <Device Type="Transaction" Name="TS" NodeKey="TS">
      <Property Name="[InstanceType]" Value="1"/>
      <FrameObject Type="Data" NodeKey="D4"><Property Name="[Address]" Value="5"/></FrameObject>
    </Device>
  </Device>
</Configuration>)";

} // namespace kivmon
