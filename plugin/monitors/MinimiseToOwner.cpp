#include "plugin/monitors/MinimiseToOwner.h"

#include <QWidget>

namespace kiv {

bool MinimiseToOwner(QWidget* window) {
    QWidget* owner = OwnerToMinimise(window);
    if (owner == nullptr) {
        return false;
    }
    // Closed through the window's own close, which ends a modal display: the opener then destroys
    // the window. A window that refuses to close now (it waits on the line) comes back instead of
    // staying minimised over a main window it blocks.
    window->close();
    if (window->isVisible()) {
        window->showNormal();
        return true;
    }
    owner->showMinimized();
    return true;
}

} // namespace kiv
