// The in-place editors on their own: checks, formatting, commit paths and the events they raise.
#include "CustomProp.h"
#include "GridFixture.h"
#include "GridText.h"
#include "MyCombo.h"
#include "MyLabel.h"
#include "MyText.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace qel::test {
namespace {

// Records the editor's events in the order they come.
struct EditorLog {
    QStringList events;
    // Invalid is logged with both of its texts, the refused one first, so one string comparison
    // checks the whole exchange, for example Invalid(256,0x05). The handler gets them by reference
    // but only reads them, so the editor's own reset text stands.
    void Watch(EditBox& box) {
        QObject::connect(&box, &EditBox::Change, [this] { events << "Change"; });
        QObject::connect(&box, &EditBox::Escape, [this] { events << "Escape"; });
        QObject::connect(&box, &EditBox::Invalid, [this](QString& inv, QString& reset) {
            events << QStringLiteral("Invalid(%1,%2)").arg(inv, reset);
        });
    }
};

// One editor in a small active window. The host owns the box, so the plain pointer is good for as
// long as the host is.
class TabulonEditor : public ::testing::Test {
protected:
    // The locale is pinned first because number input follows the process-wide default. The window
    // has to be active because the helpers send keys to the application's focus widget.
    void SetUp() override {
        PinLocale();
        host = std::make_unique<QWidget>();
        host->resize(300, 60);
        box = new EditBox(host.get());
        box->setGeometry(0, 0, 200, box->height());
        log.Watch(*box);
        ShowActive(*host);
    }
    // Serves a row the way the grid does: Init, shown, SetActive.
    void Serve(short kind, const QString& value, double min = 0, double max = 1,
               const QString& list = {}) {
        // The default limits of 0 to 1 are meant for kinds without a range; the number and hex
        // cases here pass their own.
        box->Init(kind, value, min, max, list);
        box->show();
        box->SetActive();
    }
    QLineEdit* Line() const { return box->myText()->textBox(); }
    // Type sends each character to whatever has the focus, so the line is focused first. Selecting
    // everything makes the first character replace the old text instead of being added to it.
    void TypeInto(const QString& text) {
        Line()->setFocus(Qt::OtherFocusReason);
        Line()->selectAll();
        Type(text);
    }

    std::unique_ptr<QWidget> host;
    EditBox* box = nullptr;
    EditorLog log;
};

TEST_F(TabulonEditor, HexEntryIsCheckedAndFormattedOnEnter) {
    struct Case {
        const char* typed;
        const char* shown;
        bool refused;
    };
    // Without an x the entry is decimal, so 31 becomes 0x1F and 256 is over the limit of 255. With
    // an x only what follows it counts: 12x10 is 0x10, and nothing after it is zero. 1F has a hex
    // digit but no x, and G is no digit, so both are refused and the served 5 comes back as 0x05.
    const Case cases[] = {{"0x1f", "0x1F", false},  {"31", "0x1F", false}, {"x1F", "0x1F", false},
                          {"12x10", "0x10", false}, {"0x", "0x00", false}, {"1F", "0x05", true},
                          {"256", "0x05", true},    {"0xG1", "0x05", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Serve(tbHex, "5", 0, 255);
        // The log runs through the whole test, so each case has to start it empty.
        log.events.clear();
        TypeInto(QString::fromLatin1(c.typed));
        Key(Qt::Key_Return);
        EXPECT_EQ(box->Text(), QString::fromLatin1(c.shown));
        if (c.refused) {
            // The report carries the text exactly as typed, then the formatted text that is put
            // back.
            EXPECT_EQ(log.events,
                      QStringList{QStringLiteral("Invalid(%1,0x05)").arg(QLatin1String(c.typed))});
        } else {
            EXPECT_EQ(log.events, QStringList{"Change"});
        }
    }
}

TEST_F(TabulonEditor, HexDigitsFollowTheUpperLimit) {
    struct Case {
        double max;
        const char* shown;
    };
    // The stored 10 is decimal and shows as A. An upper limit of 255 gives two digits, the other
    // limits up to 65535 give four, even one as small as 15, and 65536 gives eight.
    for (const Case& c : {Case{15, "0x000A"}, Case{255, "0x0A"}, Case{4095, "0x000A"},
                          Case{65535, "0x000A"}, Case{65536, "0x0000000A"}}) {
        SCOPED_TRACE(c.max);
        EXPECT_EQ(box->GetText(tbHex, "10", 0, c.max, {}), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(box->GetText(tbStaticHex, "255", 0, 65535, {}), "0x00FF");
}

// Bad digits must fail as such and not through the range check: a failed parse reported as a
// number like -1 would lie between -100 and 255 and be accepted.
TEST_F(TabulonEditor, BadHexDigitsAreRefusedEvenWithANegativeMinimum) {
    Serve(tbHex, "5", -100, 255);
    TypeInto("0xZZ");
    Key(Qt::Key_Return);
    EXPECT_EQ(log.events, QStringList{"Invalid(0xZZ,0x05)"});
    // Value gives the stored decimal form, while the box shows the same number as 0x05.
    EXPECT_EQ(box->Value(), "5");
}

TEST_F(TabulonEditor, NumberLimitsAreInclusive) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // With both limits at 5 only that number passes, however it is written: 5.0 is taken and
    // stored as 5.
    for (const Case& c : {Case{"5", true}, Case{"5.0", true}, Case{"6", false}, Case{"4.99", false},
                          Case{"abc", false}}) {
        SCOPED_TRACE(c.typed);
        // The row starts empty so that a typed 5 is a change; unchanged text would raise no event.
        Serve(tbNumber, "", 5, 5);
        log.events.clear();
        TypeInto(QString::fromLatin1(c.typed));
        Key(Qt::Key_Return);
        if (c.accepted) {
            EXPECT_EQ(log.events, QStringList{"Change"});
            EXPECT_EQ(box->Value(), "5");
        } else {
            ASSERT_EQ(log.events.size(), 1);
            // Only the start is compared, since the row had an empty value to go back to and this
            // test does not fix how that is reported.
            EXPECT_TRUE(log.events[0].startsWith("Invalid(")) << log.events[0].toStdString();
        }
    }
}

TEST_F(TabulonEditor, EnterEscapeFocusLossAndValidate) {
    Serve(tbText, "old");

    TypeInto("old");
    Key(Qt::Key_Return);
    EXPECT_TRUE(log.events.isEmpty()) << "unchanged text commits nothing";

    TypeInto("new");
    Key(Qt::Key_Escape);
    EXPECT_EQ(log.events, QStringList{"Escape"});
    EXPECT_EQ(box->Text(), "old");
    // Escape has dropped the typed text, so nothing is left to commit.
    EXPECT_FALSE(box->Validate());

    log.events.clear();
    TypeInto("lost");
    // A sibling in the same window takes the focus. That is leaving the cell, which commits; the
    // keyboard going to another window does not.
    QWidget other(host.get());
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(log.events, QStringList{"Change"});
    EXPECT_EQ(box->Value(), "lost");
}

TEST_F(TabulonEditor, ValidateRecordsTheCommittedText) {
    Serve(tbNumber, "1", 0, 100);
    TypeInto("7");
    EXPECT_TRUE(box->Validate());
    EXPECT_EQ(log.events, QStringList{"Change"});
    // Validate has already made 7 the committed text, so Enter finds nothing changed and Escape
    // goes back to 7, not to the served 1.
    Key(Qt::Key_Return);
    Key(Qt::Key_Escape);
    EXPECT_EQ(log.events, (QStringList{"Change", "Escape"})) << "no second commit of the same text";
    EXPECT_EQ(box->Text(), "7") << "Escape shows the committed text, not the one before";
}

TEST_F(TabulonEditor, ListAndBooleanDisplayTexts) {
    const QString abc = Packed({"A", "B", "C"});
    // List values are zero-based indexes: 1 is B, and an empty value counts as index 0.
    EXPECT_EQ(box->GetText(tbList, "1", 0, 0, abc), "B");
    EXPECT_EQ(box->GetText(tbList, "", 0, 0, abc), "A");
    EXPECT_EQ(box->GetText(tbList, "1", 0, 0, {}), "");
    EXPECT_EQ(box->GetText(tbList, "7", 0, 0, abc), "")
        << "an index outside the list shows nothing";
    EXPECT_EQ(box->GetText(tbStaticList, "-1", 0, 0, abc), "");
    // An empty boolean shows as True; of the numbers, 0 is False and -1 is True.
    EXPECT_EQ(box->GetText(tbBoolean, "", 0, 0, {}), "True");
    EXPECT_EQ(box->GetText(tbBoolean, "0", 0, 0, {}), "False");
    EXPECT_EQ(box->GetText(tbStaticBoolean, "-1", 0, 0, {}), "True");
    EXPECT_EQ(box->GetText(tbCustom, "any text", 0, 0, {}), "any text");
    // Kind 5 has no display text, whatever its value; served below, it gives an empty Value too.
    EXPECT_EQ(box->GetText(5, "x", 0, 0, {}), "");

    Serve(tbBoolean, "");
    EXPECT_EQ(box->Text(), "True");
    EXPECT_EQ(box->Value(), "True");
    Serve(5, "x");
    EXPECT_EQ(box->Value(), "");
}

// One box serves row after row here, so anything left over from the row before would show up in
// the next check.
TEST_F(TabulonEditor, EmptyItemsAndEmptyListsNeverShowAnotherRowsValue) {
    // Empty items still take up an index, so 1 is the second item even though the first has no
    // text.
    Serve(tbList, "1", 0, 0, Packed({"", "Second", ""}));
    EXPECT_EQ(box->Text(), "Second");
    EXPECT_EQ(box->Value(), "1");

    Serve(tbList, "2", 0, 0, {});
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(box->Value(), "2") << "a list without items keeps the row's value";

    // Index 9 is outside the two items: nothing is shown, but the value is kept so that serving
    // the row cannot alter it.
    Serve(tbList, "9", 0, 0, Packed({"A", "B"}));
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(box->Value(), "9");

    Serve(tbNumber, "42", 0, 100);
    Serve(tbNumber, "abc", 0, 100);
    EXPECT_EQ(box->Text(), "abc") << "a failing value shows as given, not the previous row's 42";
    EXPECT_EQ(box->Value(), "abc");
    EXPECT_EQ(box->GetText(tbNumber, "500", 0, 100, {}), "500");
    // Serving a row is no edit, even when its value fails the check.
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(TabulonEditor, FirstLetterSelectsTheFirstMatchingItem) {
    Serve(tbList, "0", 0, 0, Packed({"Alpha", "beta", "Gamma"}));
    // 66 is the key code of B. The match ignores case, so it finds beta.
    box->TakeKey(66, 0);
    EXPECT_EQ(box->Text(), "beta");
    EXPECT_EQ(log.events, QStringList{"Change"});
    box->TakeKey(66, 0);
    EXPECT_EQ(log.events, QStringList{"Change"}) << "the same letter stays on the first match";

    // A read-only list ignores both ways in, the key code and the character.
    Serve(tbStaticList, "0", 0, 0, Packed({"Alpha", "beta"}));
    log.events.clear();
    box->TakeKey(66, 0);
    box->TakeAscii('b');
    EXPECT_EQ(box->Text(), "Alpha");
    EXPECT_TRUE(log.events.isEmpty());

    Serve(tbBoolean, "True");
    box->TakeAscii('f');
    EXPECT_EQ(box->Value(), "False");
}

TEST_F(TabulonEditor, KeysFromOutsideStartAnEdit) {
    Serve(tbNumber, "12", 0, 100);
    // 65 is the key code of A, which a number row does not take: the text stays and no refusal is
    // reported.
    box->TakeKey(65, 0);
    EXPECT_EQ(box->Text(), "12") << "a letter fails quietly";
    EXPECT_TRUE(log.events.isEmpty());

    // A character, unlike a key code, replaces the text even when it does not fit the kind.
    // DoValidate then marks an edit waiting to be checked, and Enter refuses it and puts 12 back.
    box->TakeAscii('a');
    EXPECT_EQ(box->Text(), "a");
    EXPECT_TRUE(box->myText()->DoValidate);
    Key(Qt::Key_Return);
    EXPECT_EQ(log.events, QStringList{"Invalid(a,12)"});
    EXPECT_EQ(box->Text(), "12");

    Serve(tbHex, "0", 0, 255);
    // 53 is the key code of 5. The digit is shown already formatted, with the cursor behind its
    // four characters so that typing can go on.
    box->TakeKey(53, 0);
    EXPECT_EQ(box->Text(), "0x05");
    EXPECT_EQ(box->myText()->selstart(), 4);

    Serve(tbText, "keep");
    // With 2 as the second argument the key types nothing: the text stays, the cursor goes to its
    // end and the edit still counts as begun.
    box->TakeKey(67, 2);
    EXPECT_EQ(box->Text(), "keep");
    EXPECT_EQ(box->myText()->selstart(), 4);
    EXPECT_TRUE(box->myText()->DoValidate);

    log.events.clear();
    Serve(tbCustom, "c");
    // 13 is Enter, which on a custom row raises Change as the request to edit.
    box->TakeAscii(13);
    EXPECT_EQ(log.events, QStringList{"Change"});
}

TEST_F(TabulonEditor, LockedEditorsTakeNoChange) {
    Serve(tbStaticText, "ro");
    // Starts as false, so a true afterwards can only have come from the call.
    bool locked = false;
    box->myText()->Text(&locked);
    EXPECT_TRUE(locked);
    box->TakeAscii('x');
    EXPECT_EQ(box->Text(), "ro");

    Serve(tbStaticBoolean, "True");
    // A double click and the arrows would each step an editable list; the read-only one must
    // ignore them all.
    box->DblClickMe();
    MyLabel* label = box->myCombo()->label();
    label->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_EQ(box->Value(), "True");
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(TabulonEditor, ListUpDownWrapAndCountChanges) {
    Serve(tbList, "2", 0, 0, Packed({"A", "B", "C"}));
    // The label, not the combo, handles the arrow keys, so it needs the focus.
    box->myCombo()->label()->setFocus(Qt::TabFocusReason);
    // Down from the last index, 2, wraps to 0 and Up from 0 wraps back to 2, each with its own
    // Change.
    Key(Qt::Key_Down);
    EXPECT_EQ(box->Value(), "0");
    Key(Qt::Key_Up);
    EXPECT_EQ(box->Value(), "2");
    EXPECT_EQ(log.events, (QStringList{"Change", "Change"}));
    box->DblClickMe();
    EXPECT_EQ(box->Value(), "0");
}

TEST_F(TabulonEditor, ListLetOfAnIndexRaisesNothingUntilChangeMe) {
    Serve(tbList, "0", 0, 0, Packed({"A", "B"}));
    // Setting the index this way is silent, so code can move the list without reporting a user's
    // change; ChangeMe raises the event afterwards.
    box->myCombo()->setListIndex(1, false);
    EXPECT_TRUE(log.events.isEmpty());
    box->myCombo()->ChangeMe();
    EXPECT_EQ(log.events, QStringList{"Change"});
}

TEST_F(TabulonEditor, TabbingOntoTheListHighlightsAndActivates) {
    // Init and show without SetActive, unlike Serve, because the test needs an editor that is not
    // active yet.
    box->Init(tbList, "0", 0, 0, Packed({"A", "B"}));
    box->show();
    MyCombo* combo = box->myCombo();
    EXPECT_FALSE(combo->isActive());
    combo->label()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(combo->isActive());
    EXPECT_EQ(combo->label()->BackColor(),
              host->palette().color(QPalette::Active, QPalette::Highlight));

    // The focus is moved away first so that the press below meets an inactive, unfocused label.
    // Activation then waits for the release.
    box->SetInactive();
    host->setFocus();
    QTest::mousePress(combo->label(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(combo->isActive()) << "a mouse press alone does not activate";
    EXPECT_NE(combo->label()->BackColor(),
              host->palette().color(QPalette::Active, QPalette::Highlight));
    QTest::mouseRelease(combo->label(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(combo->isActive());
}

TEST_F(TabulonEditor, CustomEditRequests) {
    Serve(tbCustom, "value");
    CustomProp* cp = box->customProp();
    ASSERT_TRUE(cp->button()->isVisible());
    // All three signals write to one list, which makes their relative order testable.
    QStringList order;
    QObject::connect(box, &EditBox::Change, [&] { order << "EditRequest"; });
    QObject::connect(cp, &CustomProp::KeyDown,
                     [&](short& code, short&) { order << QString::number(code); });
    QObject::connect(cp, &CustomProp::DblClick, [&] { order << "DblClick"; });

    QTest::mousePress(cp->button(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(order, QStringList{"EditRequest"}) << "asked on the press, before the release";
    EXPECT_TRUE(cp->label()->hasFocus());
    EXPECT_NE(cp->label()->BackColor(),
              host->palette().color(QPalette::Active, QPalette::Highlight));
    QTest::mouseRelease(cp->button(), Qt::LeftButton, {}, QPoint(3, 3));

    order.clear();
    Key(Qt::Key_Return);
    // The edit request comes before the key is passed on, so a KeyDown handler sees 13 only after
    // the request.
    EXPECT_EQ(order, (QStringList{"EditRequest", "13"}));

    order.clear();
    QTest::mouseDClick(cp->label(), Qt::LeftButton, {}, QPoint(5, 5));
    // Here the order is the other way round: the double click is reported first, then the request.
    EXPECT_EQ(order, (QStringList{"DblClick", "EditRequest"}));
}

TEST(TabulonNumberText, StoredFormIsLocaleIndependentAndInputFollowsTheUser) {
    // The default locale belongs to the whole process, so the test pins it again at its end for
    // those that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(gridtext::ToDouble("1,5"), 1.5);
    EXPECT_EQ(gridtext::ToDouble("1.125"), 1.125) << "a stored value is no grouped number";
    EXPECT_EQ(gridtext::ToDouble(" 12 "), 12.0);
    EXPECT_EQ(gridtext::ToDouble("1x"), std::nullopt);
    EXPECT_EQ(gridtext::ToDouble(""), std::nullopt);
    EXPECT_EQ(gridtext::FromDouble(1.5), "1.5");
    EXPECT_EQ(gridtext::FromDouble(65536), "65536");
    EXPECT_EQ(gridtext::FromDouble(-3), "-3");
    EXPECT_EQ(gridtext::ToBool("TRUE"), true);
    EXPECT_EQ(gridtext::ToBool("0"), false);
    EXPECT_EQ(gridtext::ToBool("-1"), true);
    EXPECT_EQ(gridtext::ToBool("maybe"), std::nullopt);
    PinLocale();
}

TEST_F(TabulonEditor, NumbersTypedInTheUsersLocaleAreStoredInOneForm) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Serve(tbNumber, "1.125", 0, 10);
    EXPECT_EQ(box->Value(), "1.125");
    // The comma is the German decimal sign; the stored form has a point in every locale.
    TypeInto("2,5");
    Key(Qt::Key_Return);
    EXPECT_EQ(box->Value(), "2.5");
    PinLocale();
}

TEST_F(TabulonEditor, OpenListIsPlacedByTheEditor) {
    Serve(tbList, "0", 0, 0, Packed({"A", "B", "C"}));
    ComboHook* combo = box->myCombo()->combo();
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    // The popup must be a window of its own, or its geometry would not be in the screen
    // coordinates used for the box below.
    ASSERT_NE(popup, host->window());
    const QRect boxRect(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    const int screenH = QGuiApplication::primaryScreen()->geometry().height();
    const int rowH = combo->view()->sizeHintForRow(0);
    // What the popup has beyond its three rows is split evenly between top and bottom. With rows
    // of 18 and a height of 56 that is (56 - 54) / 2 = 1.
    const int border = (popup->height() - 3 * rowH) / 2;
    EXPECT_GE(border, 1);
    EXPECT_EQ(popup->geometry(), ComboHook::ListRect(boxRect, 3, rowH, border, screenH));
    EXPECT_GE(combo->view()->viewport()->height(), 3 * rowH) << "every item shows whole";
    combo->hidePopup();
}

TEST(TabulonMyLabel, KeepsItsPictureWhenTooLow) {
    MyLabel label;
    label.resize(50, 20);
    label.show();
    // The picture leaves one pixel above and below: 20 - 2 = 18. At a height of 2 nothing would
    // remain, so it keeps its last height.
    EXPECT_EQ(label.picture()->geometry(), QRect(0, 1, 50, 18));
    label.resize(50, 2);
    EXPECT_EQ(label.picture()->height(), 18);
}

} // namespace
} // namespace qel::test
