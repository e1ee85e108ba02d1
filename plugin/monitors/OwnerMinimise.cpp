#include "plugin/monitors/OwnerMinimise.h"

#include <QWidget>

namespace kiv {

QWidget* OwnerOf(const QWidget* window) {
    if (window == nullptr) {
        return nullptr;
    }
    QWidget* parent = window->window()->parentWidget();
    return parent != nullptr ? parent->window() : nullptr;
}

QWidget* OwnerToMinimise(const QWidget* window) {
    QWidget* top = OwnerOf(window);
    // A window's parents never form a ring, so the chain ends.
    for (QWidget* above = OwnerOf(top); above != nullptr; above = OwnerOf(above)) {
        top = above;
    }
    return top;
}

} // namespace kiv
