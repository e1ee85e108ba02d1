#include "host/BusyInputFilter.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace host {

namespace {

enum class Input {
    None,  // not the person's input
    Quiet, // refused without a word: it follows a press or key already refused, or does nothing
    Told,  // refused, and the person is told
};

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

Input inputOf(const QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Ctrl+X is one key for the person: the Ctrl that goes down first says nothing.
        return isModifierKey(static_cast<const QKeyEvent*>(event)->key()) ? Input::Quiet
                                                                          : Input::Told;
    case QEvent::MouseButtonPress:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Drop:
        return Input::Told;
    // One turn of the wheel comes as many events: see eventFilter.
    case QEvent::Wheel:
        return Input::Told;
    // The second press of a double click comes again as a double click.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return Input::Quiet;
    default:
        return Input::None;
    }
}

} // namespace

BusyInputFilter::BusyInputFilter(QWidget* window, std::function<bool()> busy,
                                 std::function<void()> refused)
    : QObject(window), window_(window), busy_(std::move(busy)), refused_(std::move(refused)) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool BusyInputFilter::widgetOfWindow(const QWidget* widget) const {
    // A menu or a list that the window opened is a window of its own, held by its opener.
    for (const QWidget* w = widget; w != nullptr && window_ != nullptr;) {
        const QWidget* top = w->window();
        if (top == window_)
            return true;
        const Qt::WindowType type = top->windowType();
        if (type != Qt::Popup && type != Qt::ToolTip)
            return false;
        w = top->parentWidget();
    }
    return false;
}

bool BusyInputFilter::aimsAtWindow(QObject* target) const {
    if (const auto* widget = qobject_cast<const QWidget*>(target))
        return widgetOfWindow(widget);
    if (const auto* action = qobject_cast<const QAction*>(target)) {
        for (QObject* holder : action->associatedObjects())
            if (const auto* widget = qobject_cast<const QWidget*>(holder);
                widget != nullptr && widgetOfWindow(widget))
                return true;
        return false;
    }
    if (const auto* shortcut = qobject_cast<const QShortcut*>(target))
        return widgetOfWindow(qobject_cast<const QWidget*>(shortcut->parent()));
    if (const auto* window = qobject_cast<const QWindow*>(target)) {
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->windowHandle() == window)
                return widgetOfWindow(top);
    }
    return false;
}

void BusyInputFilter::closeMenusOfWindow() {
    while (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (!widgetOfWindow(menu))
            return;
        menu->hide();
    }
}

bool BusyInputFilter::releaseOfEarlierPress(QObject* target, const QEvent* event, bool busy) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    const bool ofWindow = aimsAtWindow(target);
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (type != QEvent::MouseButtonRelease) {
        if (!busy && ofWindow)
            pressedBefore_ |= mouse->button();
        return false;
    }
    // The window system's release and the widget's copy of it carry one time stamp: the widget
    // gets the release that its window let through.
    const bool passedAlready =
        mouse->button() == passedRelease_.button && mouse->timestamp() == passedRelease_.timestamp;
    const bool pass =
        busy && ofWindow && (passedAlready || (pressedBefore_ & mouse->button()) != 0);
    if (pass)
        passedRelease_ = {mouse->button(), mouse->timestamp()};
    pressedBefore_ &= ~mouse->button();
    return pass;
}

bool BusyInputFilter::eventFilter(QObject* watched, QEvent* event) {
    const Input input = inputOf(event);
    if (input == Input::None || !busy_)
        return false;
    bool busy = false;
    try {
        busy = busy_();
    } catch (...) {
        busy = false;
    }
    // A press taken before the command began is ended by its release, also while the command
    // runs: a button stays drawn down, a splitter half dragged, a scroll arrow repeating
    // otherwise. What such a release would choose is refused where it is chosen.
    if (releaseOfEarlierPress(watched, event, busy))
        return false;
    if (!busy)
        return false;
    if (!aimsAtWindow(watched)) {
        // What the person types or clicks into a window of the command that takes nothing is as
        // lost as on the main window, and told alike.
        // Held back there too, it is told once, not again by each widget it would pass on to.
        if (input == Input::Told && event->type() != QEvent::Wheel && takesNoInput(watched)) {
            tell();
            return true;
        }
        return false;
    }
    // Taken as overridden, a key tries no shortcut: it arrives as a key, refused once below.
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    // A turn of the wheel is told once: its events follow each other closely, and a person
    // turning on is told nothing new.
    if (event->type() == QEvent::Wheel) {
        const bool turnGoesOn = lastWheel_.isValid() && lastWheel_.elapsed() < kWheelTurnMs;
        lastWheel_.start();
        if (turnGoesOn)
            return true;
    }
    if (input == Input::Told) {
        closeMenusOfWindow();
        tell();
    }
    return true;
}

void BusyInputFilter::tell() {
    if (!refused_)
        return;
    try {
        refused_();
    } catch (...) {
    }
}

bool BusyInputFilter::takesNoInput(QObject* target) const {
    // Widgets only: an event the window system hands to a window comes to its widget as well.
    const auto* widget = qobject_cast<const QWidget*>(target);
    if (widget == nullptr)
        return false;
    const QWidget* top = widget->window();
    const Qt::WindowType type = top->windowType();
    if (top == window_ || type == Qt::Popup || type == Qt::ToolTip ||
        top->focusPolicy() != Qt::NoFocus)
        return false;
    const QList<QWidget*> children = top->findChildren<QWidget*>();
    return std::none_of(children.begin(), children.end(), [](const QWidget* w) {
        return w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
    });
}

} // namespace host
