/*
 * Starts the program's main window against plug-in libraries built for each test, and checks the
 * parts the start relies on: cutting the command line, finding plug-ins, the selection window, the
 * error routine, the caption and the icon. Most tests fill a ProgramFolder, hand its prog() to a
 * CAddIn or a frmMain, then compare public members with expected values and read from callsOf()
 * what the plug-in was asked and in which order. Load() can stop in a modal window, so it runs
 * inside driveModal, whose first function acts on the named window while the second is still
 * waiting. Where no window may appear, expectNoModal takes its place. The folder is declared
 * first, so that it outlives the finder or window that uses it.
 */
#include "NoModal.h"
#include "ProgramFolder.h"

#include "common/frmError.h"
#include "grid/Tabulon.h"
#include "host/CAddIn.h"
#include "host/CommandLine.h"
#include "host/MAppIcon.h"
#include "host/frmMain.h"
#include "host/frmSelectAddIn.h"
#include "host/frmSplash.h"
#include "platform/Settings.h"
#include "testing/ModalDriver.h"

#include <QApplication>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>

using namespace hosttest;
using host::frmMain;
using ::testing::ElementsAre;

namespace {

// Both events go straight to the widget with sendEvent, so they are handled before this returns
// and the target needs neither focus nor an active window. sendEvent does not take ownership,
// which is why they can live on the stack.
void keyClick(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The picture is for a person to look at: the result of save is not checked, so no test depends on
// it.
void saveShot(QWidget* w, const std::string& name) {
    w->grab().save(QString::fromStdString((qel::test::artifactDir() / name).string()));
}

std::string userSetting(const std::string& key, const std::string& name) {
    return qel::Settings::get(qel::Hive::CurrentUser, key, name, "<none>");
}

// The child is looked up by object name and used without a null check, so box must be the error
// window.
QString errorText(QWidget* box) {
    return box->findChild<QPlainTextEdit*>("Text1")->toPlainText();
}

// Has to be the last step on the box: the click ends the modal call, and the driven function then
// goes on.
void clickOk(QWidget* box) {
    box->findChild<QPushButton*>("Command1")->click();
}

} // namespace

// ---- command line -------------------------------------------------------------------------

TEST(CommandLine, SwitchesAreWholeArgumentsAndThePathIsTheFirstAbsoluteFileOfTheType) {
    // The path is the first absolute argument with the file type as its whole extension, in any
    // case of letters. With "/a/x.cfg", "/b/y.cfg", "/a/x.cfg" the path is "/a/x.cfg", and its
    // repeat leaves the rest too, so only "/b/y.cfg" remains. "/a/x.cfgx" is no "cfg" file, the
    // relative "plant.cfg" stays in the rest, and without a file type no path is taken.
    const struct {
        std::vector<std::string> args;
        std::string fileType;
        std::string path, rest;
        // Switches ignore case but must match a whole argument: "DEV" counts, "/dev/ttyUSB0" and
        // "devices.cfg" do not. A switch that was found still stays in the rest.
        bool dev, useRegistry;
    } cases[] = {
        {{"/cfg/plant.cfg", "dev"}, "cfg", "/cfg/plant.cfg", "dev", true, false},
        {{"/CFG/PLANT.CFG", "DEV"}, "cfg", "/CFG/PLANT.CFG", "DEV", true, false},
        {{"plant.cfg"}, "cfg", "", "plant.cfg", false, false},
        {{"/dev/ttyUSB0"}, "cfg", "", "/dev/ttyUSB0", false, false},
        {{"devices.cfg", "/home/devon/a.txt"},
         "cfg",
         "",
         "devices.cfg /home/devon/a.txt",
         false,
         false},
        {{"/a/x.cfgx", "/a/y.cfg"}, "cfg", "/a/y.cfg", "/a/x.cfgx", false, false},
        {{"/a/x.cfg", "/b/y.cfg", "/a/x.cfg"}, "cfg", "/a/x.cfg", "/b/y.cfg", false, false},
        {{"/a/x.conf"}, "conf", "/a/x.conf", "", false, false},
        {{"/a/x.cfg"}, "", "", "/a/x.cfg", false, false},
        {{"useregistry", "/x/UseRegistry"}, "cfg", "", "useregistry /x/UseRegistry", false, true},
        {{"/x/UseRegistry"}, "cfg", "", "/x/UseRegistry", false, false},
    };
    for (const auto& c : cases) {
        const host::ConfigPathCut cut = host::cutConfigPath(c.args, c.fileType);
        const std::string where = ::testing::PrintToString(c.args);
        EXPECT_EQ(cut.path, c.path) << where;
        EXPECT_EQ(cut.rest, c.rest) << where;
        EXPECT_EQ(host::hasSwitch(c.args, "dev"), c.dev) << where;
        EXPECT_EQ(host::hasSwitch(c.args, "UseRegistry"), c.useRegistry) << where;
    }
}

// ---- discovery ------------------------------------------------------------------------------

TEST(CAddIn, OnlyLibrariesDeclaringTheClassAreLoadedAndOnlyThoseAnsweringKept) {
    ProgramFolder folder;
    folder.addNonPlugIns();
    // Beta is added before Alpha, so the order of the names checked below is not simply the order
    // of adding.
    folder.addPlugIn("B", "Beta Module");
    folder.addPlugIn("A", "Alpha Module");
    folder.addPlugIn("Failing", "Failing", {}, "FailCreate=\"1\"");
    folder.addPlugIn("NoName", "No Name", "<Error Member=\"Name\" Description=\"no name\"/>");
    {
        // The inner block ends the finder while the folder lives on, so the log can be read both
        // before and after the release.
        host::CAddIn finder(folder.prog());
        // The class to look for must be set before Connect, which does the searching.
        finder.ServerClassName = host::kServerClassName;
        finder.Connect(false);
        ASSERT_EQ(finder.PlugInCount(), 2);
        EXPECT_EQ(finder.Names(), (std::vector<std::string>{"Alpha Module", "Beta Module"}));
        // Indexes start at 0 and follow the order of Names(), so 1 is Beta Module. For a plug-in
        // found in the folder, Class gives the library's path.
        EXPECT_EQ(finder.Class(1), (folder.prog() / "libB.so").string());
        // With two plug-ins the last index is 1; one past it raises an error instead of giving an
        // empty name.
        EXPECT_THROW(finder.Name(2), qel::AutomationError);
        // A kept candidate stays alive as long as the finder, hence no "destroy" for A yet.
        // Failing never gave an object, so there was nothing to ask or release. NoName gave one
        // that raised on Name and was released at once.
        EXPECT_THAT(folder.callsOf("A"), ElementsAre("create", "Name"));
        EXPECT_THAT(folder.callsOf("Failing"), ElementsAre("create"));
        EXPECT_THAT(folder.callsOf("NoName"), ElementsAre("create", "Name", "destroy"));
    }
    // The finder's end releases every candidate.
    EXPECT_THAT(folder.callsOf("A"), ElementsAre("create", "Name", "destroy"));
    EXPECT_FALSE(std::filesystem::exists(folder.markerFile()))
        << "a library without the class was loaded";
}

TEST(CAddIn, EachCreationOffersThePreviousLibraryForUnloading) {
    // Linux lists the files mapped into the process in /proc/self/maps, so this shows whether a
    // library was really unloaded. The list is read anew on each call because it changes with
    // every load.
    auto mapped = [](const std::string& file) {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find(file) != std::string::npos)
                return true;
        return false;
    };
    ProgramFolder folder;
    folder.addPlugIn("First", "First");
    folder.addPlugIn("Second", "Second");
    host::CAddIn finder(folder.prog());
    finder.ServerClassName = host::kServerClassName;
    auto first = finder.CreateDllObject((folder.prog() / "libFirst.so").string());
    ASSERT_TRUE(first);
    auto kept = finder.CreateDllObject((folder.prog() / "libSecond.so").string());
    EXPECT_TRUE(mapped("libFirst.so")) << "a library whose object lives stays";
    first.reset();
    // This call offers Second, the library of the call before it, and no longer First. First
    // therefore stays mapped although its last object has just gone.
    auto again = finder.CreateDllObject((folder.prog() / "libSecond.so").string());
    EXPECT_TRUE(mapped("libFirst.so")) << "only the library loaded last is offered";
    // Both objects from Second have to go before UnloadDll, since a library with a living object
    // is not unloaded.
    kept.reset();
    again.reset();
    finder.UnloadDll();
    EXPECT_FALSE(mapped("libSecond.so"));
    // A library that exists but lacks the class gives an empty result, not an exception.
    EXPECT_FALSE(finder.CreateDllObject(qel::test::built(QEL_LIB_PLAIN).string()))
        << "no class, no object";
}

TEST(CAddIn, WithTheRegistryTakesRegisteredNamesHoldingTheClassNameInItsCase) {
    ProgramFolder folder;
    folder.addPlugIn("Reg", "Registered Module");
    const std::string clsid = "{0E4F6A1B-2C3D-4E5F-8A9B-7C6D5E4F3A2B}";
    using qel::Hive;
    // Both names lead through the same CLSID to the same library, so a name that is left out
    // cannot have been dropped because of its library.
    for (const char* name : {"KIVVRNConfig.CQELGenericXMLConfig", "Other.cqelgenericxmlconfig"})
        qel::Settings::set(Hive::ClassesRoot, std::string(name) + "\\CLSID", "", clsid);
    qel::Settings::set(Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "",
                       (folder.prog() / "libReg.so").string());

    // The finder gets a different folder from the one holding the plug-in, so its single find can
    // only come from the registry.
    host::CAddIn finder(folder.root() / "empty");
    finder.ServerClassName = host::kServerClassName;
    finder.Connect(true);
    ASSERT_EQ(finder.PlugInCount(), 1);
    // For a registered plug-in Class gives the registered name, not the path of the library.
    EXPECT_EQ(finder.Class(0), "KIVVRNConfig.CQELGenericXMLConfig");
    EXPECT_EQ(finder.Name(0), "Registered Module");
}

TEST(FrmSelectAddIn, EnterChoosesTheSelectedNameAndDoubleClickToo) {
    // Row 0 is selected at first, so Down and Enter choose 1. In the last case Escape neither
    // closes the window nor moves the selection, and two Downs lead to 2.
    const struct {
        std::vector<int> keys;
        int16_t expected;
    } cases[] = {{{Qt::Key_Return}, 0},
                 {{Qt::Key_Down, Qt::Key_Enter}, 1},
                 {{Qt::Key_Escape, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, 2}};
    qel::Parlance lang;
    lang.setAppID(qel::kHostAppID);
    lang.setPath((qel::test::binDir() / "lang").string());
    for (const auto& c : cases) {
        const int16_t chosen = qel::test::driveModal(
            "frmSelectAddIn",
            [&](QWidget* w) {
                auto* list = w->findChild<QListWidget*>("List1");
                EXPECT_EQ(list->count(), 3);
                EXPECT_EQ(list->currentRow(), 0);
                EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "Select Module");
                // Only the first case expects 0, so the picture is taken once, before any key has
                // changed the window.
                if (c.expected == 0)
                    saveShot(w, "frmSelectAddIn.png");
                for (int key : c.keys)
                    keyClick(list, key);
            },
            [&] {
                return host::frmSelectAddIn::SelectModule({"Alpha", "Beta", "Gamma"}, lang);
            });
        EXPECT_EQ(chosen, c.expected);
    }
    const int16_t clicked = qel::test::driveModal(
        "frmSelectAddIn",
        [](QWidget* w) {
            auto* list = w->findChild<QListWidget*>("List1");
            list->setCurrentRow(1);
            // Emitting the signal needs no mouse position. The row is made current first, as a
            // real double click would do.
            emit list->itemDoubleClicked(list->item(1));
        },
        [&] {
            return host::frmSelectAddIn::SelectModule({"Alpha", "Beta"}, lang);
        });
    EXPECT_EQ(clicked, 1);
}

// ---- start-up -------------------------------------------------------------------------------

TEST(HostStart, TheChosenOfTwoPlugInsIsCreatedAfreshAndTheStartCompletes) {
    ProgramFolder folder;
    folder.addNonPlugIns();
    folder.addPlugIn("A", "Alpha Module");
    // The answer to action -48 supplies the "BetaApp" in the settings key below, so the stored
    // options are found only if the chosen plug-in is asked before they are read.
    folder.addPlugIn("B", "Beta Module", "<Answer Action=\"-48\" Text=\"BetaApp\"/>");
    folder.addPlugIn("Failing", "Failing", {}, "FailCreate=\"1\"");
    // Stored options, one of them damaged.
    const std::string key = "Software\\BetaApp\\Options";
    // "maybe" is no truth value, so WarningOnDelete takes its default, true. "False" and "-1" are
    // understood as false and true. On closing, the three are written back in one form, as "1",
    // "0" and "1".
    qel::Settings::set(qel::Hive::CurrentUser, key, "WarningOnDelete", "maybe");
    qel::Settings::set(qel::Hive::CurrentUser, key, "WarningOnUnsaved", "False");
    qel::Settings::set(qel::Hive::CurrentUser, key, "NoWizardInNewMenu", "-1");
    qel::Settings::set(qel::Hive::CurrentUser, key, "Language", "1033");

    frmMain main({"dev"}, folder.prog());
    qel::test::driveModal(
        "frmSelectAddIn",
        [](QWidget* w) {
            auto* list = w->findChild<QListWidget*>("List1");
            std::vector<std::string> shown;
            for (int i = 0; i < list->count(); ++i)
                shown.push_back(list->item(i)->text().toStdString());
            // Failing could not be created and is not offered, so one Down from the first row
            // reaches Beta Module.
            EXPECT_THAT(shown, ElementsAre("Alpha Module", "Beta Module"));
            keyClick(list, Qt::Key_Down);
            keyClick(list, Qt::Key_Return);
        },
        [&] { main.Load(); });
    // ASSERT, because the checks below dereference objects that a completed start has made.
    ASSERT_FALSE(main.StartAborted);
    EXPECT_TRUE(main.isVisible());
    ASSERT_TRUE(main.DeviceConfig);
    EXPECT_EQ(main.DeviceConfig->Name(), "Beta Module");
    // Only the chosen plug-in is made again; every candidate is gone.
    EXPECT_THAT(folder.callsOf("A"), ElementsAre("create", "Name", "destroy"));
    // The first "create" and "Name" come from the search, the second "create" from the choice, and
    // only then is the candidate destroyed. Further calls follow, so just the first four are
    // compared, once the size check has made begin() + 4 valid.
    const auto b = folder.callsOf("B");
    ASSERT_GE(b.size(), 4u) << joined(b);
    EXPECT_THAT(std::vector<std::string>(b.begin(), b.begin() + 4),
                ElementsAre("create", "Name", "create", "destroy"));
    EXPECT_FALSE(std::filesystem::exists(folder.markerFile()));
    // The stored Language reaches the plug-in as the key of action -25.
    EXPECT_NE(std::find(b.begin(), b.end(), "Action -25 key=1033"), b.end()) << joined(b);

    // Texts and pictures from the plug-in.
    ASSERT_NE(main.splash(), nullptr);
    EXPECT_EQ(main.splash()->Label2->text(), "Test Product Caption");
    EXPECT_EQ(main.splash()->lblProduct->text(), "Test Product Caption");
    EXPECT_EQ(main.splash()->lblVersion->text(), "Version 1.2.3");
    EXPECT_FALSE(main.splash()->Image1->pixmap().isNull());
    EXPECT_EQ(main.splash()->Label1->text(), "Generic Configurator");
    EXPECT_EQ(main.splash()->lblCompany->text(),
              "Configuration software for GWY fieldbus gateways");
    saveShot(main.splash(), "HostStart_splash.png");
    EXPECT_EQ(main.MsgTitle, "Test Message Title");
    EXPECT_EQ(main.ProgramTitle, "Beta Module Generic Configurator");
    EXPECT_EQ(main.icons().size(), 3u);
    // QIcon has no comparison operator; equal cache keys show that the window and the application
    // both carry the second of the three icons.
    EXPECT_EQ(main.windowIcon().cacheKey(), main.icons()[1].cacheKey());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), main.icons()[1].cacheKey());
    EXPECT_EQ(main.mnuFileScan->text().toStdString(), "&Scan Beta Module");
    EXPECT_EQ(main.mnuFileApply->text().toStdString(), "&Apply to Beta Module");
    auto* apply = main.tbToolBar->findChild<QAction*>("Apply");
    EXPECT_EQ(apply->toolTip(), "Apply the configuration to Beta Module");
    EXPECT_EQ(main.tbTabulon->Caption(1), "Alphabetic");
    EXPECT_EQ(main.tbTabulon->Caption(2), "Categorized");
    EXPECT_EQ(main.tbTabulon->Mode(), qel::Cathegorized);
    EXPECT_EQ(main.connectionPanel->text(), "  Connection");
    // The "dev" switch makes these buttons visible; a start without it leaves Poll hidden.
    for (const char* service : {"Poll", "StopPoll", "FirmwareDownload", "KIVInfo"})
        EXPECT_TRUE(main.tbToolBar->findChild<QAction*>(service)->isVisible()) << service;
    EXPECT_EQ(main.SplitterX, main.width() / 2);

    // Settings: read under the plug-in's application name, a damaged one replaced.
    EXPECT_TRUE(main.WarningOnDelete);
    EXPECT_FALSE(main.WarningOnUnsaved);
    EXPECT_TRUE(main.NoWizardInNewMenu);
    EXPECT_EQ(main.Lcid, 1033);
    // The options document writes truth values as words and holds the language under IgnoreLocale,
    // whereas the settings store uses "0" and "1" and the name Language.
    const pugi::xml_node root = main.OptionsDoc->document_element();
    EXPECT_STREQ(root.child("WarningOnUnsaved").text().as_string(), "False");
    EXPECT_STREQ(root.child("IgnoreLocale").text().as_string(), "1033");
    // Poll timing: 0 and a non-number take the defaults.
    EXPECT_EQ(main.PollTime, 5000);
    EXPECT_EQ(main.PollIntervalTime, 250);
    EXPECT_EQ(main.PollFirstTryTime, 100);
    // The splash outlives Load(), which is why its labels could be read above; they must not be
    // touched after this.
    main.unloadSplash();
    saveShot(&main, "HostStart_main.png");

    // Closing the window is what writes the settings, so the stored values can be checked only
    // afterwards.
    main.close();
    EXPECT_EQ(userSetting(key, "WarningOnDelete"), "1");
    EXPECT_EQ(userSetting(key, "WarningOnUnsaved"), "0");
    EXPECT_EQ(userSetting(key, "NoWizardInNewMenu"), "1");
    EXPECT_EQ(userSetting(key, "Language"), "1033");
}

TEST(HostStart, WithoutAPlugInTheErrorBoxEndsTheStart) {
    ProgramFolder folder;
    folder.addNonPlugIns();
    folder.addPlugIn("Failing", "Failing", {}, "FailCreate=\"1\"");
    frmMain main({}, folder.prog());
    qel::test::driveModal(
        "frmError",
        [&](QWidget* w) {
            // The expected text is taken from the window's own language object, so the check holds
            // in whatever language the start picked.
            EXPECT_EQ(errorText(w).toStdString(), main.language().GetString(1076));
            // The message title comes from the plug-in, and there is none here. The splash is
            // checked while the box is still open, which shows that it was not made before the
            // error.
            EXPECT_EQ(w->windowTitle(), "");
            EXPECT_EQ(main.splash(), nullptr);
            clickOk(w);
        },
        [&] { main.Load(); });
    EXPECT_TRUE(main.StartAborted);
    EXPECT_FALSE(main.DeviceConfig);
    EXPECT_FALSE(main.isVisible());
    main.close();
    // Settings never read are not written.
    EXPECT_EQ(userSetting("Software\\Configurator\\Options", "Language"), "<none>");
}

TEST(HostStart, APlugInRaisingEverywhereIsSkippedOrEndsTheStartCleanly) {
    // With Name excepted the search gets its answer and keeps the plug-in, so the start fails
    // later with the plug-in's own text. Otherwise Name raises as well, the search drops the
    // plug-in, and the message is the one shown when none is found.
    const struct {
        const char* except;
        bool skipped;
    } cases[] = {{"Name", false}, {"", true}};
    for (const auto& c : cases) {
        ProgramFolder folder;
        folder.addPlugIn("Raising", "Raising Module",
                         std::string("<Error Member=\"*\" Except=\"") + c.except +
                             "\" Number=\"5\" Description=\"broken everywhere\"/>");
        frmMain main({}, folder.prog());
        qel::test::driveModal(
            "frmError",
            [&](QWidget* w) {
                EXPECT_EQ(errorText(w).toStdString(),
                          c.skipped ? main.language().GetString(1076) : "broken everywhere");
                clickOk(w);
            },
            [&] { main.Load(); });
        EXPECT_TRUE(main.StartAborted) << c.except;
        EXPECT_FALSE(main.isVisible());
        main.close();
    }
}

TEST(HostStart, NoOptionsDocumentEndsTheStartWithoutAMessage) {
    ProgramFolder folder;
    folder.addPlugIn("A", "Alpha Module", {}, {}, "");
    frmMain main({}, folder.prog());
    expectNoModal([&] { main.Load(); });
    EXPECT_TRUE(main.StartAborted);
    EXPECT_FALSE(main.isVisible());
    // The splash shows how far the start came: without a plug-in it is still null when the start
    // ends.
    EXPECT_NE(main.splash(), nullptr) << "the splash came before the options document";
    main.close();
}

// A configuration named on the command line that the plug-in cannot open: its error is shown,
// and the start goes on with a new configuration in a shown window instead of ending.
TEST(HostStart, AFileThatCannotBeOpenedGivesANewConfiguration) {
    ProgramFolder folder;
    folder.addPlugIn("A", "Alpha Module",
                     "<Error Member=\"Config\" Device=\"1\" Number=\"-2147221503\" "
                     "Source=\"LoadCfg\" Description=\"the file is damaged\"/>");
    const fs::path file = folder.prog().parent_path() / "plant.cfg";
    // The file has to exist, so that the error cannot be put down to a missing file and must be
    // the plug-in's answer.
    std::ofstream(file) << "plant";
    frmMain main({file.string()}, folder.prog());
    qel::test::driveModal(
        "frmError",
        [&](QWidget* w) {
            EXPECT_EQ(errorText(w).toStdString(), "the file is damaged");
            clickOk(w);
        },
        [&] { main.Load(); });
    ASSERT_FALSE(main.StartAborted);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.ConfigDoc);
    EXPECT_EQ(main.FilePath, "");
    EXPECT_THAT(main.windowTitle().toStdString(), ::testing::EndsWith(" - Untitled"));
    const auto calls = folder.callsOf("A");
    // The second search begins at the failed opening, so a request for a new configuration counts
    // only if it came after it.
    const auto opened = std::find(calls.begin(), calls.end(), "Config get 1 " + file.string());
    ASSERT_NE(opened, calls.end()) << joined(calls);
    EXPECT_NE(std::find(opened, calls.end(), "Config get -1 "), calls.end()) << joined(calls);
    main.unloadSplash();
    main.close();
}

namespace {

// A window manager that maps the splash late: its first expose comes only after a while, and
// only if window events run meanwhile. Notes what the start had done when the splash was first
// painted on the screen.
class LateSplashExpose : public QObject {
public:
    // The filter sits on the application because the splash does not exist yet; it is made during
    // Load(). The folder is kept by reference and must outlive this object.
    LateSplashExpose(int lateMs, const ProgramFolder& folder) : lateMs_(lateMs), folder_(folder) {
        QApplication::instance()->installEventFilter(this);
    }
    ~LateSplashExpose() override { QApplication::instance()->removeEventFilter(this); }

    // Set once, at the first paint on the screen. The two members below mean something only when
    // this is true.
    bool painted = false;
    bool mainShownAtPaint = false;
    std::vector<std::string> callsAtPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* splash = qobject_cast<host::frmSplash*>(watched);
        // Qt sets WA_Mapped once the window is exposed. A paint without it, such as one caused by
        // grab(), draws into a picture and not on the screen.
        if (event->type() == QEvent::Paint && splash != nullptr && !painted &&
            splash->testAttribute(Qt::WA_Mapped)) {
            painted = true;
            callsAtPaint = folder_.callsOf("A");
            for (QWidget* w : QApplication::topLevelWidgets())
                mainShownAtPaint =
                    mainShownAtPaint || (qobject_cast<frmMain*>(w) && w->isVisible());
        }
        auto* window = qobject_cast<QWindow*>(watched);
        // Paint events go to the widget but expose events to its QWindow, hence the second cast.
        // Only the first expose is held: the one sent later passes through this same filter and
        // would otherwise be held again, so the splash would never be drawn.
        if (event->type() == QEvent::Expose && !held_ && window != nullptr && isSplash(window)) {
            held_ = true;
            // The splash may be gone when the timer fires; the QPointer is null then.
            QPointer<QWindow> late(window);
            QTimer::singleShot(lateMs_, [late] {
                if (!late)
                    return;
                QExposeEvent expose(QRegion(QRect(QPoint(), late->size())));
                QApplication::sendEvent(late, &expose);
            });
            // Returning true keeps the event from the window, so the splash stays unmapped until
            // the delayed expose arrives.
            return true;
        }
        return false;
    }

private:
    // A QWindow does not tell which widget it belongs to, so the top-level widgets are searched
    // for a splash with this window handle.
    static bool isSplash(QWindow* window) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<host::frmSplash*>(w) && w->windowHandle() == window)
                return true;
        return false;
    }

    int lateMs_;
    const ProgramFolder& folder_;
    bool held_ = false;
};

// Logged calls carry their arguments after the name, so only the beginning is compared; rfind with
// position 0 matches nowhere else.
bool hasCall(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

} // namespace

TEST(HostStart, TheSplashIsDrawnOnTheScreenBeforeTheStartGoesOn) {
    const struct {
        int lateMs;
        bool beforeNextStep; // else: mapped too late for the wait, drawn during the pause
    } cases[] = {{150, true}, {800, false}};
    for (const auto& c : cases) {
        ProgramFolder folder;
        folder.addPlugIn("A", "Alpha Module");
        frmMain main({}, folder.prog());
        // Made after the window but before Load(), so the filter is in place when the splash first
        // appears.
        LateSplashExpose windowManager(c.lateMs, folder);
        expectNoModal([&] { main.Load(); });
        ASSERT_FALSE(main.StartAborted);
        // If nothing was painted, the recorded calls are empty and the checks below would say
        // nothing.
        ASSERT_TRUE(windowManager.painted) << c.lateMs << " ms: never drawn during the start";
        EXPECT_FALSE(windowManager.mainShownAtPaint) << c.lateMs;
        EXPECT_TRUE(hasCall(windowManager.callsAtPaint, "Picture")) << c.lateMs;
        // At 150 ms the start is still waiting for the splash, so action -45 cannot have been
        // called yet. At 800 ms the wait is over and the action may have run; the splash must only
        // appear before the main window.
        if (c.beforeNextStep) {
            EXPECT_FALSE(hasCall(windowManager.callsAtPaint, "Action -45"))
                << joined(windowManager.callsAtPaint);
        }
        main.close();
    }
}

TEST(HostStart, ACorruptSettingsStoreGivesTheDefaults) {
    ProgramFolder folder;
    folder.addPlugIn("A", "Alpha Module");
    const auto file = qel::Settings::filePath(qel::Hive::CurrentUser);
    std::filesystem::create_directories(file.parent_path());
    static const char kCorrupt[] = "\0\xff[[[Software\n=\x01";
    // The text begins with a zero byte, so writing the array directly would stop at once and leave
    // the file empty. Giving the length keeps every byte, and the minus 1 drops only the
    // terminating zero.
    std::ofstream(file, std::ios::binary) << std::string(kCorrupt, sizeof kCorrupt - 1);
    frmMain main({"/dev/ttyUSB0"}, folder.prog());
    expectNoModal([&] { main.Load(); });
    ASSERT_FALSE(main.StartAborted);
    EXPECT_TRUE(main.WarningOnDelete);
    EXPECT_TRUE(main.WarningOnUnsaved);
    EXPECT_FALSE(main.NoWizardInNewMenu);
    // Without a readable Language the program falls back on the language it identifies itself.
    EXPECT_EQ(main.Lcid, main.language().IdentifyLanguage());
    // A device path is no "dev" switch.
    EXPECT_FALSE(main.tbToolBar->findChild<QAction*>("Poll")->isVisible());
    main.close();
}

// ---- error routine --------------------------------------------------------------------------

TEST(ErrorResume, CancelledIsSilentReportGoesOnOthersEnd) {
    ProgramFolder folder;
    frmMain main({}, folder.prog());
    // Load() is not run here, so the title is set by hand.
    main.MsgTitle = "Message Title";
    // For each error number: whether the box appears, and what ErrorResume returns. Only
    // kErrShowAndGoOn is both shown and answered with true; an ordinary run-time error such as
    // TypeMismatch is treated like kErrAbort.
    const struct {
        int32_t number;
        bool shown;
        bool goesOn;
    } cases[] = {{qel::kErrDialogCancelled, false, false},
                 {qel::kErrShowAndGoOn, true, true},
                 {qel::kErrAbort, true, false},
                 {qel::rterr::TypeMismatch, true, false}};
    for (const auto& c : cases) {
        // Puts the window in the state of an interrupted action. The checks after the call show
        // that both flags and the wait cursor are reset in each case, the silent one included.
        main.Busy = main.InAction = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const qel::AutomationError e(c.number, "Action", "failure " + std::to_string(c.number));
        auto config = std::make_shared<pugi::xml_document>();
        bool answer = false;
        if (c.shown) {
            answer = qel::test::driveModal(
                "frmError",
                [&](QWidget* w) {
                    EXPECT_EQ(w->windowTitle(), "Message Title");
                    EXPECT_EQ(errorText(w).toStdString(), e.description());
                    EXPECT_FALSE(w->findChild<QPushButton*>("Command4")->isEnabled());
                    EXPECT_TRUE(w->findChild<QPushButton*>("Command3")->isEnabled());
                    clickOk(w);
                },
                [&] { return main.ErrorResume(e, nullptr, config); });
        } else {
            expectNoModal([&] { answer = main.ErrorResume(e, nullptr, config); });
        }
        EXPECT_EQ(answer, c.goesOn) << c.number;
        EXPECT_FALSE(main.Busy);
        EXPECT_FALSE(main.InAction);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(SetCaption, TheTemplateNamesProgramAndFile) {
    ProgramFolder folder;
    frmMain main({}, folder.prog());
    // Without Load() the language object has no application and no folder yet, and SetCaption
    // needs both to find its template.
    main.language().setAppID(qel::kHostAppID);
    main.language().setPath((qel::test::binDir() / "lang").string());
    main.ProgramTitle = "Beta Generic Configurator";
    // The % in the name shows that a file name put into the template comes out unchanged.
    main.FilePath = "/plant/a%rpn.cfg";
    main.SetCaption(false);
    EXPECT_EQ(main.windowTitle(), "Beta Generic Configurator - /plant/a%rpn.cfg");
    // True gives "Untitled" although FilePath is still set.
    main.SetCaption(true);
    EXPECT_EQ(main.windowTitle(), "Beta Generic Configurator - Untitled");
}

TEST(SetAppIcon, OnlyAWindowLendsTheApplicationItsIcon) {
    QWidget window;
    // Having a parent makes this widget no window of its own, so it is refused just as a null
    // pointer is.
    QWidget child(&window);
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    window.setWindowIcon(QIcon(red));
    child.setWindowIcon(QIcon(blue));
    // The application icon is shared by the whole process, and a start in an earlier test may have
    // set it. Cleared first, it shows that the two refused calls leave it alone.
    QApplication::setWindowIcon(QIcon());
    EXPECT_FALSE(host::SetAppIcon(&child));
    EXPECT_FALSE(host::SetAppIcon(nullptr));
    EXPECT_TRUE(QApplication::windowIcon().isNull());
    EXPECT_TRUE(host::SetAppIcon(&window));
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), window.windowIcon().cacheKey());
}
