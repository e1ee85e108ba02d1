// Keys, clicks, editing and refused values on the whole control, driven by real input events.
#include "GridFixture.h"
#include "MyCombo.h"
#include "MyText.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>

namespace qel::test {
namespace {

class TabulonInteraction : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        QObject::connect(grid.get(), &Tabulon::Change, [this](const QString& name, int kind) {
            events << QStringLiteral("Change(%1,%2)").arg(name).arg(kind);
        });
        QObject::connect(
            grid.get(), &Tabulon::InvalidPropertyValue,
            [this](QString& inv, QString& reset, QString& name, int& kind, bool& ignore) {
                events << QStringLiteral("Invalid(%1,%2,%3,%4)").arg(inv, reset, name).arg(kind);
                ignore = ignoreInvalid;
            });
        QObject::connect(grid.get(), &Tabulon::KeyDown, [this](short& code, short&) {
            keyDowns << code;
            if (swallowArrows && code >= 37 && code <= 40)
                code = 0;
        });
    }
    // Four rows under one category, painted by category, the first property current.
    void FillFour() {
        grid->Add("Count", tbNumber, "5", 0, 100, {}, "Count", "How many");
        grid->Add("Label", tbText, "abc");
        grid->Add("Mode", tbList, "0", 0, 0, Packed({"Auto", "Manual", "Off"}));
        grid->Add("Extra", tbCustom, "more");
        grid->setMode(Cathegorized);
        FocusGrid();
        Key(Qt::Key_Down);
        ASSERT_EQ(CurrentName(), "Count");
    }

    QStringList events;
    QList<short> keyDowns;
    bool ignoreInvalid = false;
    bool swallowArrows = false;
};

TEST_F(TabulonInteraction, ArrowsMoveOneRowAndStopAtTheEnds) {
    FillFour(); // Misc, Count, Extra, Label, Mode
    Key(Qt::Key_Up);
    EXPECT_EQ(CurrentName(), "Misc");
    Key(Qt::Key_Up);
    EXPECT_EQ(CurrentName(), "Misc");
    for (int i = 0; i < 6; ++i)
        Key(Qt::Key_Right);
    EXPECT_EQ(CurrentName(), "Mode");
    swallowArrows = true;
    Key(Qt::Key_Up);
    EXPECT_EQ(CurrentName(), "Mode") << "a handler that clears the key code keeps the row";
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TabulonInteraction, NavigationKeysWithoutMeaningChangeNothing) {
    FillFour();
    keyDowns.clear();
    for (Qt::Key k : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
                      Qt::Key_PageDown, Qt::Key_Insert})
        Key(k);
    EXPECT_EQ(keyDowns, (QList<short>{46, 8, 36, 35, 33, 34, 45}));
    EXPECT_EQ(CurrentName(), "Count");
    EXPECT_EQ(grid->Value("Count"), "5");
    EXPECT_EQ(Focus(), grid->keyFocusBox());
    Key(Qt::Key_Return);
    EXPECT_EQ(Focus(), grid->keyFocusBox()) << "Enter on a number row does nothing";
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TabulonInteraction, TypingOnARowEditsItAndEnterCommits) {
    FillFour();
    Type("42");
    EXPECT_EQ(Focus(), grid->editBox()->myText()->textBox());
    EXPECT_EQ(grid->editBox()->Text(), "42");
    Key(Qt::Key_Return);
    EXPECT_EQ(events, QStringList{"Change(Count,1)"});
    EXPECT_EQ(grid->Value("Count"), "42");
    EXPECT_EQ(Focus(), grid->keyFocusBox()) << "Enter returns to navigation";
}

TEST_F(TabulonInteraction, DownOnTheLastRowStillTypesIntoTheEditor) {
    FillFour();
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Down);
    ASSERT_EQ(CurrentName(), "Mode");
    Key(Qt::Key_Down);
    Type("o");
    EXPECT_EQ(grid->editBox()->Text(), "Off");
    EXPECT_EQ(events, QStringList{"Change(Mode,2)"});
    EXPECT_EQ(grid->Value("Mode"), "2");
}

TEST_F(TabulonInteraction, EnterOnACustomRowAsksTheHost) {
    FillFour();
    Key(Qt::Key_Down);
    ASSERT_EQ(CurrentName(), "Extra");
    Key(Qt::Key_Return);
    EXPECT_EQ(events, QStringList{"Change(Extra,4)"});
}

TEST_F(TabulonInteraction, CategoriesOpenAndCloseByEnterClickAndDoubleClick) {
    FillFour();
    Key(Qt::Key_Up);
    Key(Qt::Key_Return);
    EXPECT_EQ(ShownNames(), QStringList{"Misc"});
    EXPECT_EQ(grid->grid()->row(), 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(ShownNames().size(), 5);

    ClickCell(0, 0);
    EXPECT_EQ(ShownNames(), QStringList{"Misc"}) << "a click on the expander";
    DoubleClickCell(0, 1);
    EXPECT_EQ(ShownNames().size(), 5) << "a double click on the name";
    DoubleClickCell(0, 0);
    EXPECT_EQ(ShownNames(), QStringList{"Misc"}) << "the expander toggles once, on the press";
}

TEST_F(TabulonInteraction, ClicksReportTheStoreNumber) {
    FillFour();
    QList<short> lines;
    QObject::connect(grid.get(), &Tabulon::Click, [&](short line) { lines << line; });
    ClickCell(GridRowOf("Label"), 1);
    EXPECT_EQ(lines, QList<short>{3});
    DoubleClickCell(GridRowOf("Mode"), 2);
    EXPECT_EQ(grid->Value("Mode"), "1") << "a double click moves a list to its next item";
}

TEST_F(TabulonInteraction, ARefusedValueReturnsToItsRow) {
    FillFour();
    Type("500");
    ClickCell(GridRowOf("Label"), 1);
    EXPECT_EQ(events, QStringList{"Invalid(500,5,Count,1)"});
    EXPECT_EQ(CurrentName(), "Count");
    EXPECT_EQ(grid->Value("Count"), "5");
    EXPECT_EQ(grid->editBox()->Text(), "5");

    events.clear();
    ignoreInvalid = true;
    FocusGrid();
    Type("700");
    ClickCell(GridRowOf("Label"), 1);
    EXPECT_EQ(events, QStringList{"Invalid(700,5,Count,1)"});
    EXPECT_EQ(CurrentName(), "Label");
}

// A value refused on Enter is put back on the row the user is on: the next click or arrow key
// goes where the user sends it, and what is typed there is that row's.
TEST_F(TabulonInteraction, AfterARefusalOnEnterTheNextMoveGoesWhereTheUserSendsIt) {
    const struct {
        const char* how;
        std::function<void()> move;
        const char* lands;
    } moves[] = {
        {"a click on another row", [this] { ClickCell(GridRowOf("Label"), 1); }, "Label"},
        {"Down", [] { Key(Qt::Key_Down); }, "Extra"},
        {"Up", [] { Key(Qt::Key_Up); }, "Misc"},
    };
    FillFour();
    for (const auto& m : moves) {
        SCOPED_TRACE(m.how);
        ClickCell(GridRowOf("Count"), 1);
        ASSERT_EQ(CurrentName(), "Count");
        events.clear();
        Type("500");
        Key(Qt::Key_Return);
        EXPECT_EQ(events, QStringList{"Invalid(500,5,Count,1)"});
        EXPECT_EQ(grid->editBox()->Text(), "5");
        m.move();
        EXPECT_EQ(CurrentName(), QString(m.lands));
        EXPECT_EQ(grid->Value("Count"), "5");
    }
    ClickCell(GridRowOf("Count"), 1);
    Type("500");
    Key(Qt::Key_Return);
    ClickCell(GridRowOf("Label"), 1);
    events.clear();
    Type("xyz");
    Key(Qt::Key_Return);
    EXPECT_EQ(events, QStringList{"Change(Label,6)"}) << "typed into the row clicked";
    EXPECT_EQ(grid->Value("Label"), "xyz");
    EXPECT_EQ(grid->Value("Count"), "5");
}

// A value refused on Enter whose report the user answers with Enter too, as on a desktop: the box
// goes as the key goes down, and the key comes up in the grid's window once the box has gone.
// The row keeps its value and the arrows move through the rows, as after a value taken on Enter.
TEST_F(TabulonInteraction, AfterARefusalAnsweredWithEnterTheArrowsMoveThroughTheRows) {
    FillFour();
    QObject::connect(grid.get(), &Tabulon::InvalidPropertyValue,
                     [this](QString&, QString&, QString&, int&, bool&) {
                         QMessageBox box(QMessageBox::Information, QStringLiteral("Error"),
                                         QStringLiteral("The value is not valid."),
                                         QMessageBox::Ok);
                         QTimer::singleShot(0, &box, [&box] {
                             EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
                             QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
                         });
                         box.exec();
                         QTimer::singleShot(0, grid.get(), [this] {
                             if (QWidget* f = grid->window()->focusWidget())
                                 QTest::keyRelease(f, Qt::Key_Return);
                             // What the window manager does when the box has gone.
                             QApplication::setActiveWindow(grid.get());
                         });
                     });
    ClickCell(GridRowOf("Count"), 1);
    Type("500");
    // The release of this Enter went to the box that came up on its press.
    QTest::keyPress(Focus(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isActiveWindow() && Focus() != nullptr; }));
    QTest::qWait(20);
    EXPECT_EQ(events, QStringList{"Invalid(500,5,Count,1)"});
    EXPECT_EQ(grid->Value("Count"), "5");
    Key(Qt::Key_Down);
    EXPECT_EQ(CurrentName(), "Extra");
    EXPECT_EQ(grid->Value("Count"), "5");
}

// A box that comes up by itself while a value is typed (the link's report of a lost line) only
// lends the keyboard: nothing is committed for it, the editor gets the keyboard back with what
// was typed, and the typing goes on.
TEST_F(TabulonInteraction, ABoxThatComesUpByItselfLeavesTheEditOpen) {
    FillFour();
    int lost = 0;
    QObject::connect(grid.get(), &Tabulon::LostFocus, [&] { ++lost; });
    Type("4");
    QWidget* editor = grid->editBox()->myText()->textBox();
    ASSERT_EQ(Focus(), editor);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                    QStringLiteral("The connection to the gateway was lost."), QMessageBox::Ok);
    bool answered = false;
    QTimer::singleShot(0, &box, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        EXPECT_TRUE(events.isEmpty()) << "committed while the box is up";
        // The Enter meant for the row closes the box.
        Key(Qt::Key_Return);
        answered = true;
    });
    box.exec();
    ASSERT_TRUE(answered);
    // What the window manager does when the box closes.
    QApplication::setActiveWindow(grid.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    EXPECT_EQ(Focus(), editor);
    EXPECT_EQ(grid->editBox()->Text(), "4");
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(lost, 0);
    Type("2");
    Key(Qt::Key_Return);
    EXPECT_EQ(events, QStringList{"Change(Count,1)"});
    EXPECT_EQ(grid->Value("Count"), "42");
}

TEST_F(TabulonInteraction, LeavingARowStoresItsValueWithoutChange) {
    grid->Add("Count", tbNumber, "05.0", 0, 100);
    grid->Add("Zeta", tbText, "z");
    grid->Paint();
    FocusGrid();
    ASSERT_EQ(CurrentName(), "Count");
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->Value("Count"), "5");
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(TabulonInteraction, ValidateCommitsAPendingEditOnce) {
    FillFour();
    Type("12");
    EXPECT_TRUE(grid->Validate());
    EXPECT_EQ(events, QStringList{"Change(Count,1)"});
    EXPECT_EQ(grid->Value("Count"), "12");
    EXPECT_FALSE(grid->Validate());
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid->editBox()->Text(), "12");
    EXPECT_EQ(Focus(), grid->keyFocusBox());
    EXPECT_EQ(events.size(), 1);
}

TEST_F(TabulonInteraction, AHostThatRefillsTheGridOnChangeIsSafe) {
    // The container answers every change by filling the grid again, as it does after telling
    // the device about the new value.
    std::map<QString, QString> stored{{"Count", "5"}, {"Label", "abc"}, {"Mode", "0"}};
    auto refill = [&] {
        grid->clear();
        grid->Add("Count", tbNumber, stored["Count"], 0, 100);
        grid->Add("Label", tbText, stored["Label"]);
        grid->Add("Mode", tbList, stored["Mode"], 0, 0, Packed({"Auto", "Manual", "Off"}));
        grid->Paint();
    };
    QObject::connect(grid.get(), &Tabulon::Change, [&](const QString& name, int) {
        stored[name] = grid->Value(name);
        refill();
    });
    refill();
    FocusGrid();
    Type("42");
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    Type("changed");
    EXPECT_TRUE(grid->Validate());
    FocusGrid();
    Key(Qt::Key_Down);
    Type("m");
    EXPECT_EQ(stored["Count"], "42");
    EXPECT_EQ(stored["Label"], "changed");
    EXPECT_EQ(stored["Mode"], "1");
    EXPECT_EQ(CurrentName(), "Mode");
    EXPECT_EQ(grid->editBox()->Text(), "Manual");
}

// Two rows of one name, each added with its own key: every edit and refusal is reported as the
// row it was made in, and the row current before a refill is current after it, not the first of
// its name.
TEST_F(TabulonInteraction, RowsOfOneNameAreEachReportedAsTheirOwn) {
    QStringList reported;
    QObject::connect(grid.get(), &Tabulon::Change, [&](const QString& name, int, short line) {
        reported << QStringLiteral("Change(%1,%2,%3)")
                        .arg(name, grid->row(line).Key, grid->row(line).Value);
    });
    QObject::connect(
        grid.get(), &Tabulon::InvalidPropertyValue,
        [&](QString&, QString&, QString& name, int&, bool&, short line) {
            reported << QStringLiteral("Invalid(%1,%2)").arg(name, grid->row(line).Key);
        });
    const auto fill = [this](const QString& a, const QString& b) {
        grid->clear();
        grid->Add("Speed", tbNumber, a, 0, 100, {}, {}, {}, {}, "[A]");
        grid->Add("Speed", tbNumber, b, 0, 10, {}, {}, {}, {}, "[B]");
        grid->Paint();
    };
    fill("1", "1");
    FocusGrid();
    Type("42");
    Key(Qt::Key_Return);
    Key(Qt::Key_Down);
    Type("7");
    Key(Qt::Key_Return);
    Type("50");
    Key(Qt::Key_Return);
    EXPECT_EQ(reported,
              (QStringList{"Change(Speed,[A],42)", "Change(Speed,[B],7)", "Invalid(Speed,[B])"}));

    fill("42", "7");
    EXPECT_EQ(grid->grid()->row(), 1);
    EXPECT_EQ(grid->SelectedKey(), "[B]");
    EXPECT_EQ(grid->editBox()->Text(), "7");
}

TEST_F(TabulonInteraction, TheEditorNeverStandsOnACategoryRow) {
    grid->Add("p", tbText, "value", 0, 1, {}, {}, {}, "Closed");
    grid->Add("q", tbText, {}, 0, 1, {}, {}, {}, "Open");
    grid->setMode(Cathegorized);
    ClickCell(GridRowOf("Closed"), 0);
    grid->setMode(Alphabetic);
    FocusGrid();
    ASSERT_EQ(CurrentName(), "p");
    ASSERT_TRUE(grid->editBox()->isVisible());
    grid->setMode(Cathegorized); // p is hidden now: the first row, a category, becomes current
    EXPECT_EQ(CurrentName(), "Closed");
    EXPECT_FALSE(grid->editBox()->isVisible());
    EXPECT_EQ(grid->Value("p"), "value");
}

TEST_F(TabulonInteraction, TakeKeyStartsTypingFromOutside) {
    FillFour();
    grid->TakeKey(55, 0);
    EXPECT_EQ(grid->editBox()->Text(), "7");
    Type("3");
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->Value("Count"), "73");
}

// What is typed stays until the user ends it: a resize of the control (the window maximised,
// restored or shrunk) or a repaint of the same rows lays the editor out again over its row and
// leaves its text and the keyboard with it.
// What is typed stays as typed, the cursor where it was, until the person leaves the cell in its
// window: the window losing the keyboard to another window and getting it back (also after being
// minimised) commits nothing and leaves the grid unleft.
TEST_F(TabulonInteraction, TypingGoesOnAcrossResizesRepaintsAndOtherWindows) {
    int lost = 0;
    QObject::connect(grid.get(), &Tabulon::LostFocus, [&] { ++lost; });
    const struct {
        const char* what;
        std::function<void()> happen;
    } cases[] = {
        {"made larger", [&] { grid->resize(900, 700); }},
        {"made smaller", [&] { grid->resize(200, 150); }},
        {"painted again", [&] { grid->Paint(); }},
        {"ordered alphabetically", [&] { grid->setMode(Alphabetic); }},
        {"another window took the keyboard",
         [&] {
             QWidget other;
             other.resize(120, 60);
             ShowActive(other);
             EXPECT_TRUE(events.isEmpty()) << "committed while another window has the keyboard";
             other.close();
             ShowActive(*grid);
         }},
        {"minimised and brought back",
         [&] {
             grid->showMinimized();
             QApplication::setActiveWindow(nullptr);
             QApplication::processEvents();
             EXPECT_TRUE(events.isEmpty()) << "committed while minimised";
             grid->showNormal();
             ShowActive(*grid);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->clear();
        grid->setMode(Cathegorized);
        grid->resize(360, 400);
        grid->Add("Count", tbNumber, "5", 0, 100);
        grid->Add("Label", tbText, "abc");
        grid->Paint();
        ClickCell(GridRowOf("Count"), 2);
        ASSERT_EQ(CurrentName(), "Count");
        Type("4");
        QWidget* editor = grid->editBox()->myText()->textBox();
        ASSERT_EQ(Focus(), editor);
        c.happen();
        QApplication::processEvents();
        EXPECT_EQ(Focus(), editor);
        EXPECT_EQ(CurrentName(), "Count");
        EXPECT_EQ(grid->editBox()->myText()->Text(), "4");
        EXPECT_EQ(grid->editBox()->myText()->selstart(), 1);
        EXPECT_FALSE(grid->editBox()->myText()->textBox()->hasSelectedText());
        EXPECT_EQ(lost, 0);
        Type("2");
        Key(Qt::Key_Return);
        EXPECT_EQ(grid->Value("Count"), "42");
        EXPECT_EQ(events, QStringList{"Change(Count,1)"});
        events.clear();
    }
}

// Typing left open on one node's rows, then the rows of another node without a value for it (the
// container shows "0"): the refill forgets the typing, so nothing committed afterwards writes the
// redisplayed value.
TEST_F(TabulonInteraction, ARefillForgetsWhatWasTypedForTheRowsBefore) {
    FillFour();
    Type("9");
    ASSERT_EQ(Focus(), grid->editBox()->myText()->textBox());
    grid->clear();
    grid->Add("Count", tbNumber, "0", 0, 100);
    grid->Add("Label", tbText, "");
    grid->setMode(Cathegorized);
    grid->Paint();
    EXPECT_EQ(CurrentName(), "Count");
    EXPECT_EQ(grid->editBox()->Text(), "0");
    EXPECT_FALSE(grid->typedValue().has_value());
    EXPECT_FALSE(grid->Validate());
    FocusGrid();
    Key(Qt::Key_Down);
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
    EXPECT_EQ(grid->Value("Count"), "0");
}

// A container that refills the same rows gives the typing back: it goes on where it stood, with
// the keyboard; a row that no longer takes typing (now read-only) or another row does not take it.
TEST_F(TabulonInteraction, TypingTakenBeforeARefillComesBackToItsRow) {
    const struct {
        const char* what;
        int kind;
        const char* key;
        bool resumed;
    } cases[] = {
        {"the same row", tbNumber, "count", true},
        {"the row made read-only", tbStaticNumber, "count", false},
        {"another row of the name", tbNumber, "other", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid->clear();
        grid->Add("Count", tbNumber, "5", 0, 100, {}, {}, {}, {}, "count");
        grid->Add("Label", tbText, "abc", 0, 0, {}, {}, {}, {}, "label");
        grid->Paint();
        FocusGrid();
        ASSERT_EQ(CurrentName(), "Count");
        Type("4");
        std::optional<Tabulon::TypedValue> typed = grid->typedValue();
        ASSERT_TRUE(typed.has_value());
        EXPECT_EQ(typed->text, "4");
        EXPECT_TRUE(typed->keyboard);
        grid->clear();
        grid->Add("Count", c.kind, "6", 0, 100, {}, {}, {}, {}, c.key);
        grid->Add("Label", tbText, "abc", 0, 0, {}, {}, {}, {}, "label");
        grid->Paint();
        EXPECT_EQ(grid->resumeTyping(*typed), c.resumed);
        if (c.resumed) {
            EXPECT_EQ(Focus(), grid->editBox()->myText()->textBox());
            Type("2");
            Key(Qt::Key_Return);
            EXPECT_EQ(events, QStringList{"Change(Count,1)"});
        } else {
            EXPECT_EQ(grid->editBox()->Text(), "6");
            EXPECT_FALSE(grid->Validate());
            EXPECT_TRUE(events.isEmpty());
        }
        EXPECT_EQ(grid->row(1).Value, c.resumed ? "42" : "6");
        events.clear();
    }
}

TEST_F(TabulonInteraction, CurrentCellColoursFollowTheFocus) {
    FillFour();
    FlexGrid* g = grid->grid();
    const QPalette pal = grid->palette();
    EXPECT_TRUE(grid->HasFocus());
    EXPECT_EQ(g->cellBackColor(g->row(), 1), pal.color(QPalette::Active, QPalette::Highlight));
    int lost = 0;
    QObject::connect(grid.get(), &Tabulon::LostFocus, [&] { ++lost; });
    QWidget outside;
    outside.setFocusPolicy(Qt::StrongFocus);
    ShowActive(outside);
    outside.setFocus();
    EXPECT_FALSE(grid->HasFocus());
    EXPECT_EQ(g->cellBackColor(g->row(), 1), pal.color(QPalette::Active, QPalette::Button));
    // Another window only lends the keyboard: the grid gets it back with its window and is not
    // left.
    EXPECT_EQ(lost, 0);
    outside.close();
    ShowActive(*grid);
    EXPECT_TRUE(grid->HasFocus());
    EXPECT_EQ(g->cellBackColor(g->row(), 1), pal.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(TabulonInteraction, TabsSwitchTheMode) {
    FillFour();
    QTabBar* tabs = grid->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(grid->Mode(), Alphabetic);
    EXPECT_EQ(ShownNames(), (QStringList{"Count", "Extra", "Label", "Mode"}));
    EXPECT_EQ(CurrentName(), "Count") << "the same property stays current";
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(grid->Mode(), Cathegorized);
}

TEST_F(TabulonInteraction, DescriptionFollowsTheCurrentRow) {
    FillFour();
    EXPECT_EQ(grid->headLineLabel()->text(), "Count");
    EXPECT_EQ(grid->bodyLabel()->text(), "How many");
    EXPECT_TRUE(grid->headLineLabel()->font().bold());
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->headLineLabel()->text(), "");
}

} // namespace
} // namespace qel::test
