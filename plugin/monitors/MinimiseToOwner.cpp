#include "plugin/monitors/MinimiseToOwner.h"

#include <QWidget>

namespace kiv {

bool MinimiseToOwner(QWidget* window) {
    QWidget* owner = OwnerToMinimise(window);
    if (owner == nullptr) {
        return false;
    }
    // Hiding ends a modal display: the opener then destroys the window.
    window->hide();
    owner->showMinimized();
    return true;
}

} // namespace kiv
