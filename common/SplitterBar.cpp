#include "SplitterBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace qel {

SplitterBar::SplitterBar(bool horizontal, QWidget* parent)
    : QWidget(parent), horizontal_(horizontal) {
    setCursor(horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
    setObjectName(QStringLiteral("SplitterBar"));
}

void SplitterBar::place(int left, int top, int width, int height) {
    setGeometry(left, top, std::max(0, width), std::max(0, height));
}

int SplitterBar::clampCentre(int centre) const {
    if (maxPos_ >= minPos_)
        return std::clamp(centre, minPos_, maxPos_);
    return centre;
}

int SplitterBar::centreFromMouse(const QMouseEvent* e) const {
    const QPoint p = mapToParent(e->position().toPoint());
    return horizontal_ ? p.y() - grab_ + height() / 2 : p.x() - grab_ + width() / 2;
}

void SplitterBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    grab_ = horizontal_ ? e->position().toPoint().y() : e->position().toPoint().x();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_)
        return;
    // The button went up where this bar could not see it: the drag ended there.
    if (!e->buttons().testFlag(Qt::LeftButton)) {
        dropWhereItStands();
        return;
    }
    const int c = clampCentre(centreFromMouse(e));
    if (horizontal_)
        move(x(), c - height() / 2);
    else
        move(c - width() / 2, y());
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    int pos = clampCentre(centreFromMouse(e));
    emit moved(pos);
    update();
}

void SplitterBar::changeEvent(QEvent* e) {
    // A disabled widget gets no release: the drag ends where the bar was taken to, so that the
    // panes follow it and the bar goes back into its gap.
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        dropWhereItStands();
    QWidget::changeEvent(e);
}

void SplitterBar::dropWhereItStands() {
    if (!dragging_)
        return;
    dragging_ = false;
    const QRect r = geometry();
    int pos = clampCentre(horizontal_ ? r.center().y() : r.center().x());
    emit moved(pos);
    update();
}

void SplitterBar::paintEvent(QPaintEvent*) {
    if (!dragging_)
        return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
}

} // namespace qel
