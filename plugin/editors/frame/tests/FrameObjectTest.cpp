// The value editor: what each kind shows and hands back, what typed input it refuses, when it
// reports a commit, its lists, its tool tip and its key handler.
#include "testing/TestFolders.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "common/VkKeys.h"
#include "plugin/editors/frame/FrameObject.h"

using kiv::FrameObject;

namespace {

const QString kSep(QChar(1));

QString joined(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) {
        l << QString::fromUtf8(p);
    }
    return l.join(kSep);
}

// One editor in a shown window, with a neighbour to take the focus away.
class FrameObjectTest : public ::testing::Test {
protected:
    FrameObjectTest() {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        editor = new FrameObject(window.get());
        other = new QLineEdit(window.get());
        other->setObjectName("other");
        layout->addWidget(editor);
        layout->addWidget(other);
        window->resize(200, 80);
        window->show();
        QObject::connect(editor, &FrameObject::Change, [this] { ++changes; });
    }
    QLineEdit* text1() const { return editor->findChild<QLineEdit*>("Text1"); }
    QComboBox* combo(const char* name) const { return editor->findChild<QComboBox*>(name); }
    QWidget* picture1() const { return editor->findChild<QWidget*>("Picture1"); }
    // Replaces the text box's text by typing, then presses Enter.
    void typeEnter(const QString& text) {
        text1()->selectAll();
        QTest::keyClick(text1(), Qt::Key_Delete);
        QTest::keyClicks(text1(), text);
        QTest::keyClick(text1(), Qt::Key_Return);
    }
    bool activate() {
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get());
    }

    std::unique_ptr<QWidget> window;
    FrameObject* editor = nullptr;
    QLineEdit* other = nullptr;
    int changes = 0;
};

// What Init shows, what typed text becomes and what Value hands back, kind by kind.
TEST_F(FrameObjectTest, KindsShowCheckAndHandBackTheirValues) {
    struct Case {
        int16_t kind;
        double min, max;
        const char* init;
        const char* typed; // nullptr: nothing typed
        const char* shown;
        const char* value;
    };
    const Case cases[] = {
        // Hex digits follow the upper limit.
        {7, 0, 255, "10", nullptr, "0x0A", "10"},
        {7, 0, 2048, "2048", nullptr, "0x0800", "2048"},
        {7, 0, 65535, "255", nullptr, "0x00FF", "255"},
        {7, 0, 4294967295.0, "255", nullptr, "0x000000FF", "255"},
        {7, 0, 65535, "0x1f", nullptr, "0x001F", "31"},
        // Typed hex needs an "x"; without one the text must be decimal.
        {7, 0, 65535, "255", "1a", "0x00FF", "255"},
        {7, 0, 65535, "255", "x1a", "0x001A", "26"},
        {7, 0, 65535, "255", "0X1A", "0x001A", "26"},
        {7, 0, 255, "10", "0x100", "0x0A", "10"},
        {7, 0, 255, "10", "256", "0x0A", "10"},
        {7, 0, 255, "10", "0xff", "0xFF", "255"},
        {7, 0, 255, "10", "200", "0xC8", "200"},
        // Unreadable or empty hex is no number, even where -1 or 0 would be allowed.
        {7, -10, 255, "10", "0xZZ", "0x0A", "10"},
        {7, -10, 255, "10", "0x", "0x0A", "10"},
        {7, 0, 1e300, "10", "0x123456789012345678AB", "0x0A", "10"},
        // Numbers: fractions and negatives follow the limits; the rest is refused.
        {1, 0, 100, "5", "12.5", "12.5", "12.5"},
        {1, 0, 100, "5", "", "5", "5"},
        {1, 0, 100, "5", "abc", "5", "5"},
        {1, 0, 100, "5", "101", "5", "5"},
        {1, 0, 100, "5", "-1", "5", "5"},
        {1, -5, 100, "5", "-1", "-1", "-1"},
        {1, -1e300, 1e300, "5", "NaN", "5", "5"},
        {1, -1e300, 1e300, "5", "1e12", "5", "5"},
        {1, 0, 100, "5", "1e1", "1e1", "10"},
        // Five digits: zero-filled text, handed back as shown.
        {14, 0, 65535, "7", nullptr, "00007", "00007"},
        {14, 0, 65535, "7", "123", "00123", "00123"},
        {14, 0, 65535, "7", "70000", "00007", "00007"},
        {6, 0, 0, "pump", "tank 2", "tank 2", "tank 2"},
        // Read-only kinds show their value, formatted only when it is in range, and take nothing.
        {8, 0, 0, "abc", "xyz", "abc", "abc"},
        {9, 0, 100, "500", "7", "500", "500"},
        {10, 0, 255, "10", "7", "0x0A", "10"},
        {10, 0, 255, "300", nullptr, "300", "300"},
        // A button and an unknown kind show and hand back nothing.
        {5, 0, 0, "4", nullptr, "", ""},
        {4, 0, 0, "4", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " init " << c.init << " typed "
                                        << (c.typed ? c.typed : "-"));
        editor->Init("v", c.kind, c.init, c.min, c.max);
        EXPECT_EQ(editor->PropertyType(), c.kind);
        if (c.typed) {
            typeEnter(c.typed);
        }
        EXPECT_EQ(editor->Text().toStdString(), c.shown);
        EXPECT_EQ(editor->Value().toStdString(), c.value);
        EXPECT_EQ(editor->Text().toStdString(), c.shown) << "reading Value changed the text";
    }
}

TEST_F(FrameObjectTest, InitShowsOnlyTheControlsOfItsKind) {
    struct Case {
        int16_t kind;
        const char* visible; // T text box, 1 Combo1, 2 Combo2, P button, S strip
        bool locked;
    };
    const Case cases[] = {{1, "TS", false}, {2, "1", false},  {5, "P", false},   {6, "TS", false},
                          {7, "TS", false}, {8, "TS", true},  {9, "TS", true},   {10, "TS", true},
                          {11, "1", true},  {13, "2", false}, {14, "TS", false}, {0, "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        editor->Init("v", c.kind, "1", 0, 9, joined({"a", "b"}), joined({"1", "2"}));
        std::string visible;
        if (text1()->isVisible())
            visible += "T";
        if (combo("Combo1")->isVisible())
            visible += "1";
        if (combo("Combo2")->isVisible())
            visible += "2";
        if (picture1()->isVisible())
            visible += "P";
        if (editor->findChild<QWidget*>("Shape1")->isVisible())
            visible += "S";
        EXPECT_EQ(visible, c.visible);
        if (c.kind == 11) {
            EXPECT_TRUE(combo("Combo1")->property("locked").toBool());
        } else if (text1()->isVisible()) {
            EXPECT_EQ(text1()->isReadOnly(), c.locked);
        }
    }
}

TEST_F(FrameObjectTest, ChangeComesOnEnterAndOnAChangedFocusOutOnly) {
    ASSERT_TRUE(activate());
    for (int16_t kind : {1, 6, 7, 14}) {
        SCOPED_TRACE(kind);
        editor->Init("v", kind, "12", 0, 255);
        changes = 0;
        editor->setFocus();
        ASSERT_TRUE(text1()->hasFocus()) << "the control hands its focus to the text box";
        QTest::keyClick(text1(), Qt::Key_Return);
        EXPECT_EQ(changes, 1) << "Enter on an unchanged text";
        other->setFocus();
        EXPECT_EQ(changes, 1) << "leaving with an unchanged text";
        editor->setFocus();
        QTest::keyClicks(text1(), "3");
        other->setFocus();
        EXPECT_EQ(changes, 2) << "leaving with a changed text";
        editor->setFocus();
        QTest::keyClicks(text1(), "9");
        QTest::keyClick(text1(), Qt::Key_Escape);
        other->setFocus();
        EXPECT_EQ(changes, 2) << "Esc puts the committed text back and raises nothing";
    }
    // Read-only kinds never raise it; neither does a refused text on leaving.
    for (int16_t kind : {8, 9, 10}) {
        editor->Init("v", kind, "12", 0, 255);
        changes = 0;
        editor->setFocus();
        QTest::keyClick(text1(), Qt::Key_Return);
        other->setFocus();
        EXPECT_EQ(changes, 0) << kind;
    }
    editor->Init("v", 1, "12", 0, 255);
    changes = 0;
    editor->setFocus();
    QTest::keyClicks(text1(), "1200");
    other->setFocus();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(text1()->text(), "12");
    // Init itself never raises it.
    editor->Init("v", 7, "999", 0, 255);
    EXPECT_EQ(changes, 0);
}

TEST_F(FrameObjectTest, FocusEventsCountTheWholeControl) {
    int enters = 0, exits = 0;
    QObject::connect(editor, &FrameObject::EnterFocus, [&] { ++enters; });
    QObject::connect(editor, &FrameObject::ExitFocus, [&] { ++exits; });
    ASSERT_TRUE(activate());
    editor->Init("v", 2, "1", 0, 0, joined({"a", "b"}), joined({"1", "2"}));
    other->setFocus();
    enters = exits = 0;
    editor->setFocus();
    EXPECT_TRUE(combo("Combo1")->hasFocus());
    EXPECT_EQ(enters, 1);
    // The open list belongs to the control.
    combo("Combo1")->showPopup();
    QApplication::processEvents();
    combo("Combo1")->hidePopup();
    QApplication::processEvents();
    EXPECT_EQ(exits, 0);
    other->setFocus();
    EXPECT_EQ(exits, 1);
}

// The window losing the keyboard (to another window, a message box, the window manager, or by
// being minimised) leaves what is typed alone: unchecked, unformatted, the cursor where it was,
// nothing raised. The typing goes on when the window has the keyboard back, and Enter takes the
// whole of it.
TEST_F(FrameObjectTest, TheWindowLosingTheKeyboardLeavesTheTypingAsItIs) {
    int exits = 0;
    QObject::connect(editor, &FrameObject::ExitFocus, [&] { ++exits; });
    ASSERT_TRUE(activate());
    editor->Init("Quantity", 7, "0", 0, 65535);
    editor->setFocus();
    QTest::keyClicks(text1(), "1");
    {
        QWidget elsewhere;
        elsewhere.resize(100, 50);
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        EXPECT_EQ(text1()->text(), "1");
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(exits, 0);
    }
    ASSERT_TRUE(activate());
    EXPECT_TRUE(text1()->hasFocus());
    EXPECT_EQ(text1()->text(), "1");
    EXPECT_EQ(text1()->cursorPosition(), 1);
    EXPECT_FALSE(text1()->hasSelectedText());
    QTest::keyClicks(text1(), "00");
    QTest::keyClick(text1(), Qt::Key_Return);
    EXPECT_EQ(text1()->text(), "0x0064");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(editor->Value(), "100");
    // Leaving for another control of the window is leaving.
    other->setFocus();
    EXPECT_EQ(exits, 1);
}

TEST_F(FrameObjectTest, EscPutsTheCommittedTextBack) {
    editor->Init("v", 7, "16", 0, 255);
    typeEnter("0x20");
    changes = 0;
    QTest::keyClicks(text1(), "77");
    QTest::keyClick(text1(), Qt::Key_Escape);
    EXPECT_EQ(text1()->text(), "0x20");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(editor->Value(), "32");
}

TEST_F(FrameObjectTest, ListsFilterSelectAndHandBackListValues) {
    // Min and Max both above 0 keep only the entries within them.
    editor->Init("v", 2, "4", 2, 5,
                 joined({"one", "two", "three", "four", "five", "six", "seven", "eight"}),
                 joined({"1", "2", "3", "4", "5", "6", "7", "8"}));
    QComboBox* c1 = combo("Combo1");
    ASSERT_EQ(c1->count(), 4);
    EXPECT_EQ(editor->Text(), "four");
    c1->setCurrentIndex(2);
    EXPECT_EQ(editor->Value(), "4") << "the third shown entry";
    c1->setCurrentIndex(0);
    EXPECT_EQ(editor->Value(), "2");

    // Choosing an entry commits it.
    changes = 0;
    c1->activated(1);
    EXPECT_EQ(changes, 1);

    // A value that matches no entry comes back as given, not as some other text.
    editor->Init("v", 2, "77", 0, 0, joined({"a", "b"}), joined({"1", "2"}));
    EXPECT_EQ(editor->Text(), "");
    EXPECT_EQ(editor->Value(), "77");
    // A list without entries empties the entries of the previous value.
    editor->Init("v", 2, "1", 0, 0, "", "");
    EXPECT_EQ(c1->count(), 0);
    EXPECT_EQ(editor->Value(), "1");

    // An index list hands back the chosen position less one.
    editor->Init("v", 3, "0", 0, 0, joined({"a", "b", "c"}), "");
    EXPECT_EQ(editor->Text(), "b");
    c1->setCurrentIndex(2);
    EXPECT_EQ(editor->Value(), "1");

    // Truth values: the entries' own texts are their values.
    editor->Init("v", 2, "False", 0, 0, joined({"True", "False"}), joined({"True", "False"}));
    EXPECT_EQ(editor->Text(), "False");
    c1->setCurrentIndex(0);
    EXPECT_EQ(editor->Value(), "True");
}

TEST_F(FrameObjectTest, ALockedListTakesNoClickAndRaisesNothing) {
    editor->Init("v", 11, "2", 0, 0, joined({"a", "b", "c"}), joined({"1", "2", "3"}));
    QComboBox* c1 = combo("Combo1");
    EXPECT_EQ(editor->Text(), "b");
    EXPECT_NE(c1->palette().color(QPalette::Text), text1()->palette().color(QPalette::Text))
        << "a locked list is grey";
    changes = 0;
    QTest::mouseClick(c1, Qt::LeftButton);
    QTest::keyClick(c1, Qt::Key_Down);
    EXPECT_EQ(c1->currentIndex(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(editor->Value(), "2");
}

TEST_F(FrameObjectTest, EditableHexListTakesEntriesOrTypedNumbers) {
    const QString list = joined({"In area length", "Out area length"});
    const QString data = joined({"-1", "-2"});
    editor->Init("v", 13, "-2", 0, 255, list, data);
    QComboBox* c2 = combo("Combo2");
    EXPECT_EQ(editor->Text(), "Out area length");
    EXPECT_EQ(editor->Value(), "-2");
    c2->setEditText("in AREA length");
    EXPECT_EQ(editor->Value(), "-1") << "entries match without regard to case";
    c2->setEditText("x10");
    EXPECT_EQ(editor->Value(), "16");
    EXPECT_EQ(editor->Text(), "0x10");
    c2->setEditText("0x1FF");
    EXPECT_EQ(editor->Value(), "16") << "above Max: the committed text comes back";
    // A value that is no entry is shown as hex.
    editor->Init("v", 13, "171", 0, 255, list, data);
    EXPECT_EQ(editor->Text(), "0xAB");
    EXPECT_EQ(c2->count(), 2);
}

TEST_F(FrameObjectTest, ButtonRaisesChangeOnClickAndEnter) {
    editor->Init("v", 5, "", 0, 0);
    changes = 0;
    QTest::mouseClick(picture1(), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    QTest::keyClick(picture1(), Qt::Key_Return);
    EXPECT_EQ(changes, 2);
}

TEST_F(FrameObjectTest, ToolTipShowsATextTooWideForTheControl) {
    editor->Init("v", 6, "a rather long text that will not fit", 0, 0);
    editor->setFixedWidth(40);
    typeEnter("a rather long text that will not fit");
    for (const char* name : {"Text1", "Combo1", "Combo2"}) {
        EXPECT_EQ(editor->findChild<QWidget*>(name)->toolTip(),
                  "a rather long text that will not fit")
            << name;
    }
    editor->setFixedWidth(190);
    typeEnter("short");
    for (const char* name : {"Text1", "Combo1", "Combo2"}) {
        EXPECT_EQ(editor->findChild<QWidget*>(name)->toolTip(), "") << name;
    }
}

TEST_F(FrameObjectTest, KeyHandlerSeesKeysFirstAndMaySwallowThem) {
    std::vector<short> seen;
    editor->setKeyDownHandler([&](short& code, short& shift) {
        seen.push_back(code);
        if (code == 'Q' && shift == 0) {
            code = 0;
        }
    });
    editor->Init("v", 6, "", 0, 0);
    QTest::keyClicks(text1(), "aQb");
    EXPECT_EQ(text1()->text(), "ab");
    EXPECT_EQ(seen, (std::vector<short>{'A', 'Q', 'B'}));
    seen.clear();
    editor->Init("v", 5, "", 0, 0);
    QTest::keyClick(picture1(), Qt::Key_Left);
    editor->Init("v", 0, "", 0, 0);
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_EQ(seen, (std::vector<short>{qel::vk::Left, qel::vk::Right}));
    EXPECT_EQ(editor->FullHeight(), combo("Combo1")->sizeHint().height() - 4);
}

// One editor of each kind, saved as a picture to look at.
TEST(FrameObjectPicture, OneEditorPerKind) {
    QWidget w;
    w.setObjectName("FrameObjectKinds");
    auto* layout = new QVBoxLayout(&w);
    layout->setSpacing(4);
    const QString list = joined({"Query", "Response"});
    for (int16_t kind : {1, 2, 5, 6, 7, 8, 9, 10, 11, 13, 14}) {
        auto* e = new FrameObject(&w);
        e->setFixedSize(160, e->FullHeight());
        e->Init(QString::number(kind), kind, kind == 6 || kind == 8 ? "Text" : "26", 0, 65535, list,
                joined({"26", "2"}));
        layout->addWidget(e);
    }
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString file =
        QString::fromStdString((qel::test::artifactDir() / "frame-object-kinds.png").string());
    EXPECT_TRUE(w.grab().save(file));
}

} // namespace
