// One row of every value kind in both orders, saved as pictures for a person to look at.
#include "GridFixture.h"
#include "testing/TestFolders.h"

#include <QDir>
#include <QImage>

namespace qel::test {
namespace {

using TabulonScreenshot = GridTest;

// Fills the fixture's control with one property of each kind, grabs it by category and then
// alphabetically, and saves both pictures in the artifact folder. The pictures are not compared
// with stored ones; the test checks only that they were saved and differ. The texts of the value
// column are then checked in alphabetic order, the mode set last.
TEST_F(TabulonScreenshot, EveryKindInBothModes) {
    const QString dir = QString::fromStdString(qel::test::artifactDir().string());
    grid->resize(420, 460);
    grid->Add("Number", tbNumber, "1500", 0, 65535, {}, "Number",
              "A decimal number between 0 and 65535.", "Numbers");
    grid->Add("Hex", tbHex, "4660", 0, 65535, {}, "Hex", "Shown in hexadecimal, stored as decimal.",
              "Numbers");
    grid->Add("Text", tbText, "Node 1", 0, 0, {}, {}, {}, "Texts");
    grid->Add("List", tbList, "1", 0, 0, Packed({"Modbus RTU", "Modbus ASCII", "Free"}), {}, {},
              "Choices");
    grid->Add("Boolean", tbBoolean, "False", 0, 0, {}, {}, {}, "Choices");
    grid->Add("Custom", tbCustom, "Edit...", 0, 0, {}, {}, {}, "Choices");
    grid->Add("Static text", tbStaticText, "read only", 0, 0, {}, {}, {}, "Read-only");
    grid->Add("Static number", tbStaticNumber, "7", 0, 10, {}, {}, {}, "Read-only");
    grid->Add("Static hex", tbStaticHex, "255", 0, 255, {}, {}, {}, "Read-only");
    grid->Add("Static list", tbStaticList, "0", 0, 0, Packed({"Fixed", "Other"}), {}, {},
              "Read-only");
    grid->Add("Static boolean", tbStaticBoolean, "True", 0, 0, {}, {}, {}, "Read-only");

    grid->setMode(Cathegorized);
    grid->keyFocusBox()->setFocus();
    // Category rows are stops too: from Choices the keys pass Boolean, Custom, List and Numbers
    // and end on Hex, whose description then appears in the picture.
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Down);
    ASSERT_EQ(CurrentName(), "Hex");
    // Pending layout and paint events are handled first, so that the picture shows the finished
    // state.
    QApplication::processEvents();
    const QImage categorized = grid->grab().toImage();
    ASSERT_TRUE(categorized.save(dir + "/tabulon-categorized.png"));

    grid->setMode(Alphabetic);
    QApplication::processEvents();
    const QImage alphabetic = grid->grab().toImage();
    ASSERT_TRUE(alphabetic.save(dir + "/tabulon-alphabetic.png"));

    // The four category rows are stored but not counted here, as this mode leaves them out.
    EXPECT_EQ(grid->ShownCount(), 11);
    EXPECT_NE(categorized, alphabetic);
    QStringList values;
    for (int r = 0; r < grid->grid()->Rows(); ++r)
        values << grid->grid()->text(r, 2);
    // Stored values are turned into display text: 4660 becomes 0x1234, and a list value is an
    // index from 0, so "1" picks the second entry.
    EXPECT_EQ(values, (QStringList{"False", "Edit...", "0x1234", "Modbus ASCII", "1500", "True",
                                   "0xFF", "Fixed", "7", "read only", "Node 1"}));
}

} // namespace
} // namespace qel::test
