#pragma once
// The follow-up work after the host changed a property in its grid (action -12) and the
// re-application of the fieldbus type (action 62). A check that fails records error 0x80040201,
// puts back the configuration kept at the end of the previous action and replies "RebuildTB";
// the action then goes on.
#include <functional>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace kiv {

class ActionCall;
class PluginState;

using XmlDoc = std::shared_ptr<pugi::xml_document>;
// Makes a new default configuration and options document for the state's protocol and
// interface and puts both into the references; raises when none can be made.
using NewConfigurationFn = std::function<void(XmlDoc& config, XmlDoc& options)>;

void PropertyChanged(PluginState& state, ActionCall& call, std::string& nodeKey, XmlDoc& config,
                     XmlDoc& options, const NewConfigurationFn& newConfiguration);
void ReapplyFieldbusType(PluginState& state, std::string& nodeKey, XmlDoc& config, XmlDoc& options);

} // namespace kiv
