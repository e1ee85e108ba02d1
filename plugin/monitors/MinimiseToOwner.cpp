#include "plugin/monitors/MinimiseToOwner.h"

#include <QWidget>

namespace kiv {

namespace {
QWidget* ownerOf(const QWidget* w) {
    QWidget* parent = w->parentWidget();
    return parent != nullptr ? parent->window() : nullptr;
}
} // namespace

QWidget* OwnerToMinimise(const QWidget* window) {
    QWidget* owner = ownerOf(window);
    if (owner == nullptr) {
        return nullptr;
    }
    const QWidget* top = ownerOf(owner);
    return top != nullptr && ownerOf(top) == nullptr ? owner : nullptr;
}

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
