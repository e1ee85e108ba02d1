#include "common/EditFocus.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using qel::LeavesTheEdit;

namespace {

// A window as the program's: a menu bar, another control, and an edit made of two inner controls
// (the grid's editor and its rows, say). Every loss of the keyboard by the edit is put to the rule
// through both doors: the inner control's focus-out, and the application's focus change after it.
class Form : public QObject {
public:
    Form() {
        window.setObjectName("window");
        auto* layout = new QVBoxLayout(&window);
        bar = new QMenuBar(&window);
        menu = bar->addMenu("&File");
        menu->addAction("&Open");
        bar->addMenu("&View")->addAction("&Tree");
        layout->setMenuBar(bar);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        edit = new QWidget(&window);
        auto* row = new QHBoxLayout(edit);
        text = new QLineEdit(edit);
        inner = new QLineEdit(edit);
        row->addWidget(text);
        row->addWidget(inner);
        layout->addWidget(edit);
        text->installEventFilter(this);
        inner->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (old != nullptr && edit->isAncestorOf(old) && !edit->isAncestorOf(now))
                byFocusChange.push_back(LeavesTheEdit(edit, now));
        });
        window.resize(300, 140);
        window.show();
        window.activateWindow();
        ok = QTest::qWaitForWindowActive(&window);
        text->setFocus(Qt::OtherFocusReason);
    }
    ~Form() override { disconnect(qApp, nullptr, this, nullptr); }

    // The edit left or kept, as each door saw every loss of the keyboard.
    std::vector<bool> byFocusOut;
    std::vector<bool> byFocusChange;

    bool ok = false;
    QWidget window;
    QMenuBar* bar = nullptr;
    QMenu* menu = nullptr;
    QLineEdit* other = nullptr;
    QWidget* edit = nullptr;
    QLineEdit* text = nullptr;
    QLineEdit* inner = nullptr;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusOut)
            byFocusOut.push_back(LeavesTheEdit(edit, *static_cast<QFocusEvent*>(e)));
        return false;
    }
};

enum class After {
    Left,   // the person left the edit for another control of its window
    Lent,   // the window lent the keyboard, and gets it back for the edit
    Inside, // the keyboard moved inside the edit
};

struct Move {
    const char* what;
    std::function<void(Form&)> make;
    After after;
};

void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    if (QWidget* popup = QApplication::activePopupWidget())
        to = popup;
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key, mods);
}

void Click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton);
}

} // namespace

// Real moves of the keyboard, made with keys and clicks on real widgets. Only a move to another
// control of the window ends the edit, whichever door asks; the window lending the keyboard (to
// another window, a dialog, a menu, the menu bar) or a move inside the edit does not.
TEST(EditFocus, OnlyAMoveToAnotherControlOfItsWindowEndsTheEdit) {
    const Move moves[] = {
        {"a click on another control", [](Form& f) { Click(f.other); }, After::Left},
        {"Shift+Tab to another control", [](Form&) { Key(Qt::Key_Backtab, Qt::ShiftModifier); },
         After::Left},
        {"the program disables the window for a command",
         [](Form& f) { f.window.setEnabled(false); }, After::Left},
        {"a click inside the edit", [](Form& f) { Click(f.inner); }, After::Inside},
        {"Tab inside the edit", [](Form&) { Key(Qt::Key_Tab); }, After::Inside},
        {"another window takes the keyboard",
         [](Form&) {
             auto other = std::make_unique<QWidget>();
             other->resize(100, 60);
             other->show();
             other->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
         },
         After::Lent},
        {"a dialog of the window",
         [](Form& f) {
             QDialog dialog(&f.window);
             auto* box = new QLineEdit(&dialog);
             dialog.setModal(true);
             dialog.show();
             dialog.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
             ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
         },
         After::Lent},
        {"a popup menu opened and closed with Escape",
         [](Form& f) {
             QMenu popup(&f.window);
             popup.addAction("Cut");
             popup.popup(f.window.mapToGlobal(QPoint(20, 20)));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
             Key(Qt::Key_Escape);
         },
         After::Lent},
        {"Alt alone, then Escape",
         [](Form& f) {
             QTest::keyPress(f.text, Qt::Key_Alt);
             QTest::keyRelease(f.text, Qt::Key_Alt);
             ASSERT_TRUE(f.bar->hasFocus()) << "the bar takes the keyboard";
             Key(Qt::Key_Escape);
         },
         After::Lent},
        {"a menu opened by its Alt key and closed with Escape twice",
         [](Form& f) {
             QTest::keyClick(f.text, Qt::Key_V, Qt::AltModifier);
             ASSERT_NE(QApplication::activePopupWidget(), nullptr);
             Key(Qt::Key_Escape);
             ASSERT_TRUE(f.bar->hasFocus()) << "the bar keeps the keyboard";
             Key(Qt::Key_Escape);
         },
         After::Lent},
        {"a menu of the bar clicked and closed with Escape twice",
         [](Form& f) {
             QTest::mouseClick(f.bar, Qt::LeftButton, {},
                               f.bar->actionGeometry(f.menu->menuAction()).center());
             ASSERT_TRUE(QTest::qWaitForWindowExposed(f.menu));
             Key(Qt::Key_Escape);
             Key(Qt::Key_Escape);
         },
         After::Lent},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.what);
        Form form;
        ASSERT_TRUE(form.ok);
        ASSERT_TRUE(form.text->hasFocus());
        move.make(form);
        ASSERT_FALSE(form.byFocusOut.empty()) << "the edit never lost the keyboard";
        const bool left = move.after == After::Left;
        for (const bool ends : form.byFocusOut)
            EXPECT_EQ(ends, left) << "at the focus-out";
        for (const bool ends : form.byFocusChange)
            EXPECT_EQ(ends, left) << "at the focus change";
        if (move.after == After::Lent) {
            form.window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form.window));
            EXPECT_TRUE(form.text->hasFocus()) << "the keyboard comes back to the edit";
        }
    }
}
