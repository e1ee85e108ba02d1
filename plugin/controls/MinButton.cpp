/*
 * Paints a flat button with a short bar near its bottom and raises Click when the mouse is
 * released inside it. Enter and move events go through pointerAt, while leaving or losing the
 * focus goes to pointerGone; both keep hot_ and pressed_, from which paintEvent chooses the edge.
 */
#include "plugin/controls/MinButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "plugin/controls/EventErrors.h"
#include "plugin/controls/FlatEdge.h"

namespace kiv {

MinButton::MinButton(QWidget* parent) : QWidget(parent) {
    setObjectName("MinButton");
    // Without tracking, Qt reports moves only while a mouse button is down.
    setMouseTracking(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
}

void MinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    // Two pixels high, from x 3 to width - 4 inclusive, its lower row 4 pixels above the bottom.
    painter.fillRect(QRect(QPoint(3, height() - 5), QPoint(width() - 4, height() - 4)),
                     palette().color(foregroundRole()));
    if (hot_ || pressed_) {
        drawFlatEdge(painter, rect(), palette(), !pressed_);
    }
}

void MinButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pointerAt(event->position().toPoint()); // the move that brought the pointer in
}

void MinButton::mouseMoveEvent(QMouseEvent* event) {
    pointerAt(event->position().toPoint());
}

void MinButton::pointerAt(const QPoint& pos) {
    // The first column and row count as outside: in a button 20 wide, x from 1 to 19 is inside.
    if (pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height()) {
        // Repaints only on the change, not on every move.
        if (!hot_) {
            hot_ = true;
            update();
        }
    } else {
        pointerGone();
    }
}

void MinButton::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
    update();
}

void MinButton::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    update();
    // A release after dragging off still arrives here, so its position decides.
    if (rect().contains(event->position().toPoint())) {
        hot_ = true; // before the event: its handler may hide or destroy the button
        raiseEvent([this] { emit Click(); });
    }
}

void MinButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointerGone();
}

void MinButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    pointerGone();
}

void MinButton::pointerGone() {
    if (hot_) {
        hot_ = false;
        // Dropped together with hot_, so that a button dragged off while pressed is painted flat.
        pressed_ = false;
        update();
    }
}

} // namespace kiv
