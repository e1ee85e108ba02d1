/*
 * Keeps a frame rectangle around a control and draws it as one or two rings in palette colours.
 * Init takes the control's rectangle as it stands, without insetting the control; Move does that
 * and asks the surface for a repaint. A style set in between is merely stored, so the control
 * keeps its old inset until the next Move.
 */
#include "common/COutlookBorder.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace qel {

namespace {

// One edge line pair on every side of r: topLeft colours the top and left lines, bottomRight
// the bottom and right ones.
void drawEdge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // An empty rectangle, such as the inner ring of a frame 2 pixels wide, would put x1 left of x0
    // and draw outside it.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int x0 = r.left(), y0 = r.top();
    const int x1 = r.left() + r.width() - 1, y1 = r.top() + r.height() - 1;
    p.setPen(topLeft);
    p.drawLine(x0, y0, x1, y0);
    p.drawLine(x0, y0, x0, y1);
    // Drawn second, so the top right and bottom left corners, which both pairs touch, take this
    // colour.
    p.setPen(bottomRight);
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x1, y0, x1, y1);
}

} // namespace

void COutlookBorder::Init(QWidget* surface, QWidget* Control) {
    surface_ = surface;
    control_ = Control;
    if (Control != nullptr) {
        top_ = Control->y();
        left_ = Control->x();
        width_ = Control->width();
        height_ = Control->height();
    }
}

void COutlookBorder::Clear() {
    // The surface is kept, so Move still asks it for repaints.
    control_ = nullptr;
}

void COutlookBorder::Move(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
    if (Width >= 0)
        width_ = Width;
    if (Height >= 0)
        height_ = Height;
    left_ = Left;
    top_ = Top;
    // With style 2, a frame of 100 by 3 at (10, 10) puts the control at (12, 12) with size 96 by
    // 0.
    const int32_t in = inset();
    if (control_)
        control_->setGeometry(left_ + in, top_ + in, std::max(0, width_ - 2 * in),
                              std::max(0, height_ - 2 * in));
    if (surface_)
        surface_->update();
}

void COutlookBorder::Paint(QPainter& p) const {
    const QPalette pal = surface_ ? surface_->palette() : QPalette();
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor shadow = pal.color(QPalette::Shadow);
    const QColor midlight = pal.color(QPalette::Midlight);
    const QRect outer(left_, top_, width_, height_);
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    p.save();
    switch (style_) {
    case Raised:
        drawEdge(p, outer, light, dark);
        break;
    case Sunken:
        drawEdge(p, outer, dark, light);
        break;
    case SunkenRaised:
        drawEdge(p, outer, dark, light);
        drawEdge(p, inner, light, dark);
        break;
    case RaisedRaised:
        drawEdge(p, outer, midlight, shadow);
        drawEdge(p, inner, light, dark);
        break;
    default:
        break;
    }
    p.restore();
}

} // namespace qel
