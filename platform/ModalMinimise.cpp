#include "platform/ModalMinimise.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace qel {
namespace {

// How long a maximised or full-screen window's state may still swing after the program changed
// it. The window system gives such a window up and back in steps (it leaves its maximised state,
// goes down, and is maximised again), each reported as it happens: a step in between would read as
// the user bringing the window back. A normal window goes down and comes back in one step.
constexpr int kSettleMs = 1500;

bool isOrdinaryWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           type != Qt::Desktop;
}

// The program's windows while a modal window is open: they go down as one when the window system
// minimises any of them, and come back as one when it brings any of them back, each in the state
// it had (a maximised window maximised), the topmost modal window on top with the keyboard.
class Together : public QObject {
public:
    // A modal window opens above the others: the order in which they stack.
    void shown(QWidget* w) {
        if (w->isModal() && isOrdinaryWindow(w)) {
            forget(modals_, w);
            modals_.emplace_back(w);
        }
    }

    void hidden(QWidget* w) {
        forget(modals_, w);
        const bool member = inGroup(w);
        std::erase_if(group_, [w](const Member& m) { return !m.window || m.window == w; });
        // Nothing blocks the windows still down once their last modal window is gone (the
        // program closed it): each comes back on its own, as any window does.
        if (member && std::none_of(group_.begin(), group_.end(), [](const Member& m) {
                return m.window->isVisible() && m.window->isModal();
            })) {
            group_.clear();
        }
    }

    void stateChanged(QWidget* w) {
        if (settling(w)) {
            return;
        }
        if (w->isMinimized()) {
            if (inGroup(w)) {
                return; // going down with the others
            }
            if (w->isModal() || QApplication::activeModalWidget() != nullptr) {
                // After the window's own handling of the minimise, which may close it.
                QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w)] {
                    if (window) {
                        start(window);
                    }
                });
            }
        } else if (inGroup(w)) {
            comeBack(w);
        }
    }

    bool start(QWidget* w) {
        if (w == nullptr || !w->isVisible() || !w->isMinimized() || !isOrdinaryWindow(w) ||
            (!w->isModal() && QApplication::activeModalWidget() == nullptr)) {
            return false;
        }
        if (inGroup(w)) {
            return true; // already down together
        }
        group_.clear();
        // The windows below the modal ones first, then the modal ones as they opened.
        for (QWidget* t : QApplication::topLevelWidgets()) {
            if (t->isVisible() && isOrdinaryWindow(t) && !t->isModal()) {
                group_.push_back({t, t->windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)});
            }
        }
        for (const QPointer<QWidget>& t : modals_) {
            if (t && t->isVisible()) {
                group_.push_back({t, t->windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)});
            }
        }
        if (!inGroup(w)) {
            group_.push_back({w, w->windowState() & ~(Qt::WindowMinimized | Qt::WindowActive)});
        }
        // A window's own handling of its minimise may close it, which changes the group: the
        // windows are taken down from a copy.
        const std::vector<Member> down = group_;
        for (const Member& m : down) {
            if (m.window && m.window->isVisible() && !m.window->isMinimized()) {
                change(m.window, m.state | Qt::WindowMinimized);
            }
        }
        return true;
    }

private:
    struct Member {
        QPointer<QWidget> window;
        Qt::WindowStates state; // the state it comes back in
    };
    struct Settling {
        QPointer<QWidget> window;
        QDeadlineTimer until;
    };

    static void forget(std::vector<QPointer<QWidget>>& list, const QWidget* w) {
        std::erase_if(list, [w](const QPointer<QWidget>& p) { return !p || p == w; });
    }

    bool inGroup(const QWidget* w) const {
        return std::any_of(group_.begin(), group_.end(),
                           [w](const Member& m) { return m.window == w; });
    }

    // One of the group came back: the others follow, the topmost modal window on top with the
    // keyboard.
    void comeBack(QWidget* w) {
        const std::vector<Member> group = std::move(group_);
        group_.clear();
        for (const Member& m : group) {
            if (m.window && m.window != w && m.window->isVisible() && m.window->isMinimized()) {
                change(m.window, m.state);
            }
        }
        bringTopForward(group);
        // The window manager may stack and focus the windows it maps after this; once they have
        // settled the topmost modal window is put in front again should another have the keys.
        QTimer::singleShot(kSettleMs, this, [this, group] {
            if (group_.empty()) {
                bringTopForward(group);
            }
        });
    }

    static void bringTopForward(const std::vector<Member>& group) {
        QWidget* top = QApplication::activeModalWidget();
        if (top == nullptr || !top->isVisible() || top->isMinimized()) {
            return;
        }
        QWidget* active = QApplication::activeWindow();
        if (active == top) {
            return;
        }
        for (const Member& m : group) {
            if (m.window && m.window->isVisible() && !m.window->isMinimized()) {
                m.window->raise();
            }
        }
        top->raise();
        top->activateWindow();
    }

    // Sets a window's state; a maximised or full-screen window is given time to settle.
    void change(QWidget* w, Qt::WindowStates state) {
        const Qt::WindowStates swinging = Qt::WindowMaximized | Qt::WindowFullScreen;
        if ((w->windowState() | state) & swinging) {
            std::erase_if(settling_, [w](const Settling& s) { return !s.window || s.window == w; });
            settling_.push_back({w, QDeadlineTimer(kSettleMs)});
            // What it reports meanwhile is looked at once it has settled.
            QTimer::singleShot(kSettleMs + 20, this, [this, window = QPointer<QWidget>(w)] {
                if (window && window->isVisible() && isOrdinaryWindow(window)) {
                    stateChanged(window);
                }
            });
        }
        w->setWindowState(state);
    }

    bool settling(const QWidget* w) {
        std::erase_if(settling_,
                      [](const Settling& s) { return !s.window || s.until.hasExpired(); });
        return std::any_of(settling_.begin(), settling_.end(),
                           [w](const Settling& s) { return s.window == w; });
    }

    std::vector<Member> group_;             // the windows down together; empty when none is
    std::vector<Settling> settling_;        // windows whose state the program just changed
    std::vector<QPointer<QWidget>> modals_; // shown modal windows, the first opened first
};

class ModalMinimiseFilter : public QObject {
public:
    explicit ModalMinimiseFilter(QObject* parent) : QObject(parent) {}

    Together& together() { return together_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::WindowStateChange && type != QEvent::Show && type != QEvent::Hide) ||
            !watched->isWidgetType()) {
            return false;
        }
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !isOrdinaryWindow(w)) {
            return false;
        }
        // The window system's own show and hide events come with minimising and restoring; only
        // the program's own ones open and close a window.
        if (type == QEvent::Show && !event->spontaneous()) {
            together_.shown(w);
        } else if (type == QEvent::Hide && !event->spontaneous()) {
            together_.hidden(w);
        } else if (type == QEvent::WindowStateChange) {
            together_.stateChanged(w);
        }
        return false;
    }

private:
    Together together_;
};

// The application's guard; null before the application exists and after it is gone.
QPointer<ModalMinimiseFilter>& installed() {
    static QPointer<ModalMinimiseFilter> filter;
    return filter;
}

void installModalMinimise() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* filter = new ModalMinimiseFilter(app); // owned by the application
    app->installEventFilter(filter);
    installed() = filter;
}

} // namespace

bool minimiseTogether(QWidget* window) {
    ModalMinimiseFilter* filter = installed();
    return filter != nullptr && filter->together().start(window);
}

Q_COREAPP_STARTUP_FUNCTION(installModalMinimise)

} // namespace qel
