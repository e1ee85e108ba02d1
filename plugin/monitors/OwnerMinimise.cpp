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
    QWidget* owner = OwnerOf(window);
    QWidget* ownersOwner = OwnerOf(owner);
    return ownersOwner != nullptr && OwnerOf(ownersOwner) == nullptr ? owner : nullptr;
}

} // namespace kiv
