#pragma once
// The question about unsaved changes that the host asks before it replaces or closes a
// configuration, and that a protocol or interface change asks before it makes a new one.
#include <string>

namespace kiv {

class PluginState;

// Empty without a question unless the host warns on unsaved changes and the configuration has
// some; otherwise text 1045 (title 1060, Yes/No/Cancel): "Save" for Yes, "Cancel" for Cancel,
// empty for No.
std::string AskSaveChanges(PluginState& state);

} // namespace kiv
