#pragma once

#include "host/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace hosttest {

// Runs `start`, which begins an action that waits with its wait box up, and takes the steps one
// after the other while it waits: the first once the box is up, each next one `paceMs` after the
// one before, as a person takes them, with the main window active as the person's click makes it.
// `done` tells whether every step was taken before the action ended.
inline void stepsWhileWaiting(host::frmMain& main, const std::vector<std::function<void()>>& steps,
                              int paceMs, bool& done, const std::function<void()>& start) {
    size_t next = 0;
    done = false;
    QElapsedTimer sinceLast;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (next == steps.size() || !main.InAction)
            return;
        if (next == 0) {
            bool waitBox = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                waitBox = waitBox || (w->objectName() == "frmMessage" && w->isVisible());
            if (!waitBox)
                return;
        } else if (sinceLast.elapsed() < paceMs) {
            return;
        }
        QApplication::setActiveWindow(&main);
        steps[next++]();
        sinceLast.start();
        done = next == steps.size();
    });
    watch.start(20);
    start();
}

} // namespace hosttest
