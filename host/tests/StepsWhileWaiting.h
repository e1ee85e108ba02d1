#pragma once
// For the host's widget tests (includes GoogleTest and QtTest): what a person meets who clicks,
// types and chooses in the main window while a command runs. The window takes none of it: each
// press or key sounds the warning and the status bar says why until the command has ended.
#include "host/frmMain.h"
#include "platform/Beep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace hosttest {

inline const QString kBusyNotice =
    QStringLiteral("Busy: clicks and keys are not taken until the command has ended.");

// Runs `start`, which begins an action that waits with its wait box up, and takes the steps one
// after the other while it waits: the first once the box is up, each next one `paceMs` after the
// one before, as a person takes them, with the main window active as the person's click makes it
// (the window manager activates the window that is clicked, whether the program takes the click
// or not). `done` tells whether every step was taken before the action ended.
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

// Hears the warning sound and reads the status bar of the main window while it lives.
class RefusalWatch {
public:
    explicit RefusalWatch(const host::frmMain& main) : main_(main) {
        qel::setBeepHandler([this] { ++beeps_; });
    }
    ~RefusalWatch() { qel::setBeepHandler({}); }
    RefusalWatch(const RefusalWatch&) = delete;
    RefusalWatch& operator=(const RefusalWatch&) = delete;

    int beeps() const { return beeps_; }
    // The bold notice stands in the status bar in place of the status text.
    bool noticeShown() const {
        const QLabel* notice = label("BusyNotice");
        const QLabel* status = label("StatusText");
        return notice != nullptr && status != nullptr && notice->isVisible() &&
               notice->text() == kBusyNotice && notice->font().bold() && !status->isVisible();
    }
    // The notice's text has the colour of an enabled window's, also in a disabled window.
    bool noticeReadable() const {
        const QLabel* notice = label("BusyNotice");
        if (notice == nullptr)
            return false;
        const QPalette::ColorGroup now =
            notice->isEnabled() ? QPalette::Active : QPalette::Disabled;
        return notice->palette().color(now, notice->foregroundRole()) ==
               QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    }
    // The status text is back, the notice gone.
    bool noticeGone() const {
        const QLabel* notice = label("BusyNotice");
        const QLabel* status = label("StatusText");
        return notice != nullptr && status != nullptr && !notice->isVisible() &&
               status->isVisible();
    }
    // Waits for the notice to go once the command has ended, as a person sees it go.
    ::testing::AssertionResult noticeGoesAway() const {
        if (QTest::qWaitFor([&] { return noticeGone(); }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the busy notice stays after the command";
    }
    // Makes the person's input, which the window must refuse: one press, or one key with the
    // modifier keys held for it, heard once, and the notice shown.
    void expectRefused(const std::string& what, const std::function<void()>& input) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(main_.InAction || main_.Busy) << "no command runs: nothing to refuse";
        const int before = beeps_;
        input();
        EXPECT_EQ(beeps_ - before, 1) << "warning sounds for " << what;
        EXPECT_TRUE(noticeShown()) << "the status bar says why, after " << what;
    }

private:
    const QLabel* label(const char* name) const { return main_.findChild<QLabel*>(name); }

    const host::frmMain& main_;
    int beeps_ = 0;
};

// Opens a menu of the main window's menu bar with a click on its title and clicks item in it.
// While a command runs the window takes the click on the title: the menu does not open and the
// person goes no further. Whether the menu opened.
inline bool chooseIfItOpens(host::frmMain& main, QMenu* menu, QAction* item) {
    // The menu bar lays its titles out again after a caption changed.
    QApplication::processEvents();
    QMenuBar* bar = main.menuBar();
    const QRect title = bar->actionGeometry(menu->menuAction());
    EXPECT_TRUE(title.isValid()) << menu->objectName().toStdString();
    QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 1000))
        return false;
    const QRect at = menu->actionGeometry(item);
    EXPECT_TRUE(at.isValid()) << item->objectName().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    // A submenu opens a moment after the click.
    if (QMenu* sub = item->menu())
        static_cast<void>(QTest::qWaitFor([&] { return sub->isVisible(); }, 1000));
    return true;
}

} // namespace hosttest
