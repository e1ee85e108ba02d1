/*
 * Paints a strip of buttons and turns pointer events into a highlighted button and clicks.
 * buttons_ and places_ run side by side by index, and hot_ is that index plus one, so 0 can mean
 * none. Pointer moves go through pointerAt, which picks the hot button; leaving the bar or losing
 * the focus goes through pointerGone, which clears it. Every layout measures the texts afresh, and
 * the hit tests use the places of the latest one.
 */
#include "plugin/controls/ButtonBar.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "plugin/controls/EventErrors.h"
#include "plugin/controls/FlatEdge.h"

namespace kiv {

ButtonBar::ButtonBar(QWidget* parent) : QWidget(parent) {
    setObjectName("ButtonBar");
    // Without tracking, Qt reports moves only while a mouse button is held, and the highlight
    // would not follow the pointer.
    setMouseTracking(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
}

void ButtonBar::Add(const std::string& Text, const std::string& Key) {
    buttons_.push_back({Key, QString::fromStdString(Text), true});
    // The new button has no place until the next layout.
    places_.resize(buttons_.size());
}

void ButtonBar::ButtonVisible(const std::string& Key, bool NewBV) {
    for (Button& b : buttons_) {
        if (b.key == Key) {
            b.visible = NewBV;
            return;
        }
    }
}

void ButtonBar::Refresh() {
    relayout();
    update();
}

void ButtonBar::NoBorder(bool NewS) {
    noBorder_ = NewS;
}

void ButtonBar::relayout() {
    const QFontMetricsF metrics(font());
    std::vector<BarButtonSpec> specs;
    specs.reserve(buttons_.size());
    for (const Button& b : buttons_) {
        specs.push_back({metrics.horizontalAdvance(b.text), b.visible});
    }
    places_ = layoutBarButtons(specs, noBorder_);
}

void ButtonBar::paintEvent(QPaintEvent*) {
    // The font may have changed since the last layout; laying out here keeps the hit tests on what
    // is drawn.
    relayout();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(backgroundRole()));
    if (!noBorder_) {
        drawFlatEdge(painter, rect(), palette(), true);
    }
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const BarButtonPlace& p = places_[i];
        if (!buttons_[i].visible) {
            continue;
        }
        painter.drawText(QRect(p.textX, p.textY, p.width, height()), Qt::AlignLeft | Qt::AlignTop,
                         buttons_[i].text);
    }
    // The hot button may have been hidden since the pointer reached it.
    if (hot_ > 0 && buttons_[hot_ - 1].visible) {
        const BarButtonPlace& p = places_[hot_ - 1];
        // Keeps inside the bar's own edge, when there is one: with a height of 24 the button's
        // edge runs from row 1 to row 22.
        const int t = noBorder_ ? 0 : 1;
        drawFlatEdge(painter,
                     QRect(QPoint(p.left, t), QPoint(p.left + p.width - 1, height() - t - 1)),
                     palette(), !pressed_);
    }
}

void ButtonBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool ButtonBar::strictlyInside(const QPoint& pos) const {
    return pos.x() > 0 && pos.x() < width() && pos.y() > 0 && pos.y() < height();
}

void ButtonBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pointerAt(event->position().toPoint()); // the move that brought the pointer in
}

void ButtonBar::mouseMoveEvent(QMouseEvent* event) {
    pointerAt(event->position().toPoint());
}

void ButtonBar::pointerAt(const QPoint& pos) {
    if (!strictlyInside(pos)) {
        pointerGone();
        return;
    }
    const int under = barButtonAt(places_, pos.x());
    if (under == hot_) {
        return;
    }
    captured_ = true;
    hot_ = under;
    update();
}

void ButtonBar::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    hot_ = barButtonAt(places_, event->position().toPoint().x());
    update();
}

void ButtonBar::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    update();
    // A click is a press and a release on the bar.
    if (!rect().contains(event->position().toPoint())) {
        return;
    }
    // The button under the release counts, even if the press was on another.
    hot_ = barButtonAt(places_, event->position().toPoint().x());
    captured_ = true;
    if (hot_ > 0) {
        // A copy, because a handler that calls Add may move the buttons in memory while the key is
        // still in use.
        const std::string key = buttons_[hot_ - 1].key;
        raiseEvent([&] { emit ButtonClick(key); });
    }
}

void ButtonBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointerGone();
}

void ButtonBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    pointerGone();
}

void ButtonBar::pointerGone() {
    // Leaving the bar and then losing the focus repaints once.
    if (!captured_) {
        return;
    }
    captured_ = false;
    hot_ = 0;
    pressed_ = false;
    update();
}

} // namespace kiv
