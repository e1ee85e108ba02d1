// The frame editor on small configuration and options documents: the values it hands back, the
// section checks that refuse an edit with a message and restore the stored value, its keys, its
// merged section cells and its outside changes.
#include "testing/PromptExpectations.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "platform/Twips.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/editors/frame/FrameEdit.h"
#include "plugin/editors/frame/FrameObject.h"

using kiv::FrameEdit;

namespace {

// Gives the defaults for the properties named here. The tests set the handshake in the
// configuration as well and pass the instance type to Paint directly.
const char* kOptions = R"(<Options Name="o">
  <GWY Type="GWY">
    <Property Type="Property" Name="[FieldbusHandshake]"><Default>0</Default></Property>
    <Property Type="Property" Name="[Debug]"><Default>0</Default></Property>
  </GWY>
  <Transaction Type="Transaction">
    <Property Type="Property" Name="[InstanceType]"><Default>1</Default></Property>
  </Transaction>
</Options>)";

// One recorded ValueChanged, with the arguments in the order in which the signal gives them.
struct Signal {
    QString optName;
    int16_t section;
    QString text;
    QString value;
};

// Holds one shown frame editor, the two documents it is painted from and a log of its ValueChanged
// signals. A test fills the editor, calls Paint and then sends keys straight to the inner
// controls.
class FrameEditTest : public ::testing::Test {
protected:
    FrameEditTest() {
        // Every text id n reads as "T" followed by n, so a test can name a message by its id, such
        // as "T1067". The registration is tied to this fixture and released in the destructor.
        kiv::setFormLanguage(this, {}, [](int32_t n) { return "T" + std::to_string(n); });
        EXPECT_TRUE(options.load_string(kOptions));
        useHandshake(0);
        edit = std::make_unique<FrameEdit>();
        edit->resize(900, 100);
        edit->show();
        QObject::connect(edit.get(), &FrameEdit::ValueChanged,
                         [this](const QString& o, int16_t s, const QString& t, const QString& v) {
                             signals_.push_back({o, s, t, v});
                         });
    }
    ~FrameEditTest() override { kiv::releaseFormLanguage(this); }

    // Rebuilds the document in place, which invalidates node handles taken from the old content,
    // so call it before Paint and not between Paint and the edits.
    void useHandshake(int handshake) {
        config.reset();
        const std::string xml = "<Configuration><Device Type=\"GWY\"><Property "
                                "Name=\"[FieldbusHandshake]\" Value=\"" +
                                std::to_string(handshake) + "\"/></Device></Configuration>";
        ASSERT_TRUE(config.load_string(xml.c_str()));
    }
    // One Data section: address, length, byte swap.
    void dataSection(int address, int length, int swap) {
        edit->AddSection("D1");
        edit->AddFrameObject("Address", "[Address]", 7, QString::number(address), 0, 65535, "", "",
                             32);
        edit->AddFrameObject("Length", "[Length]", 1, QString::number(length), 0, 65535, "", "",
                             32);
        edit->AddFrameObject("Swap", "[ByteSwap]", 1, QString::number(swap), 0, 3, "", "", 32);
    }
    // Finds the text box by its object name; a list or button cell has to be reached through
    // "Combo1" or "Picture1" instead.
    QLineEdit* text1() const { return edit->editor()->findChild<QLineEdit*>("Text1"); }
    int currentColumn() const { return edit->grid()->currentColumn(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(text1(), k, m);
    }
    // Empties the box first so that no old digit mixes with the typed text, then commits with
    // Return. It acts on the current cell, which after Paint is the first one.
    void typeEnter(const QString& text) {
        text1()->selectAll();
        QTest::keyClick(text1(), Qt::Key_Delete);
        QTest::keyClicks(text1(), text);
        QTest::keyClick(text1(), Qt::Key_Return);
    }

    pugi::xml_document options;
    pugi::xml_document config;
    std::unique_ptr<FrameEdit> edit;
    std::vector<Signal> signals_;
};

TEST_F(FrameEditTest, ValuesHandBackEditedAndUntouchedCells) {
    edit->ClearFrames();
    edit->AddSection("B1");
    edit->AddFrameObject("Value", "[Value]", 7, "10", 0, 255, "", "", 16);
    edit->AddSection("B2");
    edit->AddFrameObject("Count", "[Count]", 1, "007", 0, 100, "", "", 16);
    edit->AddFrameObject("Mode", "[Mode]", 2, "2", 0, 0, QString("a") + QChar(1) + "b",
                         QString("1") + QChar(1) + "2", 16);
    edit->Paint(1, config, options);
    // Row 2 of the grid holds the values. The limit 255 needs two hex digits, so 10 shows as
    // "0x0A"; list value "2" shows its entry "b".
    EXPECT_EQ(edit->grid()->item(2, 0)->text(), "0x0A");
    EXPECT_EQ(edit->grid()->item(2, 2)->text(), "b");
    typeEnter("0x1F");
    const std::vector<std::string> values = edit->Values();
    // Element 0 is empty, so cell n stands at index n. The edited hex cell comes back as decimal
    // 31, while the untouched "007" keeps its zeros.
    EXPECT_EQ(values, (std::vector<std::string>{"", "31", "007", "2"}));
    EXPECT_EQ(edit->grid()->item(2, 0)->text(), "0x1F");
    EXPECT_FALSE(edit->editor()->isVisible()) << "Values leaves the cell";
    EXPECT_EQ(edit->Values(), values) << "a second call changes nothing";
    // Sections and cells are counted from 1 here: cell 3 is "Mode", in the second section.
    EXPECT_EQ(edit->Section(2), "B2");
    EXPECT_EQ(edit->ObjName(3), "Mode");
    EXPECT_EQ(edit->ObjID(1), 16);
}

TEST_F(FrameEditTest, SectionChecksRefuseWithTheirMessageAndRestoreTheStoredValue) {
    // Each row sets up one Data section, types into one of its cells and says whether the edit is
    // refused. The other two cells keep their starting values and take part in the check.
    struct Case {
        const char* what;
        int handshake;
        int instanceType;
        int address, length, swap;
        int column; // 0 address, 1 length, 2 swap
        const char* typed;
        const char* message; // nullptr: accepted
    };
    // Many rows sit on the two sides of a limit. At address 2, length 510 ends at 512 and is
    // accepted, while 511 goes one past it and is refused. From address 0 without handshake, 512
    // passes and 513 does not.
    const Case cases[] = {
        {"swap 2, odd length", 3, 1, 10, 4, 2, 1, "5", "T1067"},
        {"swap 2, even length", 3, 1, 10, 4, 2, 1, "6", nullptr},
        {"swap 3, length 6", 3, 1, 10, 4, 3, 1, "6", "T1067"},
        {"swap 3, length 8", 3, 1, 10, 4, 3, 1, "8", nullptr},
        {"swap 0, any length", 3, 1, 10, 4, 0, 1, "5", nullptr},
        {"swap 1, any length", 3, 1, 10, 4, 1, 1, "5", nullptr},
        {"swap changed to 3", 3, 1, 10, 6, 0, 2, "3", "T1067"},
        {"handshake: address 0", 0, 1, 10, 1, 0, 0, "0", "T1067"},
        {"handshake: address 1, response", 0, 2, 10, 1, 0, 0, "1", "T1067"},
        {"handshake: address 512, query", 0, 1, 10, 1, 0, 0, "512", "T1067"},
        {"handshake: address 513, query", 0, 1, 10, 1, 0, 0, "513", "T1067"},
        {"no handshake: address 0", 3, 1, 10, 1, 0, 0, "0", nullptr},
        {"no handshake: address 512, query", 3, 1, 10, 1, 0, 0, "512", nullptr},
        {"response frame in the output area", 3, 2, 10, 1, 0, 0, "600", "T1067"},
        {"handshake: length 511", 0, 1, 2, 4, 0, 1, "511", "T1067"},
        {"handshake: length 510", 0, 1, 2, 4, 0, 1, "510", nullptr},
        {"no handshake: length 512", 3, 1, 0, 4, 0, 1, "512", nullptr},
        {"no handshake: length 513", 3, 1, 0, 4, 0, 1, "513", "T1067"},
        {"general area, handshake: 1021", 0, 1, 1024, 4, 0, 1, "1021", "T1067"},
        {"general area, no handshake: 1024", 3, 1, 1024, 4, 0, 1, "1024", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useHandshake(c.handshake);
        edit->ClearFrames();
        dataSection(c.address, c.length, c.swap);
        edit->Paint(c.instanceType, config, options);
        // Paint starts in column 0, so as many steps to the right as the column number reach the
        // cell under test.
        for (int i = 0; i < c.column; ++i) {
            key(Qt::Key_Right);
        }
        ASSERT_EQ(currentColumn(), c.column);
        const QString before = edit->editor()->Text();
        // Walking to the cell has already raised reports for the cells left; clearing them leaves
        // only what Enter causes.
        signals_.clear();
        // Created anew for each row, so a message expected in one case does not carry over to the
        // next.
        qel::ExpectPrompts prompts;
        if (c.message) {
            prompts.expectMessageStyled(c.message, qel::mb::OKOnly, qel::mb::OK);
        }
        typeEnter(c.typed);
        if (c.message) {
            ASSERT_EQ(prompts.seen().size(), 1u);
            EXPECT_EQ(prompts.seen()[0].title, "T1111");
            EXPECT_EQ(edit->editor()->Text(), before) << "the stored value comes back";
        }
        // The event comes also after a refusal, with what the editor then holds.
        ASSERT_EQ(signals_.size(), 1u);
        EXPECT_EQ(signals_[0].section, 1);
        EXPECT_EQ(signals_[0].text, edit->editor()->Text());
        const std::vector<std::string> values = edit->Values();
        // A refused edit must hand back the number the section was built with. An accepted one is
        // compared with what the editor holds, which also covers the hex cell, whose shown text
        // differs from its value.
        const int original[] = {c.address, c.length, c.swap};
        const std::string expected =
            c.message ? std::to_string(original[c.column]) : edit->editor()->Value().toStdString();
        EXPECT_EQ(values[c.column + 1], expected);
    }
}

TEST_F(FrameEditTest, IntervalLimitsMayMeetButNotCross) {
    // The upper limit is 30000: typing the same number as the minimum is accepted, while 40000
    // would cross it and brings back "100".
    for (const char* typed : {"30000", "40000"}) {
        SCOPED_TRACE(typed);
        edit->ClearFrames();
        edit->AddSection("I1");
        edit->AddFrameObject("Min", "[MinValue]", 1, "100", 0, 65535, "", "", 20);
        edit->AddFrameObject("Max", "[MaxValue]", 1, "30000", 0, 65535, "", "", 20);
        edit->Paint(1, config, options);
        qel::ExpectPrompts prompts;
        const bool refused = std::string(typed) == "40000";
        if (refused) {
            prompts.expectMessageStyled("T1171", qel::mb::OKOnly, qel::mb::OK);
        }
        typeEnter(typed);
        EXPECT_EQ(edit->Values()[1], refused ? "100" : typed);
    }
}

// Address 0 is refused with T1067 in the table above under the same handshake 0 and instance type
// 1. Here it is accepted without a message, because the address stands directly right of a button
// cell.
TEST_F(FrameEditTest, ButtonCellAndTheCellRightOfItAreNeverChecked) {
    edit->ClearFrames();
    edit->AddSection("D1");
    edit->AddFrameObject("Data", "[Data]", 5, "", 0, 0, "", "", 32);
    edit->AddFrameObject("Address", "[Address]", 7, "10", 0, 65535, "", "", 32);
    edit->AddFrameObject("Length", "[Length]", 1, "1", 0, 65535, "", "", 32);
    edit->Paint(1, config, options);
    qel::ExpectPrompts none;
    signals_.clear();
    QTest::mouseClick(edit->editor()->findChild<QWidget*>("Picture1"), Qt::LeftButton);
    ASSERT_EQ(signals_.size(), 1u);
    EXPECT_EQ(signals_[0].optName, "[Data]") << "what the node monitor opens its editor on";
    // The button is the control in use, so the key goes to it and not to the text box.
    QTest::keyClick(edit->editor()->findChild<QWidget*>("Picture1"), Qt::Key_Right);
    ASSERT_EQ(currentColumn(), 1);
    typeEnter("0");
    EXPECT_EQ(edit->Values()[2], "0");
}

// Follows one walk through a numeric, a text and a list cell in two sections, counting the reports
// on the way. The steps build on each other: each key starts from the column the one before it
// reached.
TEST_F(FrameEditTest, KeysMoveBetweenColumnsAndLeavingReportsTheCell) {
    edit->ClearFrames();
    edit->AddSection("S1");
    edit->AddFrameObject("A", "[A]", 1, "1", 0, 100, "", "", 16);
    edit->AddFrameObject("B", "[B]", 6, "b", 0, 0, "", "", 16);
    edit->AddSection("S2");
    edit->AddFrameObject("C", "[C]", 2, "1", 0, 0, QString("x") + QChar(1) + "y",
                         QString("1") + QChar(1) + "2", 16);
    edit->Paint(1, config, options);
    EXPECT_EQ(edit->grid()->columnSpan(0, 0), 2) << "one name cell per section";
    EXPECT_EQ(edit->grid()->columnSpan(0, 2), 1);

    key(Qt::Key_Left);
    EXPECT_EQ(currentColumn(), 0) << "nothing left of the first column";
    EXPECT_TRUE(signals_.empty());
    // Placing the cursor after the "1" also drops any selection, so Shift+Left selects exactly
    // that character. The "2" typed next replaces it.
    text1()->setCursorPosition(1);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(currentColumn(), 0);
    EXPECT_EQ(text1()->selectedText(), "1") << "Shift+Left reaches the text box";

    QTest::keyClicks(text1(), "2");
    key(Qt::Key_Down);
    EXPECT_EQ(currentColumn(), 0) << "Down keeps the column";
    ASSERT_EQ(signals_.size(), 1u);
    // On leaving a cell, the first argument carries the number of the cell, counted from 1, and
    // not its option name "[A]".
    EXPECT_EQ(signals_[0].optName, "1") << "leaving a numeric cell gives its number";
    EXPECT_EQ(signals_[0].value, "2");
    EXPECT_EQ(edit->grid()->item(2, 0)->text(), "2");

    key(Qt::Key_End);
    EXPECT_EQ(currentColumn(), 2);
    // The last cell is a list, so its keys must go to "Combo1"; the key helper would send them to
    // the text box.
    QTest::keyClick(edit->editor()->findChild<QWidget*>("Combo1"), Qt::Key_Right);
    EXPECT_EQ(currentColumn(), 2) << "nothing right of the last column";
    QTest::keyClick(edit->editor()->findChild<QWidget*>("Combo1"), Qt::Key_Home);
    EXPECT_EQ(currentColumn(), 0);
    key(Qt::Key_Right);
    EXPECT_EQ(currentColumn(), 1);
    EXPECT_EQ(edit->editor()->Text(), "b");
    // Down, End and the last Right each leave the numeric cell and report once. Home left the list
    // cell and added nothing.
    EXPECT_EQ(signals_.size(), 3u) << "every numeric or text cell left reports";
}

TEST_F(FrameEditTest, OutsideChangesAndEmptyFrames) {
    edit->ClearFrames();
    edit->AddSection("S1");
    edit->AddFrameObject("A", "[A]", 7, "1", 0, 255, "", "", 16);
    edit->AddFrameObject("B", "[B]", 7, "2", 0, 255, "", "", 16);
    edit->Paint(1, config, options);
    // The names match without regard to case: "s1" and "b" reach section "S1" and cell "B".
    edit->Change("s1", "b", "0x09", "9");
    EXPECT_EQ(edit->grid()->item(2, 1)->text(), "0x09");
    edit->Change("s1", "a", "0x07", "7");
    EXPECT_EQ(edit->editor()->Text(), "0x07") << "the current cell shows it at once";
    // An unknown section changes nothing, so the values below are still 7 and 9.
    edit->Change("nowhere", "a", "0x05", "5");
    EXPECT_EQ(edit->Values(), (std::vector<std::string>{"", "7", "9"}));

    int32_t x = 0, y = 0, w = 0;
    edit->ClearFrames();
    edit->AddSection("S1");
    edit->AddFrameObject("A", "[A]", 7, "1", 0, 255, "", "", 16);
    edit->Paint(1, config, options);
    edit->GetDropdownPoint(x, y, w);
    // The drop-down point is the lower left corner of the editor on the screen, given in twips
    // with the editor's width.
    const QPoint corner = edit->editor()->mapToGlobal(QPoint(0, edit->editor()->height()));
    EXPECT_EQ(x, static_cast<int32_t>(qel::pixelsToTwips(corner.x())));
    EXPECT_EQ(y, static_cast<int32_t>(qel::pixelsToTwips(corner.y())));
    EXPECT_EQ(w, static_cast<int32_t>(qel::pixelsToTwips(edit->editor()->width())));

    edit->ClearFrames();
    edit->Paint(1, config, options);
    // Without cells the grid still has a column 0, but with no width, and Values() shrinks to its
    // empty first element.
    EXPECT_EQ(edit->grid()->columnWidth(0), 0);
    EXPECT_EQ(edit->Values(), (std::vector<std::string>{""}));
}

} // namespace
