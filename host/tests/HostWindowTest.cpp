/*
 * Drives the host's main window in a test folder and checks its options dialog, the pushing of
 * host settings, its pane layout and when it may close. StartedHost loads the window with one
 * plug-in and reads back the calls that plug-in received; Layout just shows the window and works
 * on its splitter fields directly. Dialog tests hand their clicks and checks to a modal driver,
 * which applies them while the dialog is open, and look at the window's fields and the call list
 * afterwards. A call list is compared from a mark taken before the step under test, so calls made
 * during start-up don't count.
 */
#include "ProgramFolder.h"

#include "common/SplitterBar.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "testing/ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

using namespace hosttest;
using host::frmMain;

namespace {

// A main window started against one test plug-in.
class StartedHost : public ::testing::Test {
protected:
    void SetUp() override {
        // The plug-in has to be in the folder before the window is built and loaded from that
        // folder's program path.
        folder.addPlugIn("A", "Alpha Module");
        main = std::make_unique<frmMain>(std::vector<std::string>{}, folder.prog());
        main->Load();
        main->unloadSplash();
        ASSERT_FALSE(main->StartAborted);
    }
    void TearDown() override {
        // The window is still null if SetUp failed before creating it.
        if (main)
            main->close();
    }
    // The calls to the plug-in after the mark, the poll's left out.
    size_t mark() const { return folder.callsWithoutPollOf("A").size(); }
    std::vector<std::string> callsSince(size_t from) const {
        auto all = folder.callsWithoutPollOf("A");
        // The clamp keeps the start iterator within the list when it is shorter than the mark; the
        // result is then empty.
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    // Runs the Options command; act drives the dialog.
    void runOptions(const std::function<void(QWidget*)>& act) {
        qel::test::driveModal("frmOptions", act, [&] { main->mnuViewOptions_Click(); });
        // However the dialog ended, the main window must accept input again.
        EXPECT_TRUE(main->isEnabled());
    }

    // Declared before the window, so it is destroyed after it and the folder outlasts the window
    // that uses it.
    ProgramFolder folder;
    std::unique_ptr<frmMain> main;
};

// Gives null for an unknown name, and the callers dereference the result directly, so a renamed
// check box crashes the test instead of failing it.
QCheckBox* check(QWidget* w, const char* name) {
    return w->findChild<QCheckBox*>(name);
}

} // namespace

// ---- options dialog -------------------------------------------------------------------------

TEST_F(StartedHost, OptionsOkAdoptsThePageAndGivesItBackBeforeClosing) {
    const size_t before = mark();
    runOptions([&](QWidget* w) {
        QWidget* page = w->findChild<QWidget*>("TestOptionsPage");
        ASSERT_NE(page, nullptr) << "the plug-in's page is not in the dialog";
        QWidget* module = w->findChild<QWidget*>("picModule");
        // The dialog takes the page in as a child widget. Qt deletes children with their parent,
        // so the page must be handed back before the dialog goes.
        EXPECT_EQ(page->parentWidget(), module);
        EXPECT_FALSE(module->isVisible());
        EXPECT_TRUE(check(w, "Check3")->isVisible()) << "WizardOn is True";
        EXPECT_TRUE(check(w, "Check1")->isChecked());
        EXPECT_TRUE(check(w, "Check2")->isChecked());
        EXPECT_TRUE(check(w, "Check3")->isChecked());
        // Index 1 is the plug-in's tab. Its panel was hidden until now, and the page becomes
        // visible with it.
        w->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(1);
        EXPECT_TRUE(module->isVisible());
        EXPECT_TRUE(page->isVisible());
        // The picture is saved for a person to look at; nothing compares it.
        w->grab().save(
            QString::fromStdString((qel::test::artifactDir() / "frmOptions_module.png").string()));
        w->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(0);
        check(w, "Check2")->setChecked(false);
        check(w, "Check3")->setChecked(false);
        w->grab().save(
            QString::fromStdString((qel::test::artifactDir() / "frmOptions_program.png").string()));
        w->findChild<QPushButton*>("cmdOK")->click();
    });
    // Check1 was left alone, so its setting stays True. Check2 maps straight to its setting, while
    // Check3 is inverted: unchecking it turns NoWizardInNewMenu on.
    EXPECT_TRUE(main->WarningOnDelete);
    EXPECT_FALSE(main->WarningOnUnsaved);
    EXPECT_TRUE(main->NoWizardInNewMenu);
    const pugi::xml_node root = main->OptionsDoc->document_element();
    EXPECT_STREQ(root.child("WarningOnUnsaved").text().as_string(), "False");
    // Counting the elements catches both a missing one and a second one appended beside the first.
    EXPECT_EQ(
        std::distance(root.children("IgnoreLocale").begin(), root.children("IgnoreLocale").end()),
        1);
    // The order matters: -40 fetches the page, -41 finds it free of the dialog again, and Validate
    // comes after that. ElementsAre also rejects any extra call.
    EXPECT_THAT(
        callsSince(before),
        ::testing::ElementsAre("Action -40 key= docs=co", "Action -41 key= page=free", "Validate"));
}

TEST_F(StartedHost, OptionsCancelAndTheCloseBoxChangeNothingAndGiveThePageBack) {
    const struct {
        const char* how;
        std::function<void(QWidget*)> end;
    } cases[] = {
        {"Cancel", [](QWidget* w) { w->findChild<QPushButton*>("cmdCancel")->click(); }},
        {"close box", [](QWidget* w) { w->close(); }},
    };
    for (const auto& c : cases) {
        // Both cases share one window, so the mark is taken anew each time; otherwise the first
        // case's -41 would satisfy the second.
        const size_t before = mark();
        runOptions([&](QWidget* w) {
            check(w, "Check1")->setChecked(false);
            check(w, "Check2")->setChecked(false);
            c.end(w);
        });
        EXPECT_TRUE(main->WarningOnDelete) << c.how;
        EXPECT_TRUE(main->WarningOnUnsaved) << c.how;
        const auto calls = callsSince(before);
        EXPECT_NE(std::find(calls.begin(), calls.end(), "Action -41 key= page=free"), calls.end())
            << c.how << '\n'
            << joined(calls);
    }
    // The page lives on in the plug-in after both.
    runOptions([](QWidget* w) {
        EXPECT_NE(w->findChild<QWidget*>("TestOptionsPage"), nullptr);
        w->findChild<QPushButton*>("cmdCancel")->click();
    });
}

TEST_F(StartedHost, WithoutWizardsTheHiddenCheckBoxStillKeepsItsSetting) {
    main->OptionsDoc->document_element().child("WizardOn").text().set("False");
    // Set to the value that an unchecked Check3 stands for. If OK treated the hidden box as
    // checked, the flag would flip to false and the last check would fail.
    main->NoWizardInNewMenu = true;
    runOptions([](QWidget* w) {
        EXPECT_FALSE(check(w, "Check3")->isVisible());
        w->findChild<QPushButton*>("cmdOK")->click();
    });
    EXPECT_TRUE(main->NoWizardInNewMenu);
}

TEST_F(StartedHost, APageAnswerThatNamesNoWindowFailsTheDialogBeforeItShows) {
    // The answers cover text that is no number, a number that names no window, and digits followed
    // by a letter, which must not pass as 12.
    for (const char* answer : {"abc", "", "99999999", "12x"}) {
        // The scenario is rewritten while the window keeps running, so each answer takes effect
        // without a new start.
        folder.writeScenario("A", "Alpha Module",
                             std::string("<Answer Action=\"-40\" Text=\"") + answer + "\"/>");
        const size_t before = mark();
        qel::test::driveModal(
            "frmError",
            [&](QWidget* w) {
                EXPECT_THAT(w->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString(),
                            ::testing::HasSubstr("options page"))
                    << answer;
                w->findChild<QPushButton*>("Command1")->click();
            },
            [&] { main->mnuViewOptions_Click(); });
        EXPECT_TRUE(main->isEnabled()) << answer;
        const auto calls = callsSince(before);
        // Exactly one call is expected: with no page adopted, there is none to give back through
        // -41.
        EXPECT_THAT(calls, ::testing::ElementsAre(::testing::StartsWith("Action -40")))
            << answer << '\n'
            << joined(calls);
    }
}

TEST_F(StartedHost, HostSettingsGoToTheFirstElementOfTheirNameAtAnyDepth) {
    auto doc = std::make_shared<pugi::xml_document>();
    // The setting sits two levels below the root, so a lookup among the root's direct children
    // would miss it.
    doc->load_string("<Options><Host><Deep><WarningOnUnsaved>True</WarningOnUnsaved></Deep></Host>"
                     "</Options>");
    main->OptionsDoc = doc;
    main->WarningOnUnsaved = false;
    main->Lcid = 1031;
    main->PushHostSettings(false);
    const pugi::xml_node root = doc->document_element();
    EXPECT_STREQ(root.child("Host").child("Deep").child("WarningOnUnsaved").text().as_string(),
                 "False");
    // A new element at the root would mean the nested one had not been found. IgnoreLocale is
    // absent because the push was made with false.
    EXPECT_FALSE(root.child("WarningOnUnsaved"));
    EXPECT_FALSE(root.child("IgnoreLocale"));
    main->PushHostSettings(true);
    // Pushing with true writes the Lcid, and the element, which existed nowhere, is created
    // directly under the root.
    EXPECT_STREQ(root.child("IgnoreLocale").text().as_string(), "1031");
}

TEST_F(StartedHost, ViewMenuHidesToolbarAndStatusBar) {
    main->resize(600, 400);
    // Lets the resize be laid out before the reference positions are measured.
    QApplication::processEvents();
    const int top = main->picTreeView->y();
    const int height = main->picTreeView->height();
    // The strip is two pixels taller than the bar itself. A bar of 26 pixels, for example, moves
    // the tree by 28.
    const int toolBar = main->tbToolBar->sizeHint().height() + 2;
    main->mnuViewToolbar->trigger();
    EXPECT_FALSE(main->mnuViewToolbar->isChecked());
    EXPECT_FALSE(main->tbToolBar->isVisible());
    EXPECT_EQ(main->picTreeView->y(), top - toolBar);
    main->mnuViewStatusBar->trigger();
    EXPECT_FALSE(main->sbStatusBar->isVisible());
    // A hidden widget keeps its last height, so it can still be added here. With a strip of 28 and
    // a status bar of 20, the tree grows by 48.
    EXPECT_EQ(main->picTreeView->height(), height + toolBar + main->sbStatusBar->height());
    main->mnuViewToolbar->trigger();
    main->mnuViewStatusBar->trigger();
    EXPECT_EQ(main->picTreeView->y(), top);
    EXPECT_EQ(main->picTreeView->height(), height);
}

// ---- layout ---------------------------------------------------------------------------------

namespace {

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        main.show();
        main.resize(600, 400);
        QApplication::processEvents();
    }
    void resizeInner(int width, int height) {
        // Adds whatever the window has above its inner surface. If the window is 400 high and the
        // surface 376, asking for 300 resizes the window to 324. The width is passed on unchanged.
        main.resize(width, height + main.height() - main.surface()->height());
        QApplication::processEvents();
    }
    ProgramFolder folder;
    // Its initializer uses the folder, which must therefore stay declared above it.
    frmMain main{{}, folder.prog()};
};

} // namespace

// The new position is splitter * width / last, a half going to the even neighbour: 150 * 301 / 300
// = 150.5 gives 150, and 150 * 303 / 300 = 151.5 gives 152.
TEST_F(Layout, TheSplitterKeepsItsShareOfTheWidthHalvesToEven) {
    const struct {
        int last, splitter, width, expected;
    } cases[] = {
        {300, 150, 301, 150},                                             // 150.5
        {300, 150, 303, 152},                                             // 151.5
        {300, 150, 600, 300}, {400, 100, 500, 125}, {400, 133, 401, 133}, // 133.3325
    };
    for (const auto& c : cases) {
        resizeInner(c.last, 300);
        // Set after the first resize, because that resize rescales the splitter itself. The second
        // one then starts from exactly these two values.
        main.SplitterX = c.splitter;
        main.LastScaleWidth = c.last;
        resizeInner(c.width, 300);
        EXPECT_EQ(main.SplitterX, c.expected) << c.last << " -> " << c.width;
        EXPECT_EQ(main.LastScaleWidth, c.width);
    }
    // A height-only change leaves the splitter alone.
    main.SplitterX = 77;
    resizeInner(main.surface()->width(), 250);
    EXPECT_EQ(main.SplitterX, 77);
}

TEST_F(Layout, PanesFollowTheSplitterAndTheFramesInsetTheirControls) {
    resizeInner(600, 400);
    main.SplitterX = 200;
    // Assigning SplitterX moves nothing by itself; the panes follow once they are laid out.
    main.LayoutPanes();
    const int top = main.Label2->height() + main.tbToolBar->sizeHint().height() + 2;
    EXPECT_EQ(main.tbToolBar->geometry().topLeft(), QPoint(1, 1));
    // Frame A (sunken): one pixel in.
    EXPECT_EQ(main.picTreeView->geometry(),
              QRect(1, top + 1, 200 - 2 - 2, main.frameTree.Height() - 2));
    // Frame D (style 2): two pixels in; the grid below it.
    EXPECT_EQ(main.lblTitle2->x(), 200 + 5 + 2);
    EXPECT_EQ(main.tbTabulon->geometry(),
              QRect(205, top + main.frameGridTitle.Height(), 600 - 205 - 2,
                    main.frameTree.Height() - main.frameGridTitle.Height()));
    // The bar covers 199 to 204, so the grid starts right after it at 205. Its limits lie 10
    // pixels from either edge of the 600.
    EXPECT_EQ(main.sbSplitterBar->geometry(), QRect(199, top, 6, main.frameTree.Height()));
    EXPECT_EQ(main.sbSplitterBar->minPos(), 10);
    EXPECT_EQ(main.sbSplitterBar->maxPos(), 590);
    // Frame C (raised) on the tree panel: the title one pixel in, the tree below its frame.
    EXPECT_EQ(main.lblTitle1->geometry().topLeft(), QPoint(1, 1));
    EXPECT_EQ(main.tvTreeView->geometry(),
              QRect(0, main.frameTreeTitle.Height(), main.picTreeView->width(),
                    main.picTreeView->height() - main.frameTreeTitle.Height()));
    EXPECT_EQ(main.Label1->geometry(),
              QRect(0, top - main.Label2->height() + 4, 600, main.Label2->height() - 8));

    // Dropping the splitter moves the division; a drop where it was keeps it.
    int unmoved = main.sbSplitterBar->geometry().center().x() + 1;
    emit main.sbSplitterBar->moved(unmoved);
    EXPECT_EQ(main.SplitterX, 200);
    int dropped = 302;
    emit main.sbSplitterBar->moved(dropped);
    EXPECT_EQ(main.SplitterX, 300);
    EXPECT_EQ(main.tbTabulon->x(), 305);
    main.grab().save(
        QString::fromStdString((qel::test::artifactDir() / "frmMain_layout.png").string()));
}

// However far the window is shrunk, the panes keep room below the band and above the status bar,
// and the grid keeps its own division: enlarged again, it shows as before.
TEST_F(Layout, AShrunkWindowKeepsItsPanesAndTheGridComesBackWhole) {
    resizeInner(900, 600);
    QTest::qWait(20);
    // Kept as a percentage, so that it can be compared after the grid's height has changed.
    const int gridShare = main.tbTabulon->SplitterPos() * 100 / main.tbTabulon->height();
    ASSERT_GT(gridShare, 50) << "the grid's rows take most of it";
    int narrowest = 12; // the tree as narrow as a drag may make it
    emit main.sbSplitterBar->moved(narrowest);
    ASSERT_EQ(main.SplitterX, 10);

    for (const QSize& smallest : {QSize(420, 300), QSize(120, 20)}) {
        main.resize(smallest);
        QTest::qWait(20);
        // Traces the size the window really has, which may differ from the one requested.
        SCOPED_TRACE(std::to_string(main.width()) + "x" + std::to_string(main.height()));
        // QRect::bottom() is the last row inside the rectangle, so the first free row is one
        // further down.
        EXPECT_GE(main.sbStatusBar->y(), main.Label2->geometry().bottom() + 1)
            << "the status bar stays below the band";
        EXPECT_EQ(main.sbStatusBar->geometry().bottom(), main.surface()->height() - 1);
        EXPECT_GT(main.tbTabulon->height(), 0);
        EXPECT_GT(main.tbTabulon->SplitterPos(), 0) << "the grid's rows keep a height";
        EXPECT_GT(main.tvTreeView->height(), 0);
        EXPECT_GE(main.SplitterX, 10) << "the tree keeps a width";
        EXPECT_GT(main.picTreeView->width(), 0);
        main.grab().save(
            QString::fromStdString((qel::test::artifactDir() / "frmMain_smallest.png").string()));

        resizeInner(900, 600);
        QTest::qWait(20);
        EXPECT_EQ(main.tbTabulon->height(), main.frameTree.Height() - main.frameGridTitle.Height());
        // Five points of tolerance absorb the whole-number rounding of repeated resizing.
        EXPECT_NEAR(main.tbTabulon->SplitterPos() * 100 / main.tbTabulon->height(), gridShare, 5);
        EXPECT_GE(main.SplitterX, 10);
        main.grab().save(QString::fromStdString(
            (qel::test::artifactDir() / "frmMain_enlarged_again.png").string()));
    }
}

TEST_F(Layout, TooNarrowAWindowSnapsBack) {
    main.resize(120, 300);
    QApplication::processEvents();
    // The minimum is given in twips, 1440 to the inch: at 96 dots per inch, 3000 of them make 200
    // pixels.
    EXPECT_EQ(main.width(), qel::twipsToPixels(3000));
}

TEST_F(StartedHost, ClosingIsRefusedWhileAFileCommandRuns) {
    main->Busy = true;
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    // Must be cleared before the test ends, or the close in TearDown would be refused as well.
    main->Busy = false;
    main->WarningOnDelete = false;
    EXPECT_TRUE(main->close());
    // The flag was changed without a push, so the close itself has to store it. False is stored
    // here as 0, whereas the options document holds the word.
    EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, "Software\\QelTestPlugIn\\Options",
                                 "WarningOnDelete"),
              "0");
}
