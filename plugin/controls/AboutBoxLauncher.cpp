#include "plugin/controls/AboutBoxLauncher.h"

namespace kiv {
namespace {

std::function<void()>& launcherSlot() {
    static std::function<void()> launcher;
    return launcher;
}

} // namespace

void setAboutBoxLauncher(std::function<void()> launcher) {
    launcherSlot() = std::move(launcher);
}

void showAboutBox() {
    // A copy, so that a launcher that registers another one is not destroyed while it runs.
    const std::function<void()> launcher = launcherSlot();
    if (launcher) {
        launcher();
    }
}

} // namespace kiv
