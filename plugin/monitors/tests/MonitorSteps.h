#pragma once
// For tests only: a user's session in a monitor window as steps, each run from the event loop
// once its condition holds.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kivfront {

struct Step {
    std::function<bool()> ready;
    std::function<void()> run;
};
inline Step when(std::function<bool()> ready, std::function<void()> run) {
    return {std::move(ready), std::move(run)};
}
inline Step now(std::function<void()> run) {
    return {[] { return true; }, std::move(run)};
}
// Makes steps that each run once 0.8 s have passed on `sinceStep` since the one before, as a
// person takes them; the clock starts again with each.
inline auto pacedBy(QElapsedTimer& sinceStep) {
    return [&sinceStep](std::function<void()> run) {
        return when([&sinceStep] { return sinceStep.elapsed() >= 800; },
                    [&sinceStep, run = std::move(run)] {
                        sinceStep.start();
                        run();
                    });
    };
}

// Runs the steps one after the other from the event loop and returns at once: the window's own
// waits let window events run, so a step may come up inside one of them (or inside a pop-up the
// step before opened) and must never block. Each look is a timer of its own, since a timer does
// not fire again inside its own handler. After the last step, once no other modal window stands
// over it, the window is closed through its menu until it goes.
inline void runSteps(QWidget* window, std::vector<Step> steps) {
    struct Script {
        std::vector<Step> steps;
        size_t next = 0;
        QPointer<QWidget> window;
        void look(const std::shared_ptr<Script>& self) {
            if (!window) {
                return;
            }
            QTimer::singleShot(10, window, [self] { self->look(self); });
            if (next < steps.size()) {
                if (steps[next].ready()) {
                    steps[next++].run();
                }
                return;
            }
            const QWidget* modal = QApplication::activeModalWidget();
            if (window->isVisible() && (modal == nullptr || modal == window)) {
                window->findChild<QAction*>("mnuExit")->trigger();
            }
        }
    };
    auto script = std::make_shared<Script>(Script{std::move(steps), 0, window});
    script->look(script);
}

} // namespace kivfront
