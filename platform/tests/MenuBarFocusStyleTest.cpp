// The programs' menu bars show where the keys go: the bar that took the keyboard from an edit draws
// the item that holds it as highlighted as an open menu's, until Escape gives the keys back.
#include "testing/TestFolders.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A window as the program's: a menu bar with two menus over an edit that holds the keyboard.
struct Form {
    Form() {
        auto* layout = new QVBoxLayout(&window);
        file = bar->addMenu("&File");
        file->addAction("&Open");
        view = bar->addMenu("&View");
        view->addAction("&Tree");
        layout->setMenuBar(bar);
        layout->addWidget(edit);
        window.resize(300, 100);
        window.show();
        window.activateWindow();
        ok = QTest::qWaitForWindowActive(&window);
        edit->setFocus(Qt::OtherFocusReason);
        ok = ok && edit->hasFocus();
    }

    // How the bar draws the item of that menu now.
    QImage item(const QMenu* menu) const {
        return bar->grab(bar->actionGeometry(menu->menuAction())).toImage();
    }

    QWidget window;
    QMenuBar* bar = new QMenuBar(&window);
    QLineEdit* edit = new QLineEdit("Pump7", &window);
    QMenu* file = nullptr;
    QMenu* view = nullptr;
    bool ok = false;
};

void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::activePopupWidget();
    if (to == nullptr)
        to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key, mods);
}

struct Hold {
    const char* how;
    std::function<void(Form&)> keys;
    QMenu* Form::*held; // the menu whose item holds the keyboard then
};

} // namespace

// Both ways the bar keeps the keyboard: its item is drawn otherwise than at rest while the bar
// holds the keys, and as at rest again once Escape gave them back to the edit.
TEST(MenuBarFocusStyle, TheItemThatHoldsTheKeyboardIsHighlighted) {
    const Hold holds[] = {
        {"Alt alone",
         [](Form& f) {
             QTest::keyPress(f.edit, Qt::Key_Alt);
             QTest::keyRelease(f.edit, Qt::Key_Alt);
         },
         &Form::file},
        {"a menu opened by Alt+V and closed with Escape",
         [](Form& f) {
             const QImage atRest = f.item(f.view);
             Key(Qt::Key_V, Qt::AltModifier);
             ASSERT_EQ(QApplication::activePopupWidget(), f.view);
             EXPECT_TRUE(f.item(f.view) != atRest) << "the open menu's item";
             Key(Qt::Key_Escape);
             ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
         },
         &Form::view},
    };
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.how);
        Form form;
        ASSERT_TRUE(form.ok);
        const QMenu* held = form.*hold.held;
        const QImage atRest = form.item(held);
        hold.keys(form);
        ASSERT_TRUE(form.bar->hasFocus()) << "the bar holds the keyboard";
        const QImage holding = form.item(held);
        EXPECT_TRUE(holding != atRest) << "the held item is drawn as at rest";
        const std::string name =
            std::string("menu-bar-holds-keys-") + (held == form.file ? "file" : "view");
        EXPECT_TRUE(form.bar->grab().save(
            QString::fromStdString(qel::test::artifactDir().string() + "/" + name + ".png")));

        Key(Qt::Key_Escape);
        ASSERT_TRUE(form.edit->hasFocus()) << "Escape gives the keys back to the edit";
        EXPECT_TRUE(form.item(held) == atRest) << "the highlight stays after the keys went back";
    }
}

// The mouse passing over an item selects it too, without taking the keyboard: it is drawn as the
// base style draws it, as at rest.
TEST(MenuBarFocusStyle, AnItemUnderTheMouseIsDrawnAsBefore) {
    Form form;
    ASSERT_TRUE(form.ok);
    const QImage atRest = form.item(form.file);
    const QPoint over = form.bar->actionGeometry(form.file->menuAction()).center();
    QTest::mouseMove(form.window.windowHandle(), form.bar->mapTo(&form.window, over));
    EXPECT_FALSE(form.bar->hasFocus());
    EXPECT_TRUE(form.item(form.file) == atRest);
}
