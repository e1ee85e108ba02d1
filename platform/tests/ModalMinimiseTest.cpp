// A modal window minimised by the window system takes the program's other windows down with it
// and comes back with them; a window that closes on its own minimise is left to that.
#include "platform/ModalMinimise.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `act` from the dialog's own modal loop once it is shown.
void whileModal(QDialog& dialog, std::function<void()> act) {
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        if (QTest::qWaitForWindowExposed(&dialog)) {
            act();
        }
        dialog.reject();
    });
    dialog.exec();
}

TEST(ModalMinimise, TheProgramGoesDownAndComesBackAsOne) {
    QWidget main;
    main.resize(300, 200);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QDialog dialog(&main);
    bool mainDown = false;
    bool dialogBack = false;
    whileModal(dialog, [&] {
        dialog.windowHandle()->showMinimized();
        mainDown = QTest::qWaitFor([&] { return main.isMinimized(); }, 2000);
        main.showNormal();
        dialogBack = QTest::qWaitFor(
            [&] {
                return dialog.isVisible() && !dialog.isMinimized() &&
                       QApplication::activeModalWidget() == &dialog;
            },
            2000);
    });
    EXPECT_TRUE(mainDown);
    EXPECT_TRUE(dialogBack);
    EXPECT_FALSE(main.isMinimized());
}

// A modal window opened from another: minimising the top one takes both and the maximised main
// window down; the main window brought back brings both back above it, the top one with the
// keyboard, and stays maximised.
TEST(ModalMinimise, NestedModalWindowsComeBackWithAMaximisedMainWindow) {
    QWidget main;
    main.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QDialog lower(&main);
    QDialog upper(&lower);
    bool allDown = false;
    bool back = false;
    whileModal(lower, [&] {
        whileModal(upper, [&] {
            upper.windowHandle()->showMinimized();
            allDown = QTest::qWaitFor(
                [&] { return main.isMinimized() && lower.isMinimized() && upper.isMinimized(); },
                2000);
            // As a window manager brings a window back: in the state it had.
            main.windowHandle()->setWindowStates(Qt::WindowMaximized);
            back = QTest::qWaitFor(
                [&] {
                    return !lower.isMinimized() && !upper.isMinimized() &&
                           QApplication::activeModalWidget() == &upper && upper.isActiveWindow();
                },
                5000);
        });
    });
    EXPECT_TRUE(allDown);
    EXPECT_TRUE(back);
    EXPECT_TRUE(main.isMaximized() && !main.isMinimized());
}

// A window that closes on its own minimise: the other windows stay as they are.
class ClosesOnMinimise : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized()) {
            close();
        }
    }
};

TEST(ModalMinimise, AWindowThatClosesOnItsMinimiseIsLeftToThat) {
    QWidget main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ClosesOnMinimise dialog(&main);
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (QTest::qWaitForWindowExposed(&dialog)) {
            dialog.windowHandle()->showMinimized();
        }
    });
    dialog.exec();
    QTest::qWait(50);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_FALSE(qel::minimiseTogether(&dialog)) << "a hidden window takes nothing down";
}

// A modal window between the main window and the top one closes when it is taken down with the
// others (as a monitor does on its minimise): the others go down all the same and come back with
// the top one.
TEST(ModalMinimise, AWindowThatClosesWhenTakenDownLeavesTheOthersToGoDownAndComeBack) {
    QWidget main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ClosesOnMinimise lower(&main);
    QDialog upper(&lower);
    bool othersDown = false;
    bool back = false;
    whileModal(lower, [&] {
        whileModal(upper, [&] {
            upper.windowHandle()->showMinimized();
            othersDown = QTest::qWaitFor(
                [&] { return main.isMinimized() && upper.isMinimized() && !lower.isVisible(); },
                2000);
            main.showNormal();
            back = QTest::qWaitFor(
                [&] { return !upper.isMinimized() && QApplication::activeModalWidget() == &upper; },
                2000);
        });
    });
    EXPECT_TRUE(othersDown);
    EXPECT_TRUE(back);
}

} // namespace
