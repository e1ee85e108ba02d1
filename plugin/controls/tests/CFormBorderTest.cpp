// The form border object on real top-level widgets offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "platform/AutomationError.h"
#include "plugin/controls/CFormBorder.h"

using namespace kiv;

namespace {

// Binds a CFormBorder to a form that is already on screen, so a test starts from a shown window
// with its system menu in place. The border is declared after the form and is therefore destroyed
// first, while its client still exists. Keep that order when adding members.
class CFormBorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.setObjectName("frmNodeMonitor");
        form.resize(300, 200);
        form.show();
        // A fatal failure here keeps the test body from running, so the tests need not check again
        // that the form is up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        border.setClient(&form);
    }
    // The texts of the system menu's entries, separators as "-".
    QStringList menuEntries() const {
        QStringList texts;
        // The menu is read afresh on each call, so the list shows removals made since the last
        // one. text() returns a copy, and stripping the & marks leaves the action itself as it
        // was.
        for (QAction* entry : border.sysMenu()->actions()) {
            texts << (entry->isSeparator() ? QString("-") : entry->text().remove('&'));
        }
        return texts;
    }
    // Gives nullptr when no entry has the text. Most callers dereference the result at once, so
    // they rely on the entry still being in the menu.
    QAction* entry(const QString& text) const {
        for (QAction* a : border.sysMenu()->actions()) {
            if (a->text().remove('&') == text)
                return a;
        }
        return nullptr;
    }
    QWidget form;
    CFormBorder border;
};

TEST_F(CFormBorderTest, EachFrameSettingReadsBackAndLeavesTheWindowShown) {
    struct Member {
        const char* name;
        std::function<bool(const CFormBorder&)> get;
        std::function<void(CFormBorder&, bool)> set;
    };
    // The member pointers take the border as their first argument once they are held in
    // std::function, which lets one loop drive getters and setters alike.
    const Member members[] = {
        {"ControlBox", &CFormBorder::ControlBox, &CFormBorder::setControlBox},
        {"MaxButton", &CFormBorder::MaxButton, &CFormBorder::setMaxButton},
        {"MinButton", &CFormBorder::MinButton, &CFormBorder::setMinButton},
        {"Moveable", &CFormBorder::Moveable, &CFormBorder::setMoveable},
        {"Sizeable", &CFormBorder::Sizeable, &CFormBorder::setSizeable},
        {"Titlebar", &CFormBorder::Titlebar, &CFormBorder::setTitlebar},
        {"ToolWindow", &CFormBorder::ToolWindow, &CFormBorder::setToolWindow},
        {"TopMost", &CFormBorder::TopMost, &CFormBorder::setTopMost},
        {"WhatsThisButton", &CFormBorder::WhatsThisButton, &CFormBorder::setWhatsThisButton},
    };
    const QPoint place = form.pos();
    for (const Member& m : members) {
        // The leading true makes the step to false a real change whatever the flag was at the
        // start. The closing true leaves the flag set, which the loop after this one relies on.
        for (const bool value : {true, false, true}) {
            m.set(border, value);
            EXPECT_EQ(m.get(border), value) << m.name << " := " << value;
            // QWidget::setWindowFlags hides a widget, so a setter that goes through it has to show
            // the form again.
            EXPECT_TRUE(form.isVisible()) << m.name << " := " << value;
        }
    }
    // Each setting touched only its own flag: all of them read true now.
    for (const Member& m : members) {
        EXPECT_TRUE(m.get(border)) << m.name;
    }
    EXPECT_EQ(form.pos(), place) << "the window stays where it was";
}

TEST_F(CFormBorderTest, ButtonsAndSizeGreyTheirMenuEntries) {
    border.setMaxButton(false);
    EXPECT_FALSE(entry("Maximize")->isEnabled());
    // The neighbouring entry is checked too, so a setter that greys both buttons' entries fails
    // here.
    EXPECT_TRUE(entry("Minimize")->isEnabled());
    border.setMaxButton(true);
    EXPECT_TRUE(entry("Maximize")->isEnabled());

    border.setMinButton(false);
    EXPECT_FALSE(entry("Minimize")->isEnabled());

    // Taken before the call because a fixed size is expressed as minimum and maximum both equal to
    // the current size: a form of 300 by 200 gets 300 by 200 for both limits.
    const QSize size = form.size();
    border.setSizeable(false);
    EXPECT_FALSE(entry("Size")->isEnabled());
    EXPECT_EQ(form.minimumSize(), size);
    EXPECT_EQ(form.maximumSize(), size);
    border.setSizeable(true);
    EXPECT_TRUE(entry("Size")->isEnabled());
    EXPECT_TRUE(border.Sizeable());
}

// Moveable has no flag of its own to fall back on: it reads false while the Move entry is greyed
// and true when that entry is missing. Without the entry the setter has nothing to grey, so a
// later false does not stick.
TEST_F(CFormBorderTest, MoveableFollowsTheMoveEntry) {
    border.setMoveable(false);
    EXPECT_FALSE(border.Moveable());
    border.RemoveMenuItem(CFormBorder::SC_MOVE);
    EXPECT_EQ(entry("Move"), nullptr);
    EXPECT_TRUE(border.Moveable()) << "without a Move entry";
    border.setMoveable(false); // no entry: nothing
    EXPECT_TRUE(border.Moveable());
}

TEST_F(CFormBorderTest, RemovingEntries) {
    EXPECT_EQ(menuEntries(),
              QStringList({"Restore", "Move", "Size", "Minimize", "Maximize", "-", "Close"}));
    // Close takes the separator above it along, so seven entries become five rather than six.
    border.RemoveMenuItem(CFormBorder::SC_CLOSE);
    EXPECT_EQ(menuEntries(), QStringList({"Restore", "Move", "Size", "Minimize", "Maximize"}));
    border.RemoveMenuItem(CFormBorder::SC_CLOSE); // gone already: Maximize above stays
    border.RemoveMenuItem(CFormBorder::SC_MAXIMIZE);
    EXPECT_EQ(menuEntries(), QStringList({"Restore", "Move", "Size", "Minimize"}));
    // Removing the entry also turns the button property off, although setMaxButton was never
    // called.
    EXPECT_FALSE(border.MaxButton());
    border.RemoveMenuItem(CFormBorder::SC_MINIMIZE);
    EXPECT_FALSE(border.MinButton());
    EXPECT_EQ(menuEntries(), QStringList({"Restore", "Move", "Size"}));
    // There is no expectation after this call; the test passes if it returns without an error.
    border.EnableMenuItem(CFormBorder::SC_CLOSE, false); // not in the menu: nothing
}

TEST_F(CFormBorderTest, ShowInTaskbarBringsTheWindowBackShownAndNormal) {
    // The property is already true from the second pass on, yet the window must still come back to
    // normal from the maximized state. A setter that returns early on an unchanged value would
    // fail there.
    for (const auto show :
         {&QWidget::showMinimized, &QWidget::showMaximized, &QWidget::showNormal}) {
        (form.*show)();
        QApplication::processEvents();
        border.setShowInTaskbar(true);
        EXPECT_TRUE(border.ShowInTaskbar());
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.windowState(), Qt::WindowNoState);
    }
    border.setShowInTaskbar(false);
    EXPECT_FALSE(border.ShowInTaskbar());
    EXPECT_TRUE(form.isVisible());
}

// The monitors' windows have an owner, which keeps a window out of the task bar.
TEST_F(CFormBorderTest, AnOwnedWindowLosesItsOwnerForTheTaskBarOnly) {
    // The Qt::Window flag makes this child a window of its own, with the form as its owner. As a
    // local it is destroyed before the form, which then no longer lists it as a child to delete.
    QWidget owned(&form, Qt::Window);
    owned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owned));
    // Checks the starting point: without an owner at this stage the nullptr expected below would
    // prove nothing.
    ASSERT_EQ(owned.windowHandle()->transientParent(), form.windowHandle());
    CFormBorder ownBorder;
    ownBorder.setClient(&owned);
    ownBorder.setShowInTaskbar(true);
    EXPECT_EQ(owned.windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(owned.parentWidget(), &form) << "the form still owns and destroys it";
    owned.hide();
    owned.show();
    EXPECT_EQ(owned.windowHandle()->transientParent(), nullptr) << "shown again";
    ownBorder.setTopMost(true);
    EXPECT_EQ(owned.windowHandle()->transientParent(), nullptr) << "after a frame change";
    // Turning the switch off has to find the owner again, which it can only do because the parent
    // widget was left in place.
    ownBorder.setShowInTaskbar(false);
    EXPECT_EQ(owned.windowHandle()->transientParent(), form.windowHandle());
}

// The switch neither hides a window nor shows one: a dialog in exec() runs on, modal; a hidden
// window stays hidden and has its own button once it shows.
TEST_F(CFormBorderTest, ShowInTaskbarKeepsAModalDialogRunningAndAHiddenWindowHidden) {
    QDialog dialog(&form);
    CFormBorder dialogBorder;
    dialogBorder.setClient(&dialog);
    bool shownAfter = false, modalAfter = false;
    // The timer is set before exec() but fires inside its event loop, so the switch meets a dialog
    // that is really running. Hiding a dialog ends its exec() with Rejected, which is how a hide
    // and show inside the setter would be noticed.
    QTimer::singleShot(0, &dialog, [&] {
        dialogBorder.setShowInTaskbar(true);
        // The short delay lets events caused by the switch be handled first. Both states are noted
        // before accept(), since accept() hides the dialog and ends its modality; without accept()
        // the exec() would not return.
        QTimer::singleShot(20, &dialog, [&] {
            shownAfter = dialog.isVisible();
            modalAfter = QApplication::activeModalWidget() == &dialog;
            dialog.accept();
        });
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted) << "the exec ended with the switch";
    EXPECT_TRUE(shownAfter);
    EXPECT_TRUE(modalAfter);

    // This window has never been shown and may have no window handle yet, so the setting has to be
    // remembered and applied when the window appears.
    QWidget hidden(&form, Qt::Window);
    CFormBorder hiddenBorder;
    hiddenBorder.setClient(&hidden);
    hiddenBorder.setShowInTaskbar(true);
    EXPECT_FALSE(hidden.isVisible());
    hidden.show();
    ASSERT_NE(hidden.windowHandle(), nullptr);
    EXPECT_EQ(hidden.windowHandle()->transientParent(), nullptr);
}

// After a refused client, Client() still names the earlier form while hWnd() and sysMenu() are
// null. Code that needs a live binding must therefore look at hWnd(), not at Client().
TEST_F(CFormBorderTest, ClientThatIsNoFormKeepsTheEarlierForm) {
    QPushButton child(&form);
    for (QWidget* notAForm : {static_cast<QWidget*>(&child), static_cast<QWidget*>(nullptr)}) {
        // Binds the form again on each pass, so the null client is also refused from a working
        // binding and not from the state the button left.
        border.setClient(&form);
        border.setClient(notAForm);
        EXPECT_EQ(border.Client(), &form);
        EXPECT_EQ(border.hWnd(), nullptr);
        border.setTopMost(true); // acts on no window
        EXPECT_FALSE(border.TopMost());
        EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(border.sysMenu(), nullptr);
    }

    QMainWindow frame;
    frame.setCentralWidget(new QMdiArea);
    border.setClient(&frame);
    EXPECT_EQ(border.Client(), &frame);
    EXPECT_EQ(border.hWnd(), &frame);
    // The border belongs to the fixture and outlives the local frame, so it is bound back to the
    // form before the frame is destroyed.
    border.setClient(&form);
    EXPECT_EQ(border.Client(), &form);
}

TEST_F(CFormBorderTest, ShowSysMenuTakesSixteenBitCoordinates) {
    // The first four pairs go one step past a limit on one axis only, so a check missing for
    // either axis or either sign shows up. The range is -32768 to 32767.
    const struct {
        int32_t x, y;
    } outside[] = {{32768, 0}, {0, 32768}, {-32769, 0}, {0, -32769}, {100000, -100000}};
    for (const auto& c : outside) {
        try {
            border.ShowSysMenu(c.x, c.y);
            ADD_FAILURE() << "no error for " << c.x << ", " << c.y;
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), qel::rterr::Overflow) << c.x << ", " << c.y;
        }
        // The error has to come before the menu opens, not after.
        EXPECT_FALSE(border.sysMenu()->isVisible()) << c.x << ", " << c.y;
    }
    // The call returns while the menu is still open, so it must not run a loop of its own until
    // the user picks an entry.
    border.ShowSysMenu(40, 20);
    EXPECT_TRUE(border.sysMenu()->isVisible());
    border.sysMenu()->hide();
    border.ShowSysMenu(-32768, 32767); // the limits themselves are valid
    EXPECT_TRUE(border.sysMenu()->isVisible());
    border.sysMenu()->hide();
}

TEST_F(CFormBorderTest, RightClickOnTheFormSurfaceOpensTheMenuWhenAsked) {
    QPushButton child("child", &form);
    child.setGeometry(200, 150, 80, 30);
    child.show();
    QTest::mouseClick(&form, Qt::RightButton, {}, {20, 20});
    EXPECT_FALSE(border.sysMenu()->isVisible()) << "AutoSysMenu is off";

    border.setAutoSysMenu(true);
    // Point (10, 10) of the button is (210, 160) on the form. A push button ignores a right press
    // and Qt then offers it to the parent, so the border has to tell such a press from one on the
    // form's bare surface.
    QTest::mouseClick(&child, Qt::RightButton, {}, {10, 10});
    EXPECT_FALSE(border.sysMenu()->isVisible()) << "a press on a child control";
    QTest::mouseClick(&form, Qt::RightButton, {}, {20, 20});
    EXPECT_TRUE(border.sysMenu()->isVisible());
    border.sysMenu()->hide();
}

// Close comes last because it hides the form. QAction::trigger() does nothing on a disabled entry,
// so Restore must be enabled while the form is minimized.
TEST_F(CFormBorderTest, MenuEntriesActOnTheWindow) {
    entry("Minimize")->trigger();
    EXPECT_TRUE(form.isMinimized());
    entry("Restore")->trigger();
    EXPECT_FALSE(form.isMinimized());
    entry("Close")->trigger();
    EXPECT_FALSE(form.isVisible());
}

} // namespace
