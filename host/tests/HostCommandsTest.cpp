// The poll cycle with hand-fired timers, the file commands, the recent files, printing and the
// closing steps, against a scripted plug-in object.
#include "MainWindowDriving.h"
#include "ScriptedPlugIn.h"

#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"
#include "platform/Settings.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>

#include <gmock/gmock.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace hosttest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using PK = qel::Prompt::Kind;

namespace {

namespace fs = std::filesystem;

// Calls are compared as text because the scripted plug-in records an index as a string such as
// "-18". An index left out of this set is dropped by pollCalls, so a new call in the poll cycle
// has to be added here before a test below can see it.
const std::set<std::string> kPollCalls = {"-18", "-19", "-36", "-39", "-43", "-44"};

// The calls of the poll cycle among all calls (the refresh of a node command asks more).
std::vector<std::string> pollCalls(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (kPollCalls.count(c) != 0)
            out.push_back(c);
    // Order and repeats survive the filter: four -19s in the input are four entries in the result,
    // which is how the test of the busy answers counts its fetches.
    return out;
}

// One poll cycle: the Timer1 tick, then the result timer while it is armed (at most ten fetches).
// Answers the -19s with answers, in order; returns the result timer's intervals seen.
std::vector<int> pollOnce(ScriptedHost& h, std::deque<std::string> answers) {
    // The assignment replaces the queue, so an answer left over from an earlier cycle cannot leak
    // into this one.
    h.plugIn->keys[-19] = std::move(answers);
    h.main.Timer1.fire();
    std::vector<int> intervals;
    // A positive interval is the sign that the result timer is armed. An answer of "Busy" arms it
    // again and another answer sets it to 0, so the loop ends by itself; the limit of ten keeps a
    // test from hanging if the host stays armed.
    for (int i = 0; i < 10 && h.main.PollTimer.interval() > 0; ++i) {
        // The interval has to be read before the timer fires, because handling the tick changes
        // it. Read afterwards, the first entry would be the 500 of the repeat instead of the 100
        // of the first wait.
        intervals.push_back(h.main.PollTimer.interval());
        h.main.PollTimer.fire();
    }
    return intervals;
}

} // namespace

// ---- poll cycle ------------------------------------------------------------------------------

TEST(PollCycle, AnswersDriveTheConnectionAndTheCallsBack) {
    // A case plays its answers one cycle at a time in a fresh host and compares the calls of the
    // last cycle only. With "Success" then "TimeOut" the first cycle brings the host online; the
    // second sees the change, asks -36 and -44, and goes on to -43 only if -44 was answered with
    // "True". -39 appears when a success is applied as a change.
    struct Case {
        const char* name;
        std::vector<std::string> answers; // one cycle each
        // What the plug-in replies to -44, the question asked after a link is lost. The rows that
        // stay offline from the start carry "True" as well, to show that the reply has no effect
        // when -44 is not asked.
        std::string answer44;
        std::vector<std::string> lastCycleCalls;
        bool online;
    } cases[] = {
        {"success goes online", {"Success"}, "", {"-18", "-19", "-39"}, true},
        {"the same answer is applied once", {"Success", "Success"}, "", {"-18", "-19"}, true},
        {"an empty answer is never applied", {"Success", ""}, "", {"-18", "-19"}, true},
        {"a lost link reconnects on True",
         {"Success", "TimeOut"},
         "True",
         {"-18", "-19", "-36", "-44", "-43"},
         true},
        {"a lost link without True stays offline",
         {"Success", "TimeOut"},
         "False",
         {"-18", "-19", "-36", "-44"},
         false},
        {"offline twice asks nothing more", {"TimeOut", "TimeOut"}, "True", {"-18", "-19"}, false},
        {"offline without success before", {"TimeOut"}, "True", {"-18", "-19", "-36"}, false},
        {"lower-case busy is stored, not awaited", {"busy"}, "", {"-18", "-19"}, false},
        {"success in any case", {"link SUCCESS"}, "", {"-18", "-19", "-39"}, true},
    };
    for (const Case& c : cases) {
        ScriptedHost h;
        h.plugIn->answers[-44] = c.answer44;
        std::vector<std::string> last;
        for (const std::string& a : c.answers) {
            // Empties the record first, so that the calls made while the host was built, or by the
            // cycle before, are not counted as part of this cycle.
            h.plugIn->take();
            pollOnce(h, {a});
            last = pollCalls(h.plugIn->take());
        }
        EXPECT_THAT(last, ElementsAreArray(c.lastCycleCalls)) << c.name;
        EXPECT_EQ(h.main.Online, c.online) << c.name;
        // After an answer other than "Busy" the result timer must be at rest; a positive interval
        // here would mean a further -19 for a question already answered.
        EXPECT_EQ(h.main.PollTimer.interval(), 0) << c.name;
        // The label carries the name of its picture in a property, so the test can tell "On" from
        // "Off" without comparing pixels.
        const QLabel* picture = h.main.findChild<QLabel*>("ConnectionPicture");
        EXPECT_EQ(picture->property("picture").toString(), c.online ? "On" : "Off") << c.name;
        // The expected tool tip comes from the host's own language table, 1085 for online and 1086
        // for offline, so the check does not depend on the wording.
        EXPECT_EQ(h.main.connectionPanel->toolTip().toStdString(),
                  h.main.language().GetString(c.online ? 1085 : 1086))
            << c.name;
    }
}

TEST(PollCycle, BusyAnswersAreFetchedAgainAtTheShorterInterval) {
    ScriptedHost h;
    const std::vector<int> intervals = pollOnce(h, {"Busy", "Busy", "Busy", "Success"});
    // 100 ms after -18, then three times 500 ms: the answer is applied at 1600 ms.
    EXPECT_THAT(intervals, ElementsAre(100, 500, 500, 500));
    EXPECT_TRUE(h.main.Online);
    EXPECT_EQ(h.main.LastPollReply, "Success");
    // One -18 and four -19s: a busy answer repeats the fetch but does not start a new cycle. The
    // single -39 shows that the three busy answers were not applied and the final "Success" was.
    EXPECT_THAT(pollCalls(h.plugIn->take()), ElementsAre("-18", "-19", "-19", "-19", "-19", "-39"));
}

TEST(PollCycle, RebuildRefreshesAndForgetsTheLastAnswer) {
    ScriptedHost h;
    pollOnce(h, {"Success Rebuild"});
    EXPECT_EQ(h.main.LastPollReply, "Success Rebuild");
    // Drops the calls of the first cycle, so that the next check sees the second cycle alone.
    h.plugIn->take();
    // Equal to the last one: the refresh empties it, the answer itself is not applied ...
    pollOnce(h, {"Success Rebuild"});
    EXPECT_EQ(h.main.LastPollReply, "");
    EXPECT_THAT(pollCalls(h.plugIn->take()), ElementsAre("-18", "-19"));
    // ... so the next equal one is a change.
    pollOnce(h, {"Success Rebuild"});
    // -39 is the evidence that the answer was applied. The text is the same as in the two cycles
    // before; it counts as a change because the second cycle left LastPollReply empty.
    EXPECT_THAT(pollCalls(h.plugIn->take()), ElementsAre("-18", "-19", "-39"));
}

TEST(PollCycle, AFailingFetchEndsQuietly) {
    ScriptedHost h;
    // The hook runs inside a plug-in call and receives its index, so throwing from it makes that
    // one call fail. -18 still succeeds, which is what arms the result timer and gets the cycle as
    // far as the fetch.
    h.plugIn->during = [](int32_t index) {
        if (index == -19)
            throw qel::AutomationError(qel::kErrAbort, "Action", "line gone");
    };
    // A script without entries states that no prompt is due while it is in scope: a failed poll
    // must not put a box in front of the user, since the next tick would bring it again.
    qel::ExpectPrompts none;
    pollOnce(h, {"Success"});
    EXPECT_FALSE(h.main.Online);
    EXPECT_EQ(h.main.PollTimer.interval(), 0);
    // The queued "Success" must not be stored. If it were, the same answer in a later cycle would
    // look unchanged and would not bring the host online.
    EXPECT_EQ(h.main.LastPollReply, "");
}

TEST(PollCycle, TimersOnlyRunWithAPositiveIntervalAndStopPollToggles) {
    ScriptedHost h;
    host::frmMain& m = h.main;
    // Starting sets both timers: 5000 ms until the next regular tick and 100 ms until the result
    // of the -18 sent right away is fetched.
    m.StartPolling();
    EXPECT_EQ(m.Timer1.interval(), 5000);
    EXPECT_TRUE(m.Timer1.running());
    EXPECT_EQ(m.PollTimer.interval(), 100);
    QAction* stop = m.findChild<QAction*>("StopPoll");
    // Clears the -18 of StartPolling; without this the check below, that stopping asks the plug-in
    // nothing, would fail on an old entry.
    h.plugIn->take();
    stop->trigger();
    EXPECT_FALSE(m.Timer1.running());
    EXPECT_FALSE(m.PollTimer.running());
    // The button names what the next click does, not the present state: stopped polling shows
    // "StartPoll" with the "Start" picture, and running polling shows the opposite pair.
    EXPECT_EQ(stop->toolTip(), "StartPoll");
    EXPECT_EQ(stop->property("picture").toString(), "Start");
    EXPECT_TRUE(m.PollStopped);
    EXPECT_TRUE(h.plugIn->take().empty());
    stop->trigger();
    EXPECT_TRUE(m.Timer1.running());
    EXPECT_EQ(stop->toolTip(), "StopPoll");
    EXPECT_EQ(stop->property("picture").toString(), "Stop");
    EXPECT_FALSE(m.PollStopped);
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-18")) << "restarting polls at once";
}

TEST(PollCycle, ARealTimerAtZeroNeverFiresAndAPositiveOneDoes) {
    // This test uses the real event loop instead of fire(). The timer gets a handler but no
    // interval, so it stands at 0 while events are processed for 60 ms.
    host::HostTimer t;
    int ticks = 0;
    t.onTimer = [&] { ++ticks; };
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60)
        QApplication::processEvents();
    EXPECT_EQ(ticks, 0) << "an interval of 0 means stopped";
    t.setInterval(10);
    // A loaded machine may not run the test for a while: wait long, stop at the second tick.
    clock.restart();
    // Waiting for a second tick shows that the timer repeats; a single-shot timer would stop at
    // one and run into the 5000 ms limit.
    while (clock.elapsed() < 5000 && ticks < 2)
        QApplication::processEvents();
    EXPECT_GE(ticks, 2);
    // The timer is switched off here without setting its interval to 0. The count is kept after
    // that, and 60 ms, six times the interval, must pass without a further tick.
    t.setEnabled(false);
    const int seen = ticks;
    clock.restart();
    while (clock.elapsed() < 60)
        QApplication::processEvents();
    EXPECT_EQ(ticks, seen);
}

TEST(PollCycle, NoPollReachesThePlugInDuringAnAction) {
    ScriptedHost h;
    h.main.StartPolling();
    h.plugIn->take();
    // A poll tick and a result tick arrive while the plug-in lets window events run.
    h.plugIn->during = [&](int32_t index) {
        // The ticks are fired only from within the -26 of the Properties command. Without this
        // test a poll call that did get through would enter the hook again and fire the timers
        // from inside itself.
        if (index == -26) {
            h.main.Timer1.fire();
            h.main.PollTimer.fire();
        }
    };
    h.main.mnuFileProperties_Click();
    // A poll that slipped through would show up as "-18" or "-19" beside the command's own call.
    // The record is therefore compared whole and not through pollCalls, which would have dropped
    // the -26.
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-26"));
    // The mark that holds the polls back has to be gone when the command returns, or polling would
    // stay blocked from then on.
    EXPECT_FALSE(h.main.InAction);
}

// ---- file commands ---------------------------------------------------------------------------

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The document is named after the file asked for, so a test can tell from the Name
        // attribute which file was loaded. The device is passed by reference: a test that replaces
        // this function can change it to report a cancel, while here it stays as the host set it.
        h.plugIn->get = [](int16_t&, const std::string& path) {
            return parseXml("<Configuration Name=\"" + fs::path(path).filename().string() + "\"/>");
        };
        // The scripted plug-in does the writing itself, as the host hands over a path and a
        // document. The XML is built in memory first and then written in one go, so a path that
        // cannot be written fails in saveFile with the system's own error text.
        h.plugIn->set = [](int16_t, const std::string& path, const qel::XmlDocument& doc) {
            std::ostringstream out;
            doc->save(out);
            qel::saveFile(path, out.str());
        };
    }
    fs::path file(const std::string& name, const std::string& content = "<Configuration/>") {
        const fs::path p = dir / name;
        writeFile(p, content);
        return p;
    }
    std::string caption() const { return h.main.windowTitle().toStdString(); }

    // Members are destroyed in reverse order, so with dir declared before h the host window is
    // gone before its folder is. Swapping the two lines would let the window outlive the files it
    // works on.
    qel::test::TempDir dir;
    ScriptedHost h;
};

TEST_F(FileCommands, OpenLoadsTheChosenFileAndCancelsAreSilent) {
    const fs::path a = file("plant.cfg");
    {
        qel::ExpectPrompts p;
        p.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, a.string(), true});
        h.main.mnuFileOpen_Click();
    }
    EXPECT_EQ(h.main.FilePath, a.string());
    // The order matters: -2 announces the command, Get with device 1 reads the path, and 0 follows
    // once the new document is in place.
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-2", "Get 1 " + a.string(), "0"));
    EXPECT_STREQ(h.main.ConfigDoc->document_element().attribute("Name").value(), "plant.cfg");
    EXPECT_NE(caption().find(a.string()), std::string::npos);
    EXPECT_EQ(h.main.recentFiles(), std::vector<std::string>{a.string()});
    {
        qel::ExpectPrompts p;
        p.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, std::nullopt, false});
        h.main.mnuFileOpen_Click();
    }
    // -2 is sent before the dialog appears, so it is recorded even for a cancel; nothing may
    // follow it, and the file opened earlier stays the current one.
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-2"));
    EXPECT_EQ(h.main.FilePath, a.string());
}

TEST_F(FileCommands, AFileThePlugInCannotReadReplacesNothing) {
    const fs::path good = file("good.cfg");
    const fs::path bad = file("bad.cfg", "\x01garbage");
    h.main.FilePath = good.string();
    h.main.SetCaption(false);
    h.main.AddRecentFile(good.string());
    const std::string before = caption();
    // These are shared pointers, so the comparisons below are by identity. They fail even if the
    // host puts an equal copy in place, which shows that the old documents were not touched at
    // all.
    const qel::XmlDocument config = h.main.ConfigDoc;
    const qel::XmlDocument options = h.main.OptionsDoc;
    // In both cases the plug-in returns a null document; the device it hands back decides what the
    // user sees. DevDisk means that the read failed and brings message 1078, while DevCancel means
    // that the user gave up and stays silent.
    struct Case {
        const char* name;
        int16_t device;
        bool message;
    } cases[] = {{"not delivered", qel::DevDisk, true}, {"cancelled", qel::DevCancel, false}};
    for (const Case& c : cases) {
        h.plugIn->get = [&](int16_t& device, const std::string&) {
            device = c.device;
            return qel::XmlDocument();
        };
        qel::ExpectPrompts p;
        p.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, bad.string(), true});
        if (c.message)
            p.expectMessageStyled(h.main.language().GetString(1078), qel::mb::Critical,
                                  qel::mb::OK);
        h.main.mnuFileOpen_Click();
        EXPECT_EQ(h.main.FilePath, good.string()) << c.name;
        EXPECT_EQ(caption(), before) << c.name;
        EXPECT_EQ(h.main.ConfigDoc, config) << c.name;
        EXPECT_EQ(h.main.OptionsDoc, options) << c.name;
        EXPECT_EQ(h.main.recentFiles(), std::vector<std::string>{good.string()}) << c.name;
        EXPECT_FALSE(h.main.Busy);
    }
}

TEST_F(FileCommands, OpenOfAMissingFileSaysSo) {
    qel::ExpectPrompts p;
    p.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, (dir / "gone.cfg").string(), true});
    p.expectMessageStyled(h.main.language().GetString(1091), qel::mb::Information, qel::mb::OK);
    h.main.mnuFileOpen_Click();
    // No "Get" follows the -2: the host looks for the file itself and reports 1091 before the
    // plug-in is asked to read it.
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-2"));
}

// A configuration of more nodes than the tree can number fails in the middle of its rebuild;
// the error box ends the command and the tree draws again.
TEST_F(FileCommands, ATreeThatCannotBeBuiltLeavesTheTreeDrawing) {
    const fs::path big = file("big.cfg");
    h.plugIn->get = [](int16_t&, const std::string&) {
        auto doc = std::make_shared<pugi::xml_document>();
        pugi::xml_node root = doc->append_child("Configuration");
        // The loop includes INT16_MAX, so it adds 32768 nodes. That is one more than a signed
        // 16-bit number can count from 1, even before the root is taken into account.
        for (int i = 0; i <= INT16_MAX; ++i)
            root.append_child("Node").append_attribute("Name") = "N";
        return doc;
    };
    const std::string shown = expectErrorBox([&] {
        // The prompts are scripted inside the driven function, so their scope ends with the
        // command, and the error box is left to expectErrorBox, which returns its text.
        qel::ExpectPrompts p;
        p.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, big.string(), true});
        h.main.mnuFileOpen_Click();
    });
    EXPECT_THAT(shown, ::testing::HasSubstr("Overflow"));
    // Painting is off while the tree is rebuilt. If the failure left it off, Qt would not repaint
    // the widget and the tree would look frozen although the host still worked.
    EXPECT_TRUE(h.main.picTreeView->updatesEnabled());
    EXPECT_FALSE(h.main.Busy);
}

TEST_F(FileCommands, SaveAsAsksAgainOnNoAndSavesOnYes) {
    const fs::path existing = file("old.cfg", "old content");
    const fs::path other = file("other.cfg", "other content");
    qel::ExpectPrompts p;
    const std::string question = h.main.language().GetString(1063);
    // The chain is one command: a "No" to the overwrite question leads back to the file dialog
    // instead of ending the command, and "Yes" to the second file goes on to the save.
    p.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, existing.string(), true})
        .expectMessageStyled(question, qel::mb::YesNoCancel | qel::mb::Question, qel::mb::No)
        .expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, other.string(), true})
        .expectMessageStyled(question, qel::mb::YesNoCancel | qel::mb::Question, qel::mb::Yes);
    h.main.mnuFileSaveAs_Click();
    EXPECT_EQ(readFile(existing), "old content");
    // The test loads no configuration, so the "Start" found in the file comes from the document
    // that the scripted host begins with.
    EXPECT_NE(readFile(other).find("Start"), std::string::npos);
    EXPECT_EQ(h.main.FilePath, other.string());
    // One "Set" with the second path only: the file refused with "No" is not handed to the
    // plug-in. -4 comes after the write.
    EXPECT_THAT(h.plugIn->take(), ElementsAre("Set 1 " + other.string(), "-4"));
    EXPECT_EQ(h.main.recentFiles(), std::vector<std::string>{other.string()});
}

TEST_F(FileCommands, SaveAsCancelledAnywhereChangesNothing) {
    const fs::path existing = file("old.cfg", "old content");
    {
        qel::ExpectPrompts p;
        p.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, existing.string(), true})
            .expectMessage(h.main.language().GetString(1063), qel::mb::Cancel);
        h.main.mnuFileSaveAs_Click();
    }
    {
        qel::ExpectPrompts p;
        p.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, std::nullopt, false});
        h.main.mnuFileSaveAs_Click();
    }
    // Both cancels, at the overwrite question and in the dialog, come before the first call, so
    // unlike Open this command leaves no trace in the plug-in's record.
    EXPECT_TRUE(h.plugIn->take().empty());
    EXPECT_EQ(h.main.FilePath, "");
    EXPECT_EQ(readFile(existing), "old content");
}

TEST_F(FileCommands, AFailedSaveKeepsTheOldFileAndEverythingShown) {
    const fs::path target = file("plant.cfg", "the old bytes\n");
    h.main.FilePath = target.string();
    h.main.AddRecentFile(target.string());
    h.main.SetCaption(false);
    const std::string before = caption();
    // Throws before a byte is written, so neither file can change through the plug-in. What
    // remains to be checked is what the host does with its own state: path, caption and recent
    // files must not move to a name that was not saved.
    h.plugIn->set = [](int16_t, const std::string&, const qel::XmlDocument&) {
        throw qel::AutomationError(qel::kErrShowAndGoOn, "Config", "Disk full");
    };
    // Save, and Save As onto another name: the error box, and nothing taken over even though
    // the error lets the command go on.
    EXPECT_EQ(expectErrorBox([&] { h.main.mnuFileSave_Click(); }), "Disk full");
    const fs::path other = dir / "new.cfg";
    {
        qel::ExpectPrompts p;
        p.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, other.string(), true});
        EXPECT_EQ(expectErrorBox([&] { h.main.mnuFileSaveAs_Click(); }), "Disk full");
    }
    EXPECT_EQ(readFile(target), "the old bytes\n");
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(h.main.FilePath, target.string());
    EXPECT_EQ(caption(), before);
    EXPECT_EQ(h.main.recentFiles(), std::vector<std::string>{target.string()});
    EXPECT_FALSE(h.main.Busy);
}

// A Save As into a folder where the file cannot be written, or an Open of a file the plug-in
// cannot read: the next dialog opens in the folder of the last file written or read, the name
// typed last proposed there; a file written or read elsewhere moves it there.
TEST_F(FileCommands, TheDialogsOpenWhereTheLastSaveOrOpenSucceeded) {
    // The folder is kept outside the window and outlives it, so it is set back at the start and
    // again at the end; otherwise the outcome would depend on which tests ran before.
    qel::setFileDialogFolder("");
    fs::create_directories(dir / "plant");
    fs::create_directories(dir / "broken");
    fs::create_directories(dir / "site");
    const fs::path plant = dir / "plant" / "line.cfg";
    const fs::path broken = file("broken/bad.cfg", "\x01garbage");
    const fs::path site = file("site/site.cfg");
    // On Linux /proc does not let a program create a file of its own, not even as root, and the
    // attempt ends in "No such file or directory". A folder without write permission would not
    // stop a test run as root.
    const std::string unwritable = "/proc/test.cfg";
    // start is the place where the dialog is expected to open, chosen is what the user picks
    // there. The script lives for one command, so a dialog too many or too few shows up in the
    // call that caused it.
    auto saveAs = [&](const std::string& start, const std::string& chosen) {
        qel::ExpectPrompts p;
        p.expectAt(PK::SaveFile, "", start, qel::PromptAnswer{qel::mb::OK, chosen, true});
        h.main.mnuFileSaveAs_Click();
    };
    auto open = [&](const std::string& start, const fs::path& chosen, bool read) {
        qel::ExpectPrompts p;
        p.expectAt(PK::OpenFile, "", start, qel::PromptAnswer{qel::mb::OK, chosen.string(), true});
        if (!read)
            p.expectMessage(h.main.language().GetString(1078));
        h.main.mnuFileOpen_Click();
    };
    {
        qel::ExpectPrompts p;
        p.expect(PK::SaveFile, "", qel::PromptAnswer{qel::mb::OK, plant.string(), true});
        h.main.mnuFileSaveAs_Click();
    }
    // The steps below take this path as the last file written, so the test ends here if the first
    // save did not work.
    ASSERT_EQ(h.main.FilePath, plant.string());
    EXPECT_THAT(expectErrorBox([&] { saveAs(plant.string(), unwritable); }),
                ::testing::HasSubstr("No such file or directory"));
    EXPECT_EQ(h.main.FilePath, plant.string());
    // The failed save went to /proc/test.cfg. The dialog takes only the typed name from it and
    // keeps the folder of the last success, so it proposes plant/test.cfg and not a path in /proc.
    saveAs((dir / "plant" / "test.cfg").string(), (dir / "plant" / "again.cfg").string());
    EXPECT_EQ(h.main.FilePath, (dir / "plant" / "again.cfg").string());

    h.plugIn->get = [](int16_t&, const std::string& path) {
        return path.find("bad.cfg") != std::string::npos ? qel::XmlDocument()
                                                         : parseXml("<Configuration/>");
    };
    open((dir / "plant").string(), broken, false);
    // The failed read from broken/ did not move the folder, so this dialog still opens in plant/.
    // After it succeeds, the next one opens in site/.
    open((dir / "plant").string(), site, true);
    EXPECT_EQ(h.main.FilePath, site.string());
    open((dir / "site").string(), site, true);
    qel::setFileDialogFolder("");
}

// Save As a/x.cfg, Open b/y.cfg, Save As: the dialog offers y.cfg in b/, the file read last. A
// name typed into a Save As that failed is offered again, in the folder of the last file read or
// written, only until another file is read or written.
TEST_F(FileCommands, SaveAsOffersTheFileReadOrWrittenLast) {
    qel::setFileDialogFolder("");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const fs::path x = dir / "a" / "x.cfg";
    const fs::path y = file("b/y.cfg");
    const qel::PromptAnswer cancelled{qel::mb::OK, std::nullopt, true};
    auto saveAs = [&](const fs::path& start, const qel::PromptAnswer& answer) {
        qel::ExpectPrompts p;
        p.expectAt(PK::SaveFile, "", start.string(), answer);
        h.main.mnuFileSaveAs_Click();
    };
    auto open = [&](const fs::path& start, const fs::path& chosen) {
        qel::ExpectPrompts p;
        p.expectAt(PK::OpenFile, "", start.string(),
                   qel::PromptAnswer{qel::mb::OK, chosen.string(), true});
        h.main.mnuFileOpen_Click();
        EXPECT_EQ(h.main.FilePath, chosen.string());
    };
    // With no file read or written yet, the first proposal is the home folder with text 1058, the
    // name of an untitled configuration, and ".cfg" added.
    const fs::path home = QDir::homePath().toStdString();
    saveAs(home / (h.main.language().GetString(1058) + ".cfg"), {qel::mb::OK, x.string(), true});
    ASSERT_EQ(h.main.FilePath, x.string());
    open(dir / "a", y);
    saveAs(y, cancelled);

    EXPECT_THAT(expectErrorBox([&] {
                    saveAs(y, {qel::mb::OK, "/proc/z.cfg", true});
                }),
                ::testing::HasSubstr("No such file or directory"));
    // The failed save to /proc/z.cfg leaves "z.cfg" as the proposal, placed in b/ because y.cfg
    // was read last. It is asked twice because a cancel must not use the proposal up.
    saveAs(dir / "b" / "z.cfg", cancelled);
    saveAs(dir / "b" / "z.cfg", cancelled);
    // Opening x.cfg drops the typed name: the Save As after it offers a/x.cfg and not a/z.cfg.
    open(dir / "b", x);
    saveAs(x, cancelled);
    qel::setFileDialogFolder("");
}

TEST_F(FileCommands, ReplyWordsSaveFirstOrStop) {
    const fs::path target = file("plant.cfg");
    h.main.FilePath = target.string();
    // announce is the call that opens the command, and its reply decides how it goes on. "Cancel"
    // stops at once; "SaveCancel" saves first, with -3 and the Set, and then stops, so no Get
    // follows. The lower-case "cancel" shows that case does not matter.
    struct Case {
        int32_t announce;
        std::function<void()> run;
        std::string reply;
        std::vector<std::string> calls;
    } cases[] = {
        {-1, [&] { h.main.mnuFileNew_Click(); }, "Cancel", {"-1"}},
        {-1,
         [&] { h.main.mnuFileNew_Click(); },
         "SaveCancel",
         {"-1", "-3", "Set 1 " + target.string()}},
        {-5, [&] { h.main.mnuFileScan_Click(); }, "cancel", {"-5"}},
    };
    for (Case& c : cases) {
        h.plugIn->keys[c.announce] = {c.reply};
        c.run();
        EXPECT_EQ(h.plugIn->take(), c.calls) << c.reply;
        EXPECT_EQ(h.main.FilePath, target.string());
    }
}

TEST_F(FileCommands, NewAsksForTheWizardUnlessSwitchedOff) {
    h.plugIn->get = [](int16_t&, const std::string&) {
        return parseXml("<Configuration Name=\"New\"/>");
    };
    h.main.FilePath = "/somewhere/old.cfg";
    h.plugIn->keys[-1] = {"wizard-token"};
    // The reply to -33 is remembered in NoWizardInNewMenu, so the second New below makes the same
    // calls without the -33.
    h.plugIn->keys[-33] = {"NoWizardInNewMenu"};
    h.main.mnuFileNew_Click();
    // "Get -1 " ends in a space because the path after the device is empty: a new configuration
    // has no file yet. The reply to -1 holds neither a save nor a cancel word, so the command goes
    // on.
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-1", "Get -1 ", "0", "-33"));
    EXPECT_EQ(h.main.FilePath, "");
    EXPECT_TRUE(h.main.NoWizardInNewMenu);
    EXPECT_EQ(caption().find(h.main.language().GetString(1058)) != std::string::npos, true);
    h.main.mnuFileNew_Click();
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-1", "Get -1 ", "0"));
}

TEST_F(FileCommands, ScanWithoutAConfigurationKeepsFileAndCaption) {
    const fs::path target = file("plant.cfg");
    h.main.FilePath = target.string();
    h.main.SetCaption(false);
    const std::string before = caption();
    bool disabledDuring = false, pollStoppedDuring = false;
    // The state is noted from inside the Get, since the window is enabled and polling runs again
    // by the time the command returns.
    h.plugIn->get = [&](int16_t& device, const std::string&) {
        disabledDuring = !h.main.isEnabled();
        pollStoppedDuring = !h.main.Timer1.running() && !h.main.PollTimer.running();
        device = qel::DevCancel;
        return qel::XmlDocument();
    };
    h.main.mnuFileScan_Click();
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(pollStoppedDuring);
    EXPECT_EQ(h.main.FilePath, target.string());
    EXPECT_EQ(caption(), before);
    EXPECT_TRUE(h.main.isEnabled());
    EXPECT_EQ(h.main.Timer1.interval(), 5000) << "polling restarts";
    // The closing -18 belongs to the restarted polling, which sends its first question at once.
    // There is no "0", as no new document was taken over.
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-5", "Get 0 ", "-18"));
}

TEST_F(FileCommands, ApplyStopsPollingAndRestartsItAlsoAfterAFailure) {
    h.main.FilePath = "/x/plant.cfg";
    bool disabledDuring = false, pollStoppedDuring = false;
    h.plugIn->set = [&](int16_t, const std::string&, const qel::XmlDocument&) {
        disabledDuring = !h.main.isEnabled();
        pollStoppedDuring = !h.main.Timer1.running() && !h.main.PollTimer.running();
        // The poll ticks of the transfer reach nothing.
        h.main.Timer1.fire();
        // The failure comes in the middle of the transfer, when the window is disabled and the
        // timers are stopped. All of that has to be undone on the way out, or the user would be
        // left with a window that takes no input.
        throw qel::AutomationError(qel::kErrAbort, "Action", "download refused");
    };
    h.main.StartPolling();
    h.plugIn->take();
    EXPECT_EQ(expectErrorBox([&] { h.main.mnuFileApply_Click(); }), "download refused");
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(pollStoppedDuring);
    EXPECT_TRUE(h.main.isEnabled());
    EXPECT_FALSE(h.main.Busy);
    EXPECT_TRUE(h.main.Timer1.running());
    EXPECT_EQ(h.main.FilePath, "/x/plant.cfg");
}

// ---- recent files ----------------------------------------------------------------------------

namespace {

const char* kRecentKey = "Software\\Configurator\\MRUFiles";

void forgetRecentFiles() {
    // Five entries are emptied although the list holds four, because a test below also writes an
    // entry "4".
    for (int i = 0; i <= 4; ++i)
        qel::Settings::set(qel::Hive::CurrentUser, kRecentKey, std::to_string(i), "");
}

} // namespace

TEST(RecentFiles, FourAtMostNewestFirstAndCaseBlind) {
    ScriptedHost h;
    for (const char* p : {"/a.cfg", "/b.cfg", "/c.cfg", "/d.cfg", "/e.cfg"})
        h.main.AddRecentFile(p);
    EXPECT_THAT(h.main.recentFiles(), ElementsAre("/e.cfg", "/d.cfg", "/c.cfg", "/b.cfg"));
    // A path that differs only in case counts as the same file: the old entry goes, the new
    // spelling moves to the front, and the list stays at four.
    h.main.AddRecentFile("/C.CFG");
    EXPECT_THAT(h.main.recentFiles(), ElementsAre("/C.CFG", "/e.cfg", "/d.cfg", "/b.cfg"));
    // RecentLast is the index of the last entry, counted from 0, so a full list of four gives 3.
    EXPECT_EQ(h.main.RecentLast, 3);
}

TEST(RecentFiles, ARestartKeepsTheOrderAndDamagedEntriesAreLeftOut) {
    const std::string key = kRecentKey;
    forgetRecentFiles();
    {
        ScriptedHost h;
        for (const char* p : {"/one.cfg", "/two & three.cfg", "/four.cfg"})
            h.main.AddRecentFile(p);
        h.main.SaveRecentFiles();
    }
    {
        ScriptedHost h;
        h.main.LoadRecentFiles();
        EXPECT_THAT(h.main.recentFiles(), ElementsAre("/four.cfg", "/two & three.cfg", "/one.cfg"));
        // On screen the "&" is doubled so that it shows; the path itself stays as it is.
        EXPECT_EQ(h.main.mnuFileMRU[1]->text(), "/two && three.cfg");
    }
    // Entries 0 to 4 are damaged in different ways: 0 is empty, 1 holds a line break, 3 repeats 2
    // in another case, and 4 lies beyond the four that the list can hold. Only "/TOP.cfg" is left.
    qel::Settings::set(qel::Hive::CurrentUser, key, "0", "");
    qel::Settings::set(qel::Hive::CurrentUser, key, "1", "/bad\nline.cfg");
    qel::Settings::set(qel::Hive::CurrentUser, key, "2", "/TOP.cfg");
    qel::Settings::set(qel::Hive::CurrentUser, key, "3", "/top.cfg");
    qel::Settings::set(qel::Hive::CurrentUser, key, "4", "/fifth.cfg");
    ScriptedHost h;
    h.main.LoadRecentFiles();
    EXPECT_THAT(h.main.recentFiles(), ElementsAre("/TOP.cfg"));
}

TEST(RecentFiles, AnItemOpensItsPathUnchangedAndAMissingOneLeavesTheList) {
    qel::test::TempDir dir;
    const fs::path amp = dir / "R&D plant.cfg";
    writeFile(amp, "<Configuration/>");
    ScriptedHost h;
    h.plugIn->get = [](int16_t&, const std::string&) { return parseXml("<Configuration/>"); };
    h.main.AddRecentFile(amp.string());
    h.main.AddRecentFile((dir / "missing.cfg").string());
    // The file added last stands at index 0, so index 1 is the "R&D" file. Opening it moves it to
    // the front and pushes the other down to index 1, which is why the same item is triggered
    // again below for the file that does not exist.
    h.main.mnuFileMRU[1]->trigger();
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-2", "Get 1 " + amp.string(), "0"));
    EXPECT_EQ(h.main.FilePath, amp.string());
    EXPECT_THAT(h.main.recentFiles(), ElementsAre(amp.string(), (dir / "missing.cfg").string()));
    qel::ExpectPrompts prompts;
    prompts.expectMessage((dir / "missing.cfg").string());
    h.main.mnuFileMRU[1]->trigger();
    // Not even the -2 is sent: the path is checked before the command is announced to the plug-in.
    EXPECT_TRUE(h.plugIn->take().empty());
    EXPECT_THAT(h.main.recentFiles(), ElementsAre(amp.string()));
    EXPECT_EQ(h.main.FilePath, amp.string());
}

// ---- printing --------------------------------------------------------------------------------

namespace {

std::string pdfText(const fs::path& pdf) {
    QProcess p;
    // pdftotext and pdffonts must be on the path. If one cannot be started the output is empty and
    // the text checks fail, with no error of their own. "-" sends the text to standard output, and
    // -layout keeps the columns.
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    p.waitForFinished(20000);
    return p.readAllStandardOutput().toStdString();
}

std::string pdfFonts(const fs::path& pdf) {
    QProcess p;
    p.start("pdffonts", {QString::fromStdString(pdf.string())});
    p.waitForFinished(20000);
    return p.readAllStandardOutput().toStdString();
}

int pdfPages(const std::string& text) {
    // pdftotext ends a page with a form feed, so counting them gives the number of pages.
    return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
}

} // namespace

TEST(Print, TheListingGoesToThePrinterOfTheDialogInAMonospacedFont) {
    qel::test::TempDir dir;
    ScriptedHost h("<Options><HideDialog>FileOpen</HideDialog></Options>");
    // The text mixes a double space, an umlaut, a check mark and a Greek letter, so that a font or
    // an encoding that loses one of them is noticed in the PDF.
    std::string listing = "Gateway  Überwachung ✓ Ω\n";
    for (int i = 1; i <= 150; ++i)
        listing += "Line " + std::to_string(i) + "\tNode\n";
    h.plugIn->keys[-24] = {listing};
    const fs::path pdf = dir / "listing.pdf";
    {
        qel::ExpectPrompts p;
        p.expect(PK::Print, h.main.language().GetString(1025),
                 qel::PromptAnswer{qel::mb::OK, pdf.string(), true});
        h.main.mnuFilePrint_Click();
    }
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Überwachung ✓ Ω"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("Line 150"), std::string::npos);
    EXPECT_GE(pdfPages(text), 2) << "150 lines take more than one page";
    EXPECT_NE(pdfFonts(pdf).find("Mono"), std::string::npos) << pdfFonts(pdf);
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-24"));
}

TEST(Print, WithoutTheDialogTheEarlierPrinterIsUsedAgain) {
    qel::test::TempDir dir;
    ScriptedHost h("<Options><HideDialog>FilePrint</HideDialog></Options>");
    const fs::path pdf = dir / "first.pdf";
    h.plugIn->keys[-24] = {"first listing"};
    // The first print shows the dialog; then the option hides it.
    h.main.OptionsDoc = parseXml("<Options/>");
    {
        qel::ExpectPrompts p;
        p.expect(PK::Print, "", qel::PromptAnswer{qel::mb::OK, pdf.string(), true});
        h.main.mnuFilePrint_Click();
    }
    EXPECT_NE(pdfText(pdf).find("first listing"), std::string::npos);
    h.main.OptionsDoc = parseXml("<Options><HideDialog>FilePrint</HideDialog></Options>");
    h.plugIn->keys[-24] = {"second listing"};
    {
        qel::ExpectPrompts none;
        h.main.mnuFilePrint_Click();
    }
    // The second listing is found in the same PDF, which shows that the printer and the output
    // file of the first print were kept and used without a dialog.
    EXPECT_NE(pdfText(pdf).find("second listing"), std::string::npos);
}

TEST(Print, APrinterThatCannotBeOpenedIsAnErrorAndACancelIsSilent) {
    qel::test::TempDir dir;
    ScriptedHost h;
    h.plugIn->keys[-24] = {"listing"};
    {
        qel::ExpectPrompts p;
        // The folders in this path do not exist, so the PDF cannot be created; that stands for a
        // printer that cannot be opened.
        p.expect(PK::Print, "",
                 qel::PromptAnswer{qel::mb::OK, (dir / "no" / "such" / "x.pdf").string(), true});
        EXPECT_EQ(expectErrorBox([&] { h.main.mnuFilePrint_Click(); }), "Printer error");
    }
    h.plugIn->take();
    {
        qel::ExpectPrompts p;
        p.expect(PK::Print, "", qel::PromptAnswer{qel::mb::OK, std::nullopt, false});
        h.main.mnuFilePrint_Click();
    }
    // A cancelled dialog leaves the record empty, so the listing, -24, is requested only after a
    // printer has been chosen.
    EXPECT_TRUE(h.plugIn->take().empty());
}

// ---- closing ---------------------------------------------------------------------------------

TEST(Closing, RefusalsAndTheSaveQuestion) {
    qel::test::TempDir dir;
    // Refusals are checked in order: Busy stops before a call is made, then -19 is asked, then -7.
    // Here "Busy" has to be the whole answer, so "Busy now" lets the window close. reply7 can ask
    // for a save, a cancel or both, in which case the file is written and the window still stays
    // open.
    struct Case {
        const char* name;
        bool busy;
        bool awaitingResult;
        std::string reply19;
        std::string reply7;
        bool closes;
        std::vector<std::string> calls;
    } cases[] = {
        {"busy", true, false, "", "", false, {}},
        {"the plug-in is busy", false, false, "Busy", "", false, {"-19"}},
        {"busy as a word in a longer answer", false, false, "Busy now", "", true, {"-19", "-7"}},
        {"a poll result awaited skips -19", false, true, "Busy", "", true, {"-7"}},
        {"cancel", false, false, "", "Cancel", false, {"-19", "-7"}},
        {"save then cancel",
         false,
         false,
         "",
         "SaveCancel",
         false,
         {"-19", "-7", "-3", "Set 1 " + (dir / "p.cfg").string()}},
        {"save",
         false,
         false,
         "",
         "save",
         true,
         {"-19", "-7", "-3", "Set 1 " + (dir / "p.cfg").string()}},
    };
    for (const Case& c : cases) {
        ScriptedHost h;
        h.main.FilePath = (dir / "p.cfg").string();
        h.main.show();
        h.main.Busy = c.busy;
        // A positive interval on the result timer means that an answer is still awaited. The host
        // then leaves -19 out, so the "Busy" prepared for that case is not fetched and the window
        // closes.
        if (c.awaitingResult)
            h.main.PollTimer.setInterval(100);
        h.plugIn->keys[-19] = {c.reply19};
        h.plugIn->keys[-7] = {c.reply7};
        // The regular timer is made to run first; otherwise the check that closing stops it would
        // pass without proving it.
        h.main.Timer1.setInterval(5000);
        EXPECT_EQ(h.main.close(), c.closes) << c.name;
        EXPECT_EQ(h.plugIn->take(), c.calls) << c.name;
        if (c.closes) {
            EXPECT_FALSE(h.main.Timer1.running()) << c.name;
        }
        // The reasons to refuse are taken away and the window is closed once more, so that a
        // refused case does not leave an open window behind for the next one.
        h.main.Busy = false;
        h.plugIn->keys[-19] = {""};
        h.plugIn->keys[-7] = {""};
        h.main.close();
    }
}

TEST(Closing, TheRecentFilesAreWritten) {
    forgetRecentFiles();
    {
        ScriptedHost h;
        h.main.AddRecentFile("/kept.cfg");
        h.main.show();
        EXPECT_TRUE(h.main.close());
    }
    EXPECT_EQ(qel::Settings::get(qel::Hive::CurrentUser, kRecentKey, "0", ""), "/kept.cfg");
}

// ---- menus and toolbar from the options document ---------------------------------------------

namespace {

// The entries cover the edges of the button rules: 26 appears twice and once more in the global
// menu, 27 has icon 0, 28 has an icon number past the end, -5 is negative, 29 is hidden, and -14
// is an edit action. One test replaces the Fieldbus element by its exact text of 24 characters, so
// a change to its spacing has to be made there too.
const char* kMenuOptions = R"(<Options>
  <HideMenu>file</HideMenu>
  <HideMenu>FilePrint</HideMenu>
  <PortsMenuFolder Type="PortsMenuFolder" Name="Ports" Description="No serial port"/>
  <Menu Type="Menu" Name="Add####Node"><ActionIndex>26</ActionIndex><IconIndex>1</IconIndex></Menu>
  <Menu Type="Menu" Name="Second 26"><ActionIndex>26</ActionIndex><IconIndex>2</IconIndex></Menu>
  <Menu Type="Menu" Name="No icon"><ActionIndex>27</ActionIndex><IconIndex>0</IconIndex></Menu>
  <Menu Type="Menu" Name="Too far"><ActionIndex>28</ActionIndex><IconIndex>9</IconIndex></Menu>
  <Menu Type="Menu" Name="Negative"><ActionIndex>-5</ActionIndex><IconIndex>1</IconIndex></Menu>
  <Menu Type="Menu" Name="Hidden tool"><ActionIndex>29</ActionIndex><IconIndex>2</IconIndex><Hidden>True</Hidden></Menu>
  <Menu Type="Menu" Name="Paste it"><ActionIndex>-14</ActionIndex></Menu>
  <Menu Type="Menu" Name="Monitor"><ActionIndex>9001</ActionIndex><DisableOnOffline>True</DisableOnOffline></Menu>
  <GlobalMenu><Menu Type="Menu" Name="Add####Node"><ActionIndex>26</ActionIndex><DisableOnOffline>True</DisableOnOffline></Menu></GlobalMenu>
  <Node Type="Fieldbus" />
</Options>)";

} // namespace

TEST(OptionMenus, ToolbarButtonsComeFromMenuElementsWithUsableIcons) {
    ScriptedHost h(kMenuOptions);
    // Two icons make 1 and 2 the usable numbers, so 0 and 9 lead to no button.
    h.main.setIcons({QIcon(QPixmap(16, 16)), QIcon(QPixmap(16, 16))});
    h.main.BuildToolbar();
    QAction* b26 = h.main.optionButton(26);
    ASSERT_NE(b26, nullptr);
    EXPECT_EQ(b26->toolTip(), "Add####Node") << "the first element of two with one index";
    EXPECT_EQ(b26->data().toString(), "26");
    EXPECT_EQ(b26->property("picture").toString(), "IconIndex1");
    // The host starts offline, and the global entry for 26 asks to be disabled then. The button
    // follows that entry although the element it was made from says nothing about it.
    EXPECT_FALSE(b26->isEnabled());
    EXPECT_NE(h.main.optionButton(29), nullptr) << "hidden elements get their button";
    for (int none : {27, 28, -5})
        EXPECT_EQ(h.main.optionButton(none), nullptr) << none;
    QAction* paste = h.main.optionButton(-14);
    ASSERT_NE(paste, nullptr) << "the designed Paste button takes the edit action";
    EXPECT_EQ(paste->text(), "Paste");
    // The button keeps its text but not its object name, so a search for "Paste" finds nothing and
    // optionButton(-14) is the way to reach it.
    EXPECT_EQ(h.main.findChild<QAction*>("Paste"), nullptr);
    // A rebuild removes the option buttons and makes them again, once each.
    h.main.RebuildOptionCommands();
    h.main.RebuildOptionCommands();
    int count26 = 0;
    // The comparison adds 1 for a match and 0 otherwise. Two rebuilds in a row would give 2 or 3
    // if the old buttons were left in place.
    for (QAction* a : h.main.tbToolBar->actions())
        count26 += a->objectName() == "ToolbarKey26";
    EXPECT_EQ(count26, 1);
}

TEST(OptionMenus, HiddenMenusAreMatchedExactly) {
    ScriptedHost h(kMenuOptions);
    h.main.ApplyHiddenMenus();
    EXPECT_TRUE(h.main.mnuFile->menuAction()->isVisible())
        << "\"file\" in lower case hides nothing";
    EXPECT_FALSE(h.main.mnuFilePrint->isVisible());
    EXPECT_TRUE(h.main.mnuFileNew->isVisible());
    h.main.OptionsDoc = parseXml("<Options><HideMenu>File</HideMenu></Options>");
    h.main.ApplyHiddenMenus();
    EXPECT_FALSE(h.main.mnuFile->menuAction()->isVisible());
    // Hiding the whole File menu also takes its toolbar buttons away; otherwise the commands could
    // still be reached there.
    for (const char* key : {"New", "Open", "Save", "Scan", "Apply"})
        EXPECT_FALSE(h.main.findChild<QAction*>(key)->isVisible()) << key;
}

TEST(OptionMenus, NodeMenusFollowTheNodeTypeAndTheOnlineState) {
    std::string options = kMenuOptions;
    std::string items;
    // Items 1 to 12 get the indices 101 to 112, and item 2 alone depends on the connection. The
    // Cut entry added after the loop uses an edit index and goes to the designed Cut item, so it
    // is not counted among the twelve.
    for (int i = 1; i <= 12; ++i)
        items += "<Menu Type=\"Menu\" Name=\"Item " + std::to_string(i) + "\"><ActionIndex>" +
                 std::to_string(100 + i) + "</ActionIndex>" +
                 (i == 2 ? "<DisableOnOffline>True</DisableOnOffline>" : "") + "</Menu>";
    items += "<Menu Type=\"Menu\" Name=\"Cut me\"><ActionIndex>-16</ActionIndex>"
             "<DisableOnOffline>True</DisableOnOffline></Menu>";
    options.replace(options.find("<Node Type=\"Fieldbus\" />"), 24,
                    "<Node Type=\"Fieldbus\">" + items + "</Node><Node Type=\"Empty\"/>");
    ScriptedHost h(options);
    h.main.setIcons({QIcon(QPixmap(16, 16)), QIcon(QPixmap(16, 16))});
    h.main.LoadMenuArrays();
    h.main.BuildToolbar();
    const pugi::xml_node root = h.main.OptionsDoc->document_element();
    const pugi::xml_node fieldbus = root.find_child_by_attribute("Type", "Fieldbus");
    h.main.Online = false;
    h.main.BuildNodeMenus(fieldbus, "Fieldbus");
    EXPECT_EQ(h.main.NodeMenuCount, 12);
    // 13 is the designed item at index 0 plus one for each of the twelve, so item i stands at
    // index i. Index 0 is hidden while there are others and shown again when there are none, which
    // keeps the menu from having no visible item.
    ASSERT_EQ(h.main.mnuCustom1Child.size(), 13u);
    EXPECT_EQ(h.main.mnuCustomRCChild[12]->text(), "Item 12");
    EXPECT_EQ(h.main.mnuCustom1Child[12]->data().toString(), "112");
    EXPECT_FALSE(h.main.mnuCustom1Child[2]->isEnabled()) << "disabled while offline";
    EXPECT_TRUE(h.main.mnuCustom1Child[2]->isVisible());
    EXPECT_TRUE(h.main.mnuCut->isVisible());
    EXPECT_TRUE(h.main.mnuCut->isEnabled()) << "edit items ignore DisableOnOffline";
    EXPECT_EQ(h.main.mnuRCCut->data().toString(), "-16");
    EXPECT_TRUE(h.main.mnuCustom1->menuAction()->isVisible());
    EXPECT_FALSE(h.main.mnuCustom1Child[0]->isVisible());
    // The Tools item and the global button follow the online state; Scan and Apply too.
    EXPECT_EQ(h.main.ToolsMenuCount, 1);
    EXPECT_EQ(h.main.mnuToolsChild[1]->text(), "Monitor");
    EXPECT_FALSE(h.main.mnuToolsChild[1]->isEnabled());
    EXPECT_FALSE(h.main.optionButton(26)->isEnabled());
    EXPECT_FALSE(h.main.mnuFileScan->isEnabled());
    EXPECT_FALSE(h.main.findChild<QAction*>("Apply")->isEnabled());
    h.main.Online = true;
    // Setting Online changes nothing by itself; the menus and buttons take the new state when they
    // are built again.
    h.main.BuildNodeMenus(fieldbus, "Fieldbus");
    EXPECT_TRUE(h.main.mnuToolsChild[1]->isEnabled());
    EXPECT_TRUE(h.main.optionButton(26)->isEnabled());
    EXPECT_TRUE(h.main.mnuFileApply->isEnabled());
    // Another node without items: the items hide (an open menu may still point at one of them),
    // and so does the menu.
    h.main.BuildNodeMenus(root.find_child_by_attribute("Type", "Empty"), "Empty");
    EXPECT_EQ(h.main.NodeMenuCount, 0);
    // The size stays at 13 while NodeMenuCount drops to 0, so the count and not the size tells how
    // many items are in use.
    ASSERT_EQ(h.main.mnuCustom1Child.size(), 13u);
    for (size_t i = 1; i < 13; ++i)
        EXPECT_FALSE(h.main.mnuCustom1Child[i]->isVisible()) << i;
    EXPECT_FALSE(h.main.mnuCustom1->menuAction()->isVisible());
    EXPECT_FALSE(h.main.mnuCut->isVisible());
    EXPECT_TRUE(h.main.mnuCustom1Child[0]->isVisible());
}

// Alt and a letter opens a menu of the menu bar whatever the letter's case: the node menu and the
// Ports menu take a key that no menu there has, nor the other of the two.
TEST(OptionMenus, AccessCharactersAvoidTheMenuBarAndEachOther) {
    ScriptedHost h;
    // The menu bar as the program shows it: "&File", "&View", "&Tools", "&Help".
    h.main.language().LoadResStrings(&h.main);
    // The letters F, V, T and H belong to the menu bar, and avoid adds one more. "Fieldbus" loses
    // its F and takes the i; "Ports" with P avoided takes the o; "tank" loses t and a and takes
    // the n. If no letter is left, as in "FVTH", the mark goes to the end, where it underlines
    // nothing.
    const struct {
        const char* text;
        const char* avoid;
        const char* expected;
    } cases[] = {{"Fieldbus", "P", "F&ieldbus"}, {"Ports", "F", "&Ports"},
                 {"Ports", "P", "P&orts"},       {"FVTH", "", "FVTH&"},
                 {"fieldbus", "", "f&ieldbus"},  {"Tank", "", "T&ank"},
                 {"tank", "a", "ta&nk"},         {"", "", "&"}};
    ASSERT_EQ(host::frmMain::AcceleratorChar(h.main.language().GetString(1000)), "F");
    for (const auto& c : cases)
        EXPECT_EQ(h.main.ChooseAccelerator(c.text, c.avoid), c.expected) << c.text << c.avoid;
    EXPECT_EQ(host::frmMain::AcceleratorChar("Open &Port"), "P");
    // Without a mark the first letter counts, and with a mark at the end there is none. The result
    // can be passed on as the letter that the other menu has to avoid.
    EXPECT_EQ(host::frmMain::AcceleratorChar("Ports"), "P");
    EXPECT_EQ(host::frmMain::AcceleratorChar("Ports&"), "");
}

TEST(OptionMenus, ThePortsMenuIsRebuiltAfterItOpens) {
    const std::string folder =
        "<PortsMenuFolder Type=\"PortsMenuFolder\" Name=\"Ports\" Description=\"No port\"/>";
    auto port = [](int n, bool checked) {
        return "<P Type=\"PortsMenu\" Name=\"/dev/ttyS" + std::to_string(n) + "\"><ActionIndex>" +
               std::to_string(100 + n) + "</ActionIndex><Checked>" + (checked ? "True" : "False") +
               "</Checked></P>";
    };
    ScriptedHost h("<Options>" + folder + "</Options>");
    h.main.BuildPortsMenu();
    EXPECT_TRUE(h.main.mnuPortsChild[0]->isVisible());
    // With no port in the options the designed item stands in, disabled, with the folder's
    // Description as its text.
    EXPECT_FALSE(h.main.mnuPortsChild[0]->isEnabled());
    EXPECT_EQ(h.main.mnuPortsChild[0]->text(), "No port");
    h.main.OptionsDoc = parseXml("<Options>" + folder + port(0, false) + port(1, true) +
                                 port(2, false) + "</Options>");
    h.main.Timer2_Timer();
    // Three ports and the designed item at index 0. Port n has the index 100 + n and stands at
    // item n + 1, so item 3 carries "102".
    ASSERT_EQ(h.main.mnuPortsChild.size(), 4u);
    EXPECT_TRUE(h.main.mnuPortsChild[2]->isChecked());
    EXPECT_EQ(h.main.mnuPortsChild[3]->data().toString(), "102");
    EXPECT_FALSE(h.main.mnuPortsChild[0]->isVisible());
    EXPECT_EQ(h.main.mnuPorts->title(), "&Ports");
    // Opened: 10 ms later, the menu open by then, -50 asks the plug-in to list the ports again
    // and the menu follows.
    h.main.Timer2.setManual(true);
    h.main.OptionsDoc = parseXml("<Options>" + folder + port(0, true) + "</Options>");
    h.plugIn->take();
    h.main.mnuPorts_Click();
    EXPECT_THAT(h.plugIn->take(), ::testing::IsEmpty()) << "nothing asked while the menu opens";
    EXPECT_TRUE(h.main.Timer2.running());
    EXPECT_EQ(h.main.Timer2.interval(), 10);
    h.main.Timer2.fire();
    EXPECT_THAT(h.plugIn->take(), ElementsAre("-50"));
    // The timer stops after its tick, so opening the menu asks for the ports once and not every 10
    // ms.
    EXPECT_FALSE(h.main.Timer2.running());
    // The items of ports gone are hidden, not deleted: the open menu may point at one of them.
    ASSERT_EQ(h.main.mnuPortsChild.size(), 4u);
    EXPECT_TRUE(h.main.mnuPortsChild[1]->isVisible());
    EXPECT_FALSE(h.main.mnuPortsChild[2]->isVisible());
    EXPECT_FALSE(h.main.mnuPortsChild[3]->isVisible());
    // Choosing a port sends its index as a node command.
    h.main.mnuPortsChild[1]->trigger();
    // Only the first call is compared, because the refresh after a node command asks the plug-in
    // for more.
    EXPECT_EQ(h.plugIn->take().front(), "100");
}
