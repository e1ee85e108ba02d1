// Forms placed in twips grow to their texts when they show, and the text-fits check (the one every
// widget test runs on every window) finds what a window cuts.
#include "platform/FormFit.h"
#include "common/FlexGrid.h"
#include "testing/TextFits.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableWidget>
#include <QToolBar>

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A fixed dialog laid out by hand for a narrow font: a caption, a box beside it, a wrapped note
// under them spanning the width, and a button at the bottom right.
struct NarrowForm {
    // Declared first because members are initialised in this order and the widgets below take the
    // form as their parent. The form also deletes them, so the plain pointers need no clean-up.
    QDialog form;
    QLabel* caption = new QLabel("Enter the name of the configuration and, if wanted", &form);
    QLabel* beside = new QLabel("x", &form);
    QLabel* note = new QLabel(&form);
    QPushButton* ok = new QPushButton("Download configuration", &form);
    NarrowForm() {
        form.setObjectName("frmNarrow");
        form.setWindowTitle("Select the Configuration Mode");
        caption->setObjectName("Label1");
        // The caption ends at x = 128 and the box beside it starts at 132, a gap of 4 pixels that
        // the fitting tests expect to survive.
        caption->setGeometry(8, 8, 120, 13);
        beside->setGeometry(132, 8, 40, 13);
        note->setObjectName("Label2");
        note->setWordWrap(true);
        note->setText("A note long enough to need several lines in the room it has here.");
        note->setGeometry(8, 30, 164, 16);
        ok->setObjectName("cmdOK");
        ok->setGeometry(100, 60, 72, 25);
        // Fixing the size makes minimum and maximum equal, so any growth has to move both.
        form.setFixedSize(180, 95);
    }
};

// ---- the check

TEST(TextFits, NamesWindowWidgetAndTextOfEachCutText) {
    NarrowForm f;
    f.form.setProperty(qel::test::kTooSmallOnPurpose, true); // checked by hand below
    f.form.show();
    // Showing the form has already enlarged it and its controls, so both the form and the three
    // cut widgets go back to their designed geometry before the check runs.
    f.form.setFixedSize(180, 95); // undo the fitting: the designed sizes
    for (auto [w, r] : {std::pair<QWidget*, QRect>{f.caption, {8, 8, 120, 13}},
                        {f.note, {8, 30, 164, 16}},
                        {f.ok, {100, 60, 72, 25}}})
        w->setGeometry(r);
    // The mark comes off just for the direct call below and goes back on at the end, because the
    // form is still too small when the test finishes.
    f.form.setProperty(qel::test::kTooSmallOnPurpose, false);
    const QStringList problems = qel::test::textFitProblems(&f.form);
    const QString all = problems.join('\n');
    EXPECT_THAT(all.toStdString(),
                HasSubstr("frmNarrow (Select the Configuration Mode): QLabel Label1 \"Enter the "
                          "name of the configuration and, if wanted\" needs"));
    EXPECT_THAT(all.toStdString(), HasSubstr("QLabel Label2 \"A note long enough"));
    EXPECT_THAT(all.toStdString(), HasSubstr("QPushButton cmdOK \"Download configuration\""));
    EXPECT_THAT(all.toStdString(), HasSubstr("window title \"Select the Configuration Mode\""));
    // Guards against a check that reports every widget: the "x" has 40 pixels and must not be
    // named.
    EXPECT_THAT(all.toStdString(), ::testing::Not(HasSubstr("\"x\""))) << "a text that fits";
    f.form.setProperty(qel::test::kTooSmallOnPurpose, true); // the watch of the test main
}

// Puts a text that is cut next to one that fits in the header and in the grid, so the check has to
// judge each section and cell by its own width.
TEST(TextFits, TabsHeadersGridCellsAndToolbarCommands) {
    QDialog w;
    w.setObjectName("frmParts");
    w.resize(400, 300);
    auto* tabs = new QTabBar(&w);
    tabs->setObjectName("Tabs");
    tabs->addTab("Categorized");
    // With scroll buttons the bar could keep the tab at full width and scroll it; without them the
    // tab has to make do with 40 pixels.
    tabs->setUsesScrollButtons(false);
    tabs->setGeometry(0, 0, 40, 24);
    auto* table = new QTableWidget(2, 2, &w);
    table->setObjectName("List1");
    table->setHorizontalHeaderLabels({"Lock", "ID"});
    table->setGeometry(0, 30, 300, 100);
    // Only the first section is narrowed, so "Lock" is cut while "ID" keeps the default width.
    table->horizontalHeader()->resizeSection(0, 20);
    auto* grid = new qel::FlexGrid(&w);
    grid->setObjectName("Grid");
    grid->setPlainFirstColumn(true);
    grid->setRows(2);
    grid->setCols(2);
    // 40 pixels are too few for "DisplayName" in cell (1,0); the "1" in cell (1,1) lies in a
    // column of untouched width.
    grid->setColWidth(0, 40);
    grid->setText(1, 0, "DisplayName");
    grid->setText(1, 1, "1");
    grid->setGeometry(0, 140, 200, 40);
    auto* bar = new QToolBar(&w);
    bar->setObjectName("tbToolBar");
    for (const char* t : {"New", "Open", "Save", "Add Transaction", "Node Monitor"})
        bar->addAction(t);
    // Five commands do not fit into 90 pixels, so the bar hides the last ones behind its extension
    // button. They are reported together in one message.
    bar->setGeometry(0, 190, 90, 30);
    w.show();
    const std::string all = qel::test::textFitProblems(&w).join('\n').toStdString();
    EXPECT_THAT(all, HasSubstr("QTabBar Tabs \"Categorized\""));
    EXPECT_THAT(all, HasSubstr("\"Lock\" needs"));
    EXPECT_THAT(all, ::testing::Not(HasSubstr("\"ID\" needs")));
    EXPECT_THAT(all, HasSubstr("qel::FlexGrid Grid cell (1,0) \"DisplayName\""));
    EXPECT_THAT(all, ::testing::Not(HasSubstr("cell (1,1)")));
    EXPECT_THAT(all,
                HasSubstr("\"Add Transaction\", \"Node Monitor\" behind its extension button"));
    w.setProperty(qel::test::kTooSmallOnPurpose, true); // the watch of the test main
}

TEST(TextFits, AWindowIsAsWideAsItsTitleBarNeedsWhateverItsButtons) {
    // CustomizeWindowHint drops the default set of title bar buttons, leaving just the title and
    // the close button.
    const Qt::WindowFlags closeOnly =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    struct Case {
        const char* title;
        Qt::WindowFlags flags;
    };
    const Case cases[] = {{"OK", Qt::Window},
                          {"Select Log Mode", closeOnly},
                          {"GWY Gateway Configuration", Qt::Dialog},
                          {"GWY Gateway Configuration - Download of the configuration", Qt::Tool}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget window(nullptr, c.flags);
        window.setWindowTitle(c.title);
        const int needs = qel::titleBarWidth(&window);
        EXPECT_GE(needs, qel::test::titleBarFloor(c.title));
        QWidget plain;
        plain.setWindowTitle(c.title);
        // The needed width depends on the title and not on the window flags: a window with only a
        // close button gets the same width as a plain one.
        EXPECT_EQ(needs, qel::titleBarWidth(&plain)) << "as many buttons as a main window";
        // Tests the exact boundary: one pixel less than needed is reported, the needed width is
        // not. The window is never shown, so no fitting changes the sizes set here.
        window.resize(needs - 1, 60);
        EXPECT_THAT(qel::test::textFitProblems(&window).join('\n').toStdString(),
                    HasSubstr("window title \"" + std::string(c.title) + "\" needs"));
        window.resize(needs, 60);
        EXPECT_THAT(qel::test::textFitProblems(&window), IsEmpty());
    }
}

// ---- the fitting

TEST(FormFit, AShownFormGrowsItsTextsAndMovesWhatLiesBeyond) {
    NarrowForm f;
    f.form.show();
    EXPECT_THAT(qel::test::textFitProblems(&f.form), IsEmpty());
    // How far the caption grew past its designed 120 pixels. The checks below use this measured
    // value because the needed width depends on the font.
    const int grown = f.caption->width() - 120;
    EXPECT_GT(grown, 0);
    // The box moves by exactly the caption's growth. If the caption grew by 150 to 270, it would
    // end at 278 and the box would start at 282, keeping the gap of 4.
    EXPECT_EQ(f.beside->x(), 132 + grown) << "the box beside moves along";
    EXPECT_EQ(f.caption->y(), 8) << "arrangement and order stay";
    // These two lines check that growth in height pushes the lower controls down: caption, note
    // and button must stay one below the other without overlapping.
    EXPECT_LT(f.caption->geometry().bottom(), f.note->y());
    EXPECT_LT(f.note->geometry().bottom(), f.ok->y());
    // The note was designed to end at x = 172, level with the box's right edge, so it has to widen
    // at least as far as the box moved.
    EXPECT_GE(f.note->width(), 164 + grown) << "a control across the line stretches";
    EXPECT_EQ(f.form.minimumSize(), f.form.maximumSize()) << "a fixed form stays fixed";
    EXPECT_GE(f.form.width(), qel::titleBarWidth(&f.form));
    f.form.grab().save(QStringLiteral("%1/formfit-narrow-form.png")
                           .arg(QString::fromLocal8Bit(qgetenv("QEL_ARTIFACT_DIR"))));
}

// A main window's caption carries the path of its file, of any length: the window keeps its size
// and the window manager shortens the caption. No other window grows past the screen for its
// caption, where its edges and buttons would lie out of reach.
TEST(FormFit, NoWindowGrowsPastTheScreenForItsCaption) {
    const QString path = "GWY Generic Configurator - /home/technician/plants/" + QString(40, 'x') +
                         "/line 3/dosing/" + QString(40, 'y') + "/pumps.cfg";
    QMainWindow main;
    main.setWindowTitle(path);
    main.resize(800, 600);
    main.show();
    EXPECT_EQ(main.width(), 800);

    QDialog dialog;
    // The path is doubled so that the caption needs more than the screen offers.
    dialog.setWindowTitle(path + path);
    dialog.resize(300, 200);
    dialog.show();
    const int screen = dialog.screen()->availableGeometry().width();
    // Without this precondition the next check would prove nothing, since a caption that fits
    // gives no reason to stop at the screen's width.
    ASSERT_GT(qel::titleBarWidth(&dialog), screen);
    EXPECT_EQ(dialog.width(), screen);
    // The caption is still cut at the screen's width, so the dialog is marked for the watch that
    // checks every window.
    dialog.setProperty(qel::test::kTooSmallOnPurpose, true);
}

// The counterpart to the growing form: when each text has room, showing the form must not shift or
// resize anything, not even by a pixel.
TEST(FormFit, AFormWhoseTextsFitStaysAsPlaced) {
    QDialog form;
    auto* label = new QLabel("OK", &form);
    label->setGeometry(10, 10, 100, 20);
    form.setFixedSize(200, 100);
    form.show();
    EXPECT_EQ(label->geometry(), QRect(10, 10, 100, 20));
    EXPECT_EQ(form.size(), QSize(200, 100));
}

} // namespace
