/*
 * Draws a bevel from four one-pixel lines, swapping the palette's light and dark colours for the
 * sunken look.
 */
#include "plugin/controls/FlatEdge.h"

#include <QPainter>
#include <QPalette>
#include <QRect>

namespace kiv {

void drawFlatEdge(QPainter& painter, const QRect& rect, const QPalette& palette, bool raised) {
    if (rect.width() < 1 || rect.height() < 1) {
        return;
    }
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = raised ? light : dark;
    const QColor bottomRight = raised ? dark : light;
    painter.save();
    painter.setPen(topLeft);
    painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
    painter.setPen(bottomRight);
    // right() and bottom() are the last pixels inside: 9 for a width of 10 from 0. Drawn second,
    // these lines own the shared corners.
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.restore();
}

} // namespace kiv
