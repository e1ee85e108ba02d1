#pragma once
// For tests only (includes GoogleTest): drives a modal window offscreen. While `run` shows a
// window modally (exec()), `act` is called once with the first modal widget that appears (with
// the given objectName, when one is given) to set its controls and click. A watchdog closes any
// modal widget still open after the time-out (counted from the end of `act`, or from the start
// while nothing was acted on) and fails the test, so a test never hangs. Without an objectName
// the window may be a message box: a prompt no answerer takes then comes up as a real one (see
// UnansweredPrompts.h); while a named window is driven it fails the test at once instead.
#include "testing/ModalWatchdog.h"
#include "testing/UnansweredPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace qel::test {

template <class Run>
decltype(auto) driveModal(const std::string& objectName, std::function<void(QWidget*)> act,
                          Run&& run, int timeoutMs = 5000) {
    struct State {
        bool acted = false;
        bool timedOut = false;
        QElapsedTimer clock;
        QElapsedTimer seen; // from when the window was first found
        std::string left;   // the window the time-out closed
    };
    auto state = std::make_shared<State>();
    state->clock.start();
    QPointer<QTimer> poll = new QTimer(qApp);
    QObject::connect(poll.data(), &QTimer::timeout, [state, objectName, act, timeoutMs] {
        QWidget* w = QApplication::activeModalWidget();
        if (!state->acted && w != nullptr &&
            (objectName.empty() || w->objectName().toStdString() == objectName)) {
            // A user types once the window has the keyboard: on a loaded machine it shows a
            // moment before it is activated. A window that never is gets acted on after a while.
            if (!state->seen.isValid())
                state->seen.start();
            if (!w->isActiveWindow() && state->seen.elapsed() < 2000)
                return;
            state->acted = true;
            act(w);
            // The time-out is for the window to close after what the test did, not for the
            // opening before it: on a loaded machine a window reading from the line opens slowly.
            state->clock.restart();
            return;
        }
        if (state->clock.elapsed() > timeoutMs && w != nullptr) {
            state->timedOut = true;
            state->left = ModalWatchdog::describe(w);
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    });
    poll->start(10);
    struct Stop {
        QPointer<QTimer> t;
        std::shared_ptr<State> s;
        std::string name;
        ~Stop() {
            if (t) {
                t->stop();
                t->deleteLater();
            }
            if (s->timedOut)
                ADD_FAILURE() << "modal window " << s->left
                              << " still open after the time-out; closed";
            if (!s->acted)
                ADD_FAILURE() << "no modal window" << (name.empty() ? "" : " named " + name)
                              << " appeared";
        }
    } stop{poll, state, objectName};
    std::optional<RealPrompts> real;
    if (objectName.empty())
        real.emplace();
    return std::forward<Run>(run)();
}

} // namespace qel::test
