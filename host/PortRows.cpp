#include "host/PortRows.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace host {

namespace {

constexpr const char* kPortProperty = "port";

// What waited is taken at once; a bound only so that events that keep coming (timers) cannot
// keep the taking going. Anything later is the person's new input on the rows as now shown.
constexpr int kTakeWaitingMs = 1000;

bool choosingKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
           key == Qt::Key_Select;
}

} // namespace

PortRows::PortRows(QMenu* menu, std::function<void()> refused)
    : QObject(menu), menu_(menu), refused_(std::move(refused)) {
    menu_->installEventFilter(this);
}

QString PortRows::portOf(const QAction* row) {
    return row == nullptr ? QString() : row->property(kPortProperty).toString();
}

void PortRows::setPort(QAction* row, const QString& port) {
    row->setProperty(kPortProperty, port);
}

PortRows::Refill::Refill(PortRows& rows) : rows_(rows) {
    rows_.filling_ = true;
    rows_.fillingFrom_ = rows_.shownRows();
}

PortRows::Refill::~Refill() {
    rows_.filling_ = false;
    if (std::exchange(rows_.layoutHeld_, false)) {
        if (QAction* any = rows_.menu_->actions().value(0)) {
            QActionEvent changed(QEvent::ActionChanged, any);
            QCoreApplication::sendEvent(rows_.menu_, &changed);
        }
    }
    const std::vector<ShownRow> now = rows_.shownRows();
    rows_.changedLast_ =
        !std::ranges::equal(rows_.fillingFrom_, now, [](const ShownRow& a, const ShownRow& b) {
            return a.row == b.row && a.port == b.port;
        });
    if (rows_.changedLast_) {
        rows_.before_ = std::move(rows_.fillingFrom_);
        ++rows_.refills_;
    }
    rows_.fillingFrom_.clear();
}

std::vector<PortRows::ShownRow> PortRows::shownRows() const {
    std::vector<ShownRow> rows;
    if (!menu_->isVisible())
        return rows;
    for (QAction* a : menu_->actions()) {
        if (!a->isVisible() || portOf(a).isEmpty())
            continue;
        const QRect r = menu_->actionGeometry(a);
        rows.push_back({a, QRect(menu_->mapToGlobal(r.topLeft()), r.size()), portOf(a)});
    }
    return rows;
}

void PortRows::takeWaitingInput() {
    if (!std::exchange(changedLast_, false) || !menu_->isVisible())
        return;
    // The rows as they are now on the screen first: what the person does from here on is done
    // on them.
    menu_->repaint();
    takingWaiting_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, kTakeWaitingMs);
    takingWaiting_ = false;
}

int PortRows::seenRefill() const {
    return takingWaiting_ ? refills_ - 1 : refills_;
}

bool PortRows::stillShown(int seen, const QAction* row, const QPoint* at) const {
    if (seen >= refills_)
        return true;
    // Filled anew more than once since: what the person saw there is not known.
    if (seen < refills_ - 1)
        return false;
    const auto was = std::ranges::find_if(before_, [&](const ShownRow& r) {
        return at != nullptr ? r.place.contains(*at) : r.row == row;
    });
    return was != before_.end() && was->port == portOf(row);
}

bool PortRows::refuse() {
    refused_();
    return true;
}

bool PortRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched != menu_)
        return false;
    switch (event->type()) {
    case QEvent::ActionChanged:
        if (!filling_)
            return false;
        layoutHeld_ = true;
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pressedAt_ = seenRefill();
        return false;
    case QEvent::Hide:
        // A button let go after the menu closed was not pressed on its rows.
        pressedAt_ = -1;
        return false;
    case QEvent::MouseButtonRelease: {
        const auto* e = static_cast<QMouseEvent*>(event);
        const int pressed = std::exchange(pressedAt_, -1);
        const QAction* row = menu_->actionAt(e->position().toPoint());
        if (portOf(row).isEmpty())
            return false;
        // Judged against the older of the two views: at the press and now.
        const int seen = pressed < 0 ? seenRefill() : std::min(pressed, seenRefill());
        const QPoint at = e->globalPosition().toPoint();
        return !stillShown(seen, row, &at) && refuse();
    }
    case QEvent::KeyPress: {
        const QAction* row = menu_->activeAction();
        if (!choosingKey(static_cast<QKeyEvent*>(event)->key()) || portOf(row).isEmpty())
            return false;
        return !stillShown(seenRefill(), row, nullptr) && refuse();
    }
    default:
        return false;
    }
}

} // namespace host
