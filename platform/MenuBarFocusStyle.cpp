#include "platform/MenuBarFocusStyle.h"

#include <QStyleOptionMenuItem>
#include <QWidget>

namespace qel {

MenuBarFocusStyle::MenuBarFocusStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

void MenuBarFocusStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    // A bar has the keyboard only in its keyboard mode; the item the mouse merely passes over is
    // selected too, and stays drawn as the base style draws it. The base styles highlight an item
    // only while its menu is open (selected and sunken): the held item is drawn as such.
    if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() &&
        (option->state & State_Selected) && !(option->state & State_Sunken)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem held(*item);
            held.state |= State_Sunken;
            QProxyStyle::drawControl(element, &held, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace qel
