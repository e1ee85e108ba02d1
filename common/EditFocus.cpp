#include "common/EditFocus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>
#include <QWidget>

namespace qel {

bool IsAnotherControlOfItsWindow(const QWidget* edit, const QWidget* other) {
    if (edit == nullptr || other == nullptr || other == edit || edit->isAncestorOf(other))
        return false;
    // An open popup (a menu, a list) holds the keyboard for as long as it is open; the bar keeps
    // it after Alt, or after a menu closed with Escape, and gives it back at the next Escape.
    if (QApplication::activePopupWidget() != nullptr || qobject_cast<const QMenuBar*>(other))
        return false;
    return other->window() == edit->window();
}

bool LeavesTheEdit(const QWidget* edit, const QWidget* now) {
    if (edit == nullptr)
        return false;
    if (now != nullptr)
        return IsAnotherControlOfItsWindow(edit, now);
    // No control has the keyboard. The window gave it away (to another program, to the window
    // manager) when it is no longer the active one; while it still is, the program took it from
    // the window's controls.
    return QApplication::activePopupWidget() == nullptr &&
           QApplication::activeWindow() == edit->window();
}

bool LeavesTheEdit(const QWidget* edit, const QFocusEvent& focusOut) {
    switch (focusOut.reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        // Qt hands the keyboard on before it tells the widget that lost it.
        return LeavesTheEdit(edit, QApplication::focusWidget());
    }
}

} // namespace qel
