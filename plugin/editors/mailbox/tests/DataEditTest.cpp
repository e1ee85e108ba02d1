// The data byte editor: the count row, the byte rows, the working copy that outlives the pop-up,
// and what goes back into the caller's array.
#include "ValueEditorDriving.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"

#include <QApplication>
#include <QPushButton>

#include <array>

#include "plugin/editors/mailbox/frmDataEdit.h"

namespace kiv::test {
namespace {

using qel::test::driveModal;

class DataEdit : public ::testing::Test {
protected:
    // Runs the pop-up on the array; `act` gets the grid and the value editor.
    void edit(int16_t& count, std::function<void(qel::FlexGrid&, FrameObject&)> act) {
        driveModal(
            "frmDataEdit",
            [&](QWidget* w) {
                act(control<qel::FlexGrid>(w, "MSFlexGrid1"),
                    control<FrameObject>(w, "FrameObject1"));
                if (w->isVisible())
                    QTest::mouseClick(&control<QPushButton>(w, "cmdOK"), Qt::LeftButton);
            },
            [&] { editor.EditData(bytes, count, 1500, 1500, 3000); });
    }
    static QStringList column(const qel::FlexGrid& grid, int col) {
        QStringList texts;
        for (int r = 0; r < grid.Rows(); ++r)
            texts << grid.text(r, col);
        return texts;
    }

    frmDataEdit editor;
    std::array<uint8_t, 512> bytes{};
};

TEST_F(DataEdit, CountZeroShowsOnlyTheCountRow) {
    bytes.fill(0xAA);
    int16_t count = 0;
    int rows = 0;
    edit(count, [&](qel::FlexGrid& grid, FrameObject& value) {
        rows = grid.Rows();
        EXPECT_EQ(grid.text(0, 0), "Byte count");
        EXPECT_EQ(value.Text(), "0");
    });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(bytes[0], 0xAA);
}

TEST_F(DataEdit, RaisingTheCountShowsTheWorkingCopy) {
    bytes[0] = 1;
    bytes[1] = 2;
    bytes[2] = 3;
    bytes[3] = 0x44;
    int16_t count = 3;
    QStringList indexes, values;
    bool open = false;
    edit(count, [&](qel::FlexGrid& grid, FrameObject& value) {
        enterInEditor(value, "5"); // Enter on the count row applies it and stays open
        open = grid.isVisible();
        indexes = column(grid, 0);
        values = column(grid, 1);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(indexes, (QStringList{"Byte count", "0x00", "0x01", "0x02", "0x03", "0x04"}));
    EXPECT_EQ(values, (QStringList{"5", "0x01", "0x02", "0x03", "0x00", "0x00"}))
        << "bytes past the count come from the working copy, not the caller";
    EXPECT_EQ(count, 5);
    EXPECT_EQ(bytes[3], 0) << "five bytes written";
}

TEST_F(DataEdit, LoweringAndRaisingTheCountKeepsTheBytes) {
    int16_t count = 4;
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(0x10 + i);
    QStringList values;
    edit(count, [&](qel::FlexGrid& grid, FrameObject& value) {
        enterInEditor(value, "2");
        enterInEditor(value, "4");
        values = column(grid, 1);
        enterInEditor(value, "2");
    });
    EXPECT_EQ(values, (QStringList{"4", "0x10", "0x11", "0x12", "0x13"}));
    EXPECT_EQ(count, 2);

    // Closing at 2 wrote two bytes; the caller's bytes from index 2 on are its own again.
    bytes[2] = 0x99;
    int16_t again = 2;
    edit(again, [&](qel::FlexGrid& grid, FrameObject& value) {
        enterInEditor(value, "3");
        values = column(grid, 1);
    });
    EXPECT_EQ(values.last(), "0x12") << "the working copy outlives the pop-up";
    EXPECT_EQ(bytes[2], 0x12);
}

TEST_F(DataEdit, EnterOnAByteRowStoresAndCloses) {
    int16_t count = 2;
    bool closedByEnter = false;
    edit(count, [&](qel::FlexGrid& grid, FrameObject& value) {
        keyInEditor(value, Qt::Key_Down);
        keyInEditor(value, Qt::Key_Down);
        EXPECT_EQ(grid.row(), 2);
        enterInEditor(value, "x7f");
        closedByEnter = !grid.window()->isVisible();
    });
    EXPECT_TRUE(closedByEnter);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes[1], 0x7F);
}

// A typed byte that is none is refused, by OK and by Enter alike, with the value and the range
// named; the pop-up stays open with the text in the cell and the keyboard there to mend it.
TEST_F(DataEdit, ATypedValueThatIsNoByteIsRefusedAndStaysToMend) {
    const ShippedTexts texts;
    for (const char* typed : {"zz", "0x1FF", "256", "YYYY"}) {
        SCOPED_TRACE(typed);
        bytes[0] = 0x12;
        bytes[1] = 0x34;
        int16_t count = 2;
        qel::ExpectPrompts prompts;
        const std::string named = std::string("The value \"") + typed +
                                  "\" of byte 0x01 is no byte: type a number from 0 to 255 "
                                  "(0x00 to 0xFF).";
        prompts.expectMessageStyled(named, qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        prompts.expectMessageStyled(named, qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        edit(count, [&](qel::FlexGrid& grid, FrameObject& value) {
            QWidget* window = grid.window();
            clickRow(grid, 2);
            typeIntoEditor(value, typed);
            QTest::mouseClick(&control<QPushButton>(window, "cmdOK"), Qt::LeftButton);
            EXPECT_TRUE(window->isVisible()) << "OK refused";
            EXPECT_EQ(value.Text(), typed);
            EXPECT_EQ(QApplication::focusWidget(), keyTarget(value));
            keyInEditor(value, Qt::Key_Return);
            EXPECT_TRUE(window->isVisible()) << "Enter refused";
            EXPECT_EQ(value.Text(), typed);
            EXPECT_EQ(grid.row(), 2);
            enterInEditor(value, "x2A");
            EXPECT_FALSE(window->isVisible()) << "a byte closes it";
        });
        EXPECT_EQ(count, 2);
        EXPECT_EQ(bytes[0], 0x12);
        EXPECT_EQ(bytes[1], 0x2A);
    }
}

// Leaving a byte row with such a text, by a click on another row or by a row key, is refused the
// same way: the row stays, with the text to mend.
TEST_F(DataEdit, LeavingARowWithAValueThatIsNoByteIsRefused) {
    const ShippedTexts texts;
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Up" : "a click");
        bytes[0] = 0x12;
        bytes[1] = 0x34;
        int16_t count = 2;
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled("The value \"0x1FF\" of byte 0x01 is no byte",
                                    qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        edit(count, [&](qel::FlexGrid& grid, FrameObject& value) {
            clickRow(grid, 2);
            typeIntoEditor(value, "0x1FF");
            if (byKey)
                keyInEditor(value, Qt::Key_Up);
            else
                clickRow(grid, 1);
            EXPECT_EQ(grid.row(), 2) << "the row is not left";
            EXPECT_EQ(value.Text(), "0x1FF");
            EXPECT_EQ(QApplication::focusWidget(), keyTarget(value));
            if (!byKey)
                screenshot(grid.window(), "data-byte-refused-on-leaving");
            typeIntoEditor(value, "x2A");
            clickRow(grid, 1);
            EXPECT_EQ(grid.text(2, 1), "0x2A");
        });
        EXPECT_EQ(bytes[0], 0x12);
        EXPECT_EQ(bytes[1], 0x2A);
    }
}

TEST_F(DataEdit, CountLimitsAndFractions) {
    struct Case {
        const char* typed;
        int16_t count;
    };
    // 512 is refused and the count stays; a half goes to the even neighbour.
    for (const Case& c : {Case{"511", 511}, Case{"512", 3}, Case{"12.5", 12}, Case{"13.5", 14}}) {
        SCOPED_TRACE(c.typed);
        int16_t count = 3;
        int rows = 0;
        QString shownIndex;
        edit(count, [&](qel::FlexGrid& grid, FrameObject& value) {
            enterInEditor(value, c.typed);
            rows = grid.Rows();
            if (rows > 257)
                shownIndex = grid.text(257, 0);
        });
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(rows, c.count + 1);
        if (c.count == 511) {
            EXPECT_EQ(shownIndex, "0x100") << "indexes above 255 in full";
        }
    }
}

TEST_F(DataEdit, ACountAboveTheArrayIsTakenAs511) {
    int16_t count = 600;
    bytes.fill(5);
    int rows = 0;
    edit(count, [&](qel::FlexGrid& grid, FrameObject&) { rows = grid.Rows(); });
    EXPECT_EQ(rows, 512);
    EXPECT_EQ(count, 511);

    // A short array is read and written only as far as it goes.
    std::array<uint8_t, 4> shortArray{1, 2, 3, 4};
    int16_t four = 300;
    driveModal(
        "frmDataEdit", [](QWidget* w) { static_cast<QDialog*>(w)->accept(); },
        [&] { editor.EditData(shortArray, four, 0, 0, 3000); });
    EXPECT_EQ(four, 300);
    EXPECT_EQ(shortArray, (std::array<uint8_t, 4>{1, 2, 3, 4}));
}

TEST_F(DataEdit, Screenshot) {
    int16_t count = 6;
    for (int i = 0; i < 6; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 0x21);
    edit(count,
         [](qel::FlexGrid& grid, FrameObject&) { screenshot(grid.window(), "data-byte-editor"); });
}

} // namespace
} // namespace kiv::test
