#pragma once
// For the host's widget tests: a watch for modal windows that should not appear.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace hosttest {

// Fails the test and closes any modal window that shows while run runs, but one named allowed.
template <class Run> void expectNoModal(Run&& run, const QString& allowed = {}) {
    bool seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget();
            w != nullptr && (allowed.isEmpty() || w->objectName() != allowed)) {
            seen = true;
            ADD_FAILURE() << "unexpected modal window " << w->objectName().toStdString();
            w->close();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        }
    });
    watch.start(10);
    run();
    EXPECT_FALSE(seen);
}

} // namespace hosttest
