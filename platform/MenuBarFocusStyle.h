#pragma once
// The style of every program with windows: the one Qt chose, except that a menu bar holding the
// keyboard (after Alt alone, or after Escape closed a menu opened by its key) draws the item that
// holds it highlighted. Without it the bar took the keys while nothing on the screen showed it: the
// edit's cursor went away, and what the person typed next was lost or opened a menu.
#include <QProxyStyle>

namespace qel {

class MenuBarFocusStyle : public QProxyStyle {
public:
    // Draws as the style of that name (as QStyleFactory knows it) draws.
    explicit MenuBarFocusStyle(const QString& baseStyle);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

} // namespace qel
