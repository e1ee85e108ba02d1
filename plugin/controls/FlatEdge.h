#pragma once
// The one-pixel edges of the flat, hot-tracked buttons: raised while the pointer is over a
// button, sunken while it is pressed.
class QPainter;
class QPalette;
class QRect;

namespace kiv {

// Draws the edge just inside rect: light above and left, dark below and right when raised; the
// other way round when sunken.
void drawFlatEdge(QPainter& painter, const QRect& rect, const QPalette& palette, bool raised);

} // namespace kiv
