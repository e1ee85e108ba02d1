// Control keys and refused values on the whole control, as a user meets them: shortcuts keep
// their line-edit meaning, Escape cancels, and a refused value is reported once however the edit
// ends.
#include "GridFixture.h"
#include "MyCombo.h"
#include "MyLabel.h"
#include "MyText.h"
#include "common/ComboHook.h"
#include "platform/Prompts.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace qel::test {
namespace {

// The grid in a window beside another control, its refusals worded in a message box as the
// program does.
class TabulonKeys : public ::testing::Test {
protected:
    void SetUp() override {
        PinLocale();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        grid = new Tabulon(window.get());
        outside = new QLineEdit(window.get());
        outside->setObjectName(QStringLiteral("outside"));
        layout->addWidget(grid);
        layout->addWidget(outside);
        window->resize(380, 420);
        // The program's window has menu items on the same keys (cut, copy and paste a node).
        for (const char* keys : {"Ctrl+X", "Ctrl+C", "Ctrl+V"}) {
            auto* item = new QAction(window.get());
            item->setShortcut(QKeySequence(QString::fromLatin1(keys)));
            QObject::connect(item, &QAction::triggered,
                             [this, keys] { events << QStringLiteral("Menu(%1)").arg(keys); });
            window->addAction(item);
        }
        QObject::connect(grid, &Tabulon::Change, [this](const QString& name, int kind) {
            events << QStringLiteral("Change(%1,%2)").arg(name).arg(kind);
        });
        QObject::connect(
            grid, &Tabulon::InvalidPropertyValue,
            [this](QString& inv, QString& reset, QString& name, int& kind, bool&) {
                events << QStringLiteral("Invalid(%1,%2,%3,%4)").arg(inv, reset, name).arg(kind);
                msgBox(QStringLiteral("The value %1 is not valid for %2. The value "
                                      "has been reset to %3.")
                           .arg(inv, name, reset)
                           .toStdString(),
                       mb::Information, "Grid");
            });
        grid->Add("Time-out", tbNumber, "5", 0, 100, {}, "Time-out", "Seconds", "Line");
        grid->Add("Address", tbHex, "10", 0, 255, {}, {}, {}, "Line");
        grid->Add("Name", tbText, "abc", 0, 0, {}, {}, {}, "Line");
        grid->Add("Mode", tbList, "1", 0, 0, Packed({"Auto", "Manual", "Off"}), {}, {}, "Line");
        grid->Add("Enabled", tbBoolean, "True", 0, 0, {}, {}, {}, "Line");
        grid->Add("Details", tbCustom, "more", 0, 0, {}, {}, {}, "Line");
        grid->setMode(Cathegorized);
        ShowActive(*window);
    }
    void TearDown() override {
        for (const QString& e : events)
            EXPECT_FALSE(e.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]"))))
                << "a control character reached an event: " << e.toStdString();
    }

    // Makes a property row current with the arrow keys; the key-focus box keeps the focus.
    void GoTo(const QString& name) {
        grid->keyFocusBox()->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 10; ++i)
            Key(Qt::Key_Up);
        for (int i = 0; i < 10 && grid->SelectedName() != name; ++i)
            Key(Qt::Key_Down);
        ASSERT_EQ(grid->SelectedName(), name);
        ASSERT_EQ(Focus(), grid->keyFocusBox());
    }
    QLineEdit* Line() const { return grid->editBox()->myText()->textBox(); }
    QPoint CellCentre(const QString& name) const {
        FlexGrid* g = grid->grid();
        for (int r = 0; r < g->Rows(); ++r)
            if (g->text(r, 1) == name)
                return {g->colPos(1) + g->colWidth(1) / 2, r * g->rowHeight() + g->rowHeight() / 2};
        ADD_FAILURE() << "no row " << name.toStdString();
        return {};
    }

    std::unique_ptr<QWidget> window;
    Tabulon* grid = nullptr;
    QLineEdit* outside = nullptr;
    QStringList events;
};

// One refusal gives one message, however the edit ends; the row keeps its value.
TEST_F(TabulonKeys, ARefusedValueIsReportedOnceHoweverTheEditEnds) {
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"Enter", [] { Key(Qt::Key_Return); }},
        {"Tab", [] { Key(Qt::Key_Tab); }},
        {"a click on another row",
         [this] { QTest::mouseClick(grid->grid(), Qt::LeftButton, {}, CellCentre("Name")); }},
        {"a click on another control", [this] { QTest::mouseClick(outside, Qt::LeftButton); }},
        // Another window only lends the keyboard: the edit goes on, and Enter ends it.
        {"Enter after another window took the keyboard",
         [this] {
             QWidget other;
             other.resize(120, 60);
             ShowActive(other);
             other.close();
             ShowActive(*window);
             Key(Qt::Key_Return);
         }},
    };
    for (const auto& [how, end] : endings) {
        SCOPED_TRACE(how);
        events.clear();
        GoTo("Time-out");
        {
            ExpectPrompts prompts;
            prompts.expectMessage("The value xyz is not valid for Time-out");
            const ModalPrompts modal;
            Type("xyz");
            ASSERT_EQ(Focus(), Line());
            end();
        }
        EXPECT_EQ(events.filter("Invalid").size(), 1) << events.join(' ').toStdString();
        EXPECT_EQ(grid->Value("Time-out"), "5");
        EXPECT_EQ(grid->editBox()->Text(), "5");
    }
    grid->grab().save(
        QString::fromStdString((qel::test::artifactDir() / "tabulon-refused-value.png").string()));
}

// The container hears that the grid was left (and commits what waits) when the keyboard moves to
// another control of the window, and only then: another window gives it back to the editor.
TEST_F(TabulonKeys, TheGridIsLeftForAnotherControlOfItsWindowOnly) {
    int lost = 0;
    QObject::connect(grid, &Tabulon::LostFocus, [&] { ++lost; });
    GoTo("Time-out");
    Type("7");
    QWidget other;
    other.resize(120, 60);
    ShowActive(other);
    other.close();
    ShowActive(*window);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(Focus(), grid->editBox()->myText()->textBox());
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
    QTest::mouseClick(outside, Qt::LeftButton);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(events, QStringList{"Change(Time-out,1)"});
}

// Escape on a row's shown value, and Escape while editing it, leave the row as it was.
TEST_F(TabulonKeys, EscapeCancelsAndNeverTypes) {
    for (const char* row : {"Time-out", "Address", "Name"}) {
        SCOPED_TRACE(row);
        events.clear();
        GoTo(row);
        const QString shown = grid->editBox()->Text();
        const ExpectPrompts noPrompt;
        Key(Qt::Key_Escape);
        EXPECT_EQ(grid->editBox()->Text(), shown);
        Type("7");
        Key(Qt::Key_Escape);
        EXPECT_EQ(grid->editBox()->Text(), shown);
        EXPECT_EQ(Focus(), grid->keyFocusBox());
        Key(Qt::Key_Up);
        Key(Qt::Key_Down);
        EXPECT_EQ(grid->SelectedName(), row);
        EXPECT_EQ(grid->editBox()->Text(), shown);
        EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
    }
}

// The line-edit shortcuts on the rows of a text editor: on the shown value they work on the
// whole value, in an edit they work as in any line edit.
TEST_F(TabulonKeys, ShortcutsKeepTheirMeaningInTheTextEditors) {
    struct Case {
        const char* row;
        int kind;
        QString shown;  // what the row shows
        QString typed;  // a valid new value
        QString stored; // what the row holds after typed is committed
    };
    const Case cases[] = {{"Time-out", tbNumber, "5", "42", "42"},
                          {"Address", tbHex, "0x0A", "0x1F", "31"},
                          {"Name", tbText, "abc", "xyz", "xyz"}};
    QClipboard* clip = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const ExpectPrompts noPrompt;
        events.clear();

        GoTo(c.row);
        clip->setText(QStringLiteral("clip"));
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clip->text(), c.shown) << "Ctrl+C copies the shown value";
        Key(Qt::Key_Escape);

        GoTo(c.row);
        Key(Qt::Key_A, Qt::ControlModifier);
        Type(c.typed);
        EXPECT_EQ(grid->editBox()->Text(), c.typed) << "Ctrl+A, then typing replaces the value";
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(grid->editBox()->Text(), c.shown) << "Ctrl+Z takes the typing back";
        Key(Qt::Key_Escape);

        GoTo(c.row);
        Key(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(clip->text(), c.shown) << "Ctrl+X cuts the shown value";
        EXPECT_EQ(grid->editBox()->Text(), "");
        Key(Qt::Key_Escape);
        EXPECT_EQ(grid->editBox()->Text(), c.shown);
        EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();

        GoTo(c.row);
        clip->setText(c.typed);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(grid->editBox()->Text(), c.typed) << "Ctrl+V pastes over the shown value";
        Key(Qt::Key_Return);
        EXPECT_EQ(grid->Value(c.row), c.stored);
        EXPECT_EQ(events, QStringList{QStringLiteral("Change(%1,%2)").arg(c.row).arg(c.kind)});

        // Inside an edit: select all, copy, paste, undo, cut and paste back.
        events.clear();
        GoTo(c.row);
        Type(c.typed);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clip->text(), c.typed);
        Key(Qt::Key_End);
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(grid->editBox()->Text(), c.typed + c.typed);
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(grid->editBox()->Text(), c.typed);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(grid->editBox()->Text(), "");
        Key(Qt::Key_V, Qt::ControlModifier);
        Key(Qt::Key_Return);
        EXPECT_EQ(grid->Value(c.row), c.stored);
        EXPECT_TRUE(events.isEmpty()) << "the same value again is no change";
    }
}

// Text pasted from elsewhere brings no control character into a value: a tab becomes a space,
// line breaks go.
TEST_F(TabulonKeys, PastedControlCharactersNeverReachAValue) {
    const ExpectPrompts noPrompt;
    QGuiApplication::clipboard()->setText(QStringLiteral("node\t7\r\n"));
    GoTo("Name");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->editBox()->Text(), "node 7");
    Type("x");
    Key(Qt::Key_Home);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->Value("Name"), "node 7node 7x");
    EXPECT_EQ(events, QStringList{"Change(Name,6)"});
}

// The list and custom editors have no text: the shortcuts and Escape neither choose an item nor
// ask for an edit, and no control character reaches a value.
TEST_F(TabulonKeys, ShortcutsChangeNothingOnListAndCustomRows) {
    const std::pair<const char*, QString> rows[] = {
        {"Mode", "1"}, {"Enabled", "True"}, {"Details", "more"}};
    const Qt::Key keys[] = {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z};
    QGuiApplication::clipboard()->setText(QStringLiteral("Off"));
    const ExpectPrompts noPrompt;
    for (const auto& [row, held] : rows) {
        SCOPED_TRACE(row);
        GoTo(row);
        const QString shown = grid->editBox()->Text();
        for (Qt::Key k : keys)
            Key(k, Qt::ControlModifier);
        Key(Qt::Key_Escape);
        EXPECT_EQ(grid->editBox()->Text(), shown);
        Key(Qt::Key_Up);
        EXPECT_EQ(grid->Value(row), held);
    }
    EXPECT_EQ(events.size(), 9) << events.join(' ').toStdString();
    EXPECT_EQ(events.filter("Menu").size(), 9) << "the window's own items take these keys here";
}

// The open list of a list or boolean row, reached from the keyboard.
class TabulonListKeys : public TabulonKeys {
protected:
    void SetUp() override {
        TabulonKeys::SetUp();
        // Two items with the same first letter: a typed letter reaches only the first of them.
        grid->Add("Port", tbList, "0", 0, 0, Packed({"COM1", "COM2", "USB"}), {}, {}, "Line");
        grid->Add("Shared", tbStaticList, "0", 0, 0, Packed({"No", "Yes"}), {}, {}, "Line");
        grid->Paint();
    }
    ComboHook* Combo() const { return grid->editBox()->myCombo()->combo(); }
    bool ListOpen() const {
        QWidget* popup = Combo()->view()->window();
        return popup != window.get() && popup->isVisible();
    }
};

// Alt+Down and F4 open the row's list at its item, from the moving focus or from the editor the
// mouse focused; Up and Down move in it and Enter takes the item as a click on it would.
TEST_F(TabulonListKeys, AltDownAndF4OpenTheListAndEnterTakesTheItem) {
    struct Case {
        const char* row;
        int kind;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool onEditor; // the editor holds the focus: the user clicked the value
        int openAt;
        Qt::Key move;
        QString after;
        QString shown;
    };
    const Case cases[] = {
        {"Port", tbList, Qt::Key_F4, Qt::NoModifier, false, 0, Qt::Key_Down, "1", "COM2"},
        {"Port", tbList, Qt::Key_Down, Qt::AltModifier, false, 1, Qt::Key_Up, "0", "COM1"},
        {"Port", tbList, Qt::Key_F4, Qt::NoModifier, true, 0, Qt::Key_Down, "1", "COM2"},
        {"Port", tbList, Qt::Key_Down, Qt::AltModifier, true, 1, Qt::Key_Up, "0", "COM1"},
        {"Enabled", tbBoolean, Qt::Key_Down, Qt::AltModifier, false, 0, Qt::Key_Down, "False",
         "False"},
        {"Enabled", tbBoolean, Qt::Key_F4, Qt::NoModifier, false, 1, Qt::Key_Up, "True", "True"},
    };
    QSignalSpy drops(grid->editBox()->myCombo(), &MyCombo::DropDown);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + (c.key == Qt::Key_F4 ? " F4" : " Alt+Down") +
                     (c.onEditor ? " on the editor" : ""));
        events.clear();
        drops.clear();
        GoTo(c.row);
        if (c.onEditor) {
            QTest::mouseClick(grid->editBox()->myCombo()->label(), Qt::LeftButton);
            ASSERT_EQ(Focus(), grid->editBox()->myCombo()->label());
        }
        QWidget* before = Focus();
        Key(c.key, c.mods);
        ASSERT_TRUE(ListOpen());
        EXPECT_EQ(drops.count(), 1);
        EXPECT_EQ(Combo()->view()->currentIndex().row(), c.openAt);
        EXPECT_EQ(Focus(), Combo()->view());
        Key(c.move);
        Key(Qt::Key_Return);
        EXPECT_FALSE(ListOpen());
        EXPECT_EQ(grid->Value(c.row), c.after);
        EXPECT_EQ(events, QStringList{QStringLiteral("Change(%1,%2)").arg(c.row).arg(c.kind)});
        EXPECT_EQ(grid->editBox()->Text(), c.shown);
        EXPECT_EQ(Focus(), before);
    }
}

// Escape closes the list and leaves the row as it was; Down without Alt moves between the rows, and
// on a row without a list that takes changes Alt+Down does too.
TEST_F(TabulonListKeys, EscapeKeepsTheValueAndOtherRowsKeepTheirKeys) {
    GoTo("Port");
    Key(Qt::Key_F4);
    ASSERT_TRUE(ListOpen());
    Key(Qt::Key_Down);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(ListOpen());
    EXPECT_EQ(grid->Value("Port"), "0");
    EXPECT_EQ(grid->editBox()->Text(), "COM1");
    EXPECT_EQ(Focus(), grid->keyFocusBox());
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->SelectedName(), "Shared") << "a plain Down moves to the next row";
    Key(Qt::Key_F4);
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(ListOpen()) << "a locked list opens for no key";
    EXPECT_EQ(grid->SelectedName(), "Time-out");
    GoTo("Name");
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(grid->SelectedName(), "Port");
    EXPECT_FALSE(ListOpen());
    EXPECT_TRUE(events.isEmpty()) << events.join(' ').toStdString();
}

} // namespace
} // namespace qel::test
