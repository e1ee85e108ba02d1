#pragma once
// The plug-in's about box as the controls reach it: the plug-in registers the function that shows
// it modally, and every control that offers "About" calls showAboutBox().
#include <functional>

namespace kiv {

// Replaces the registered launcher (empty: none).
void setAboutBoxLauncher(std::function<void()> launcher);
// Calls the launcher; does nothing while none is registered.
void showAboutBox();

} // namespace kiv
