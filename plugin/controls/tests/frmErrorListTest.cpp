// The error list dialog, shown modally offscreen and closed with real keys.
#include "testing/ModalDriver.h"
#include "testing/TestFolders.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "language/Parlance.h"
#include "platform/Beep.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/frmErrorList.h"

using namespace kiv;

namespace {

// One flat colour, so a single pixel tells which icon a row is showing.
QIcon filledIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class FrmErrorListTest : public ::testing::Test {
protected:
    void SetUp() override {
        qel::setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override {
        // The beep handler points at this fixture, and the relabel function may hold a reference
        // to a language object local to a test. Both are cleared here so that a later form does
        // not call into something destroyed.
        qel::setBeepHandler({});
        setFormRelabel({});
    }
    int beeps = 0;
};

TEST_F(FrmErrorListTest, WithoutLinesNoDialogAndNoBeep) {
    frmErrorList form;
    bool dialogShown = false;
    QTimer watchdog;
    // A dialog shown by mistake would block ShowMe in its modal loop. The timer fires inside that
    // loop, notes the dialog and closes it, so the test fails instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogShown = true;
            modal->close();
        }
    });
    watchdog.start(50);
    form.ShowMe();
    EXPECT_FALSE(dialogShown);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(beeps, 0);
}

TEST_F(FrmErrorListTest, EveryLineShowsTheFirstPicture) {
    frmErrorList form;
    form.AddItem("Parameter \"Baudrate\" is missing", filledIcon(Qt::red));
    // The second icon is blue on purpose: the check below expects red in both rows, so the picture
    // given with a later line has no effect.
    form.AddItem("Parameter \"Node\" is out of range", filledIcon(Qt::blue));
    ASSERT_EQ(form.list().topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const QImage shown = form.list().topLevelItem(i)->icon(0).pixmap(16, 16).toImage();
        // Pixel (8, 8) lies in the middle of the 16x16 picture, away from edges a style might
        // alter.
        EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::red)) << "line " << i;
    }
    EXPECT_EQ(form.list().topLevelItem(1)->text(0), "Parameter \"Node\" is out of range");
}

// Enter, the keypad's Enter and Escape close the dialog wherever the focus is, also in the list,
// and the dialog comes up with no line selected, the default pointer and one beep.
TEST_F(FrmErrorListTest, CloseKeysWorkWithTheListFocused) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        // Stands for a caller that is busy when the list comes up. The dialog has to show the
        // arrow over it and give the wait pointer back afterwards.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        frmErrorList form;
        form.AddItem("first", filledIcon(Qt::red));
        form.AddItem("second", filledIcon(Qt::red));
        // A current row is set before the dialog opens, so the empty selection found inside shows
        // that opening cleared it.
        form.list().setCurrentItem(form.list().topLevelItem(0));
        bool stillOpenAfterKey = true;
        qel::test::driveModal(
            "frmErrorList",
            [&](QWidget* w) {
                auto& shown = *static_cast<frmErrorList*>(w);
                EXPECT_TRUE(shown.list().selectedItems().isEmpty());
                EXPECT_EQ(shown.list().currentItem(), nullptr);
                ASSERT_NE(QApplication::overrideCursor(), nullptr);
                EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
                // The key goes to the list itself, not to the dialog. A list that kept Enter or
                // Escape for its own use would leave the dialog open and fail the check after the
                // loop.
                shown.list().setFocus();
                QTest::keyClick(&shown.list(), key);
                // The form is a local of the loop and outlives its closing, so its visibility can
                // still be read right after the key.
                stillOpenAfterKey = shown.isVisible();
            },
            [&] { form.ShowMe(); });
        EXPECT_FALSE(stillOpenAfterKey);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor)
            << "the pointer from before comes back";
        // Takes off the wait pointer pushed at the top of the loop, so the next key starts without
        // one left over.
        QApplication::restoreOverrideCursor();
    }
    // One beep for each of the three showings, none for the key that closes them.
    EXPECT_EQ(beeps, 3);
}

TEST_F(FrmErrorListTest, ShrunkBelowTheButtonTheListHasHeightZero) {
    frmErrorList form;
    form.AddItem("line", filledIcon(Qt::red));
    qel::test::driveModal(
        "frmErrorList",
        [&](QWidget* w) {
            auto* ok = w->findChild<QPushButton*>("Command1");
            auto* label = w->findChild<QLabel*>("Label1");
            ASSERT_NE(ok, nullptr);
            ASSERT_NE(label, nullptr);
            const int buttonH = ok->height();
            w->resize(400, 200);
            QApplication::processEvents();
            // One pixel row stays free between list and button. With a button 25 high, the list is
            // 174 high and fills rows 0 to 173, row 174 is free and the label starts at 175.
            // QRect's bottom right is inclusive, hence (399, 199) for a 400x200 window.
            EXPECT_EQ(form.list().geometry(), QRect(0, 0, 400, 200 - buttonH - 1));
            EXPECT_EQ(ok->geometry().bottomRight(), QPoint(399, 199));
            EXPECT_EQ(label->geometry().top(), 200 - buttonH);
            EXPECT_EQ(label->height(), buttonH);

            // Ten pixels less than the button is high: the formula above would give the list a
            // height of -11, and it has to stop at 0. The button stays fixed to the bottom right
            // corner.
            w->resize(400, buttonH - 10);
            QApplication::processEvents();
            EXPECT_EQ(form.list().height(), 0);
            EXPECT_EQ(ok->geometry().bottomRight(), QPoint(399, buttonH - 11));
            // Closes the dialog, so that the modal ShowMe returns and the test can end.
            ok->click();
        },
        [&] { form.ShowMe(); });
}

TEST_F(FrmErrorListTest, LanguageTextsAndScreenshotWithThreeLines) {
    qel::Parlance language;
    language.setAppID(qel::kPluginAppID);
    language.setPath((qel::test::binDir() / "lang").string());
    language.setLCID(0);
    // Set before the form is created, because the texts are checked on a form that has not been
    // shown yet. The function refers to the local language object, which therefore has to outlive
    // the form.
    setFormRelabel([&language](QWidget* form) { language.LoadResStrings(form); });

    frmErrorList form;
    EXPECT_EQ(form.windowTitle(), "Configuration Check");
    EXPECT_EQ(form.findChild<QLabel*>("Label1")->text(),
              "Some parameters in the file are missing or invalid");
    EXPECT_EQ(form.findChild<QPushButton*>("Command1")->text(), "OK");

    const QIcon error = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
    form.AddItem("Parameter \"Baudrate\" is missing in the file", error);
    form.AddItem("Parameter \"Node address\" = 300 is out of range (1..247)", error);
    // The tags are part of the row's text. No check looks at how they are drawn, so the saved
    // picture is where that can be seen.
    form.AddItem("<b>Parameter \"Timeout\"</b> is missing in the file", error);
    qel::test::driveModal(
        "frmErrorList",
        [&](QWidget* w) {
            // Lets pending layout and paint events run first, so the picture shows the finished
            // dialog.
            QApplication::processEvents();
            const std::string file = (qel::test::artifactDir() / "error-list.png").string();
            EXPECT_TRUE(w->grab().save(QString::fromStdString(file)));
            QTest::keyClick(w, Qt::Key_Escape);
        },
        [&] { form.ShowMe(); });
}

// Whether the row shows its whole text in the part of it the list leaves visible: on one line, or
// wrapped into lines that its height holds.
::testing::AssertionResult rowShowsWholeText(QTreeWidget& list, int row) {
    // Rebuilds the style option an item view would draw the row with and asks the style for the
    // text's rectangle. The text is then measured against that rectangle, so the result follows
    // the style in use and not fixed pixel sizes.
    QTreeWidgetItem* item = list.topLevelItem(row);
    const QModelIndex index = list.model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(&list);
    // Cut to the viewport, so a row that is partly scrolled out or wider than the list is judged
    // by its visible part.
    option.rect = list.visualRect(index).intersected(list.viewport()->rect());
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    if (list.wordWrap()) {
        option.features |= QStyleOptionViewItem::WrapText;
    }
    option.text = item->text(0);
    option.icon = item->icon(0);
    // A list without an icon size of its own reports an invalid one. 16x16 then stands in, since
    // the icon takes width away from the text.
    option.decorationSize = list.iconSize().isValid() ? list.iconSize() : QSize(16, 16);
    option.font = list.font();
    option.fontMetrics = list.fontMetrics();
    const QRect textRect =
        list.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &list);
    // Qt's styles draw item text inside this margin on both sides. A text rectangle 300 wide with
    // a margin of 3 leaves room for 294.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const int room = textRect.width() - 2 * margin;
    // The height of 100000 sets no practical limit, so the width alone decides where the text
    // wraps. A single word too long for the room makes the result wider than the room, which is
    // why the width is checked too.
    const QRect needs =
        list.fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, item->text(0));
    if (room > 0 && needs.width() <= room && needs.height() <= textRect.height()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "row " << row << " needs " << needs.width() << "x" << needs.height() << " px, has "
           << room << "x" << textRect.height();
}

// A long row, as the check of a configuration past its transaction limit gives, shows whole when
// the dialog opens: the dialog is wide enough for it within the screen, and a row wider than the
// screen wraps.
TEST_F(FrmErrorListTest, LongRowsShowWholeAtTheOpeningSize) {
    // This text has 102 characters. Four of them joined by spaces make the 411 characters of the
    // second case, meant to be too long for one line on the screen.
    const std::string limit = "The configuration holds 100 transactions, but the protocol allows "
                              "only 50. Only the first 50 are used.";
    const struct {
        const char* what;
        std::vector<std::string> rows;
    } cases[] = {
        {"the transaction limit row", {"Parameter \"Baudrate\" is missing in the file", limit}},
        {"a row wider than the screen", {limit + " " + limit + " " + limit + " " + limit, limit}},
    };
    const QIcon error = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
    // Counts on across the cases, so their pictures get different names, ending in 1 and 2.
    int shot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frmErrorList form;
        for (const std::string& row : c.rows) {
            form.AddItem(row, error);
        }
        qel::test::driveModal(
            "frmErrorList",
            [&](QWidget* w) {
                QApplication::processEvents();
                const QRect screen = w->screen()->availableGeometry();
                // The available area leaves out panels and task bars. The dialog's geometry is
                // taken without its window frame.
                EXPECT_TRUE(screen.contains(w->geometry())) << "the dialog stays on the screen";
                for (int row = 0; row < form.list().topLevelItemCount(); ++row) {
                    EXPECT_TRUE(rowShowsWholeText(form.list(), row));
                }
                const std::string file = (qel::test::artifactDir() /
                                          ("error-list-long-" + std::to_string(++shot) + ".png"))
                                             .string();
                EXPECT_TRUE(w->grab().save(QString::fromStdString(file)));
                QTest::keyClick(w, Qt::Key_Escape);
            },
            [&] { form.ShowMe(); });
    }
}

} // namespace
