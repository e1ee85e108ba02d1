/*
 * Runs the prompt functions and the event pump without a window. Many tests install a
 * ScriptedAnswerer, queue the prompts they expect with an answer for each, make the calls, and
 * then compare the answers with the recorded failures and what is still pending. Expectations are
 * used up in order, so the calls of a test must follow the order of its queue. Other tests have no
 * application object, or only a console one, and check the default answers. The folder remembered
 * for file dialogs outlives a test, so the dialog tests set it back to empty.
 */
#include "platform/Prompts.h"
#include "platform/EventPump.h"
#include "testing/PromptExpectations.h"
#include "testing/TestEnvironment.h"
#include "testing/UnansweredPrompts.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace qel;
namespace fs = std::filesystem;

// An expected text need only be part of what the prompt shows: "Save changes" is met by "Save
// changes to x.cfg?", "Open" by the title "Open configuration" and "name" by "New name".
TEST(Prompts, ScriptedAnswererAnswersInOrder) {
    ScriptedAnswerer script;
    PromptAnswer file;
    file.text = "/tmp/a.cfg";
    PromptAnswer name;
    name.text = "Node 7";
    script.expectMessage("Save changes", mb::No)
        .expect(Prompt::Kind::OpenFile, "Open", file)
        .expect(Prompt::Kind::Input, "name", name)
        .expectMessage("Retry", mb::Retry);
    EXPECT_EQ(msgBox("Save changes to x.cfg?", mb::YesNoCancel | mb::Question, "App"), mb::No);
    EXPECT_EQ(openFileDialog("Open configuration", "*.cfg"), "/tmp/a.cfg");
    EXPECT_EQ(inputBox("New name", "Rename", "old"), "Node 7");
    // Prompts from another thread reach the same script.
    int answer = 0;
    // The join completes the worker's write to answer before it is read below.
    std::thread([&] { answer = msgBox("Retry the upload?", mb::RetryCancel); }).join();
    EXPECT_EQ(answer, mb::Retry);
    EXPECT_TRUE(script.failures().empty());
    EXPECT_EQ(script.pending(), 0u);
    // An assertion that ends the test, because the lines below index into seen() and would read
    // past its end if a prompt had not been recorded.
    ASSERT_EQ(script.seen().size(), 4u);
    EXPECT_EQ(script.seen()[0].title, "App");
    EXPECT_EQ(script.seen()[0].style, mb::YesNoCancel | mb::Question);
}

TEST(Prompts, UnexpectedPromptsAreFailures) {
    ScriptedAnswerer script;
    // An expectation queued without an answer replies mb::OK.
    script.expectMessage("Delete node");
    // Wrong text: recorded; the default button answers and the expectation stays.
    EXPECT_EQ(msgBox("Overwrite file?", mb::YesNo | mb::DefaultButton2), mb::No);
    EXPECT_EQ(msgBox("Delete node N1?", mb::OKCancel), mb::OK);
    // After the script: recorded, a dialog counts as cancelled.
    EXPECT_EQ(saveFileDialog("Save as", "*.cfg"), std::nullopt);
    EXPECT_FALSE(printDialog("Print"));
    // The overwrite box, the save dialog and the print dialog make three; the delete box met its
    // expectation and adds none.
    ASSERT_EQ(script.failures().size(), 3u);
    EXPECT_NE(script.failures()[0].find("Overwrite file?"), std::string::npos);
    EXPECT_NE(script.failures()[1].find("unexpected save dialog"), std::string::npos);
}

// EXPECT_NONFATAL_FAILURE passes only if its block raises exactly one non-fatal failure containing
// the given text. The answerer is created inside the block so that what it reports when it is
// destroyed is caught as well.
TEST(Prompts, ExpectPromptsFailsTheRunningTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectPrompts p;
            msgBox("Surprise");
        },
        "unexpected message box: \"Surprise\"");
    // This block shows no prompt at all, so the report comes from p going out of scope with its
    // expectation unmet.
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectPrompts p;
            p.expectMessage("never shown");
        },
        "never came");
}

// The newest answerer gets the prompts. When it ends, the one before it takes over with its queue
// as it was: "inner" is neither matched against the outer script nor recorded there as unexpected.
TEST(Prompts, AnswerersNestAndRestore) {
    ScriptedAnswerer outer;
    outer.expectMessage("outer", mb::Cancel);
    {
        ScriptedAnswerer inner;
        inner.expectMessage("inner", mb::Yes);
        EXPECT_EQ(msgBox("inner", mb::YesNo), mb::Yes);
    }
    EXPECT_EQ(msgBox("outer", mb::OKCancel), mb::Cancel);
    EXPECT_TRUE(outer.failures().empty());
}

TEST(Prompts, WithoutApplicationDefaultAnswersAreTaken) {
    // A handler still installed would answer in place of the defaults this test is about.
    ASSERT_FALSE(promptHandler());
    const test::RealPrompts asInAProgram;
    // Without a DefaultButton flag the first button answers, so YesNo gives Yes. DefaultButton2
    // picks the second, No for YesNo and Retry for AbortRetryIgnore, and an icon flag such as
    // Critical changes nothing. RetryCancel has two buttons, so asking for the third falls back to
    // the first, Retry.
    struct Case {
        int style;
        int answer;
    } cases[] = {{mb::OKOnly, mb::OK},
                 {mb::YesNo, mb::Yes},
                 {mb::YesNo | mb::DefaultButton2, mb::No},
                 {mb::YesNoCancel | mb::DefaultButton3, mb::Cancel},
                 {mb::AbortRetryIgnore | mb::DefaultButton2 | mb::Critical, mb::Retry},
                 {mb::RetryCancel | mb::DefaultButton3, mb::Retry}}; // no third button
    for (const auto& c : cases)
        EXPECT_EQ(msgBox("headless", c.style), c.answer) << c.style;
    // No answer is nullopt, which a caller can tell apart from an empty text.
    EXPECT_EQ(inputBox("value?"), std::nullopt);
    EXPECT_EQ(openFileDialog("Open", "*"), std::nullopt);
    EXPECT_FALSE(printDialog("Print"));
    WaitCursor cursor; // nothing to do, nothing to break
}

// The refusal must be final: the pump runs after the failed post, so work queued in spite of the
// false result would set ran.
TEST(EventPump, WithoutApplicationNothingIsPosted) {
    bool ran = false;
    EXPECT_FALSE(postToGuiThread([&] { ran = true; }));
    EXPECT_FALSE(onGuiThread());
    pumpEvents();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(insideEventPump());
}

TEST(EventPump, ConsoleApplicationHasNoGuiThread) {
    // No window can be shown under a console application: prompts go to stderr instead.
    int argc = 1;
    // argc and argv have to live as long as the application, which keeps referring to them.
    // Declared before app, they are destroyed after it.
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_FALSE(onGuiThread());
    const test::RealPrompts asInAProgram;
    EXPECT_EQ(msgBox("No window here", mb::YesNo), mb::Yes) << "the default button, as without one";
}

// Two of the four expectations fail: "Saved" wants Yes from a box with only OK, and "Lost" wants
// RetryCancel but meets YesNo. Both are used up all the same, so nothing is pending at the end,
// whereas a box with the wrong text leaves its expectation waiting.
TEST(Prompts, ScriptedAnswersMustFitTheBox) {
    ScriptedAnswerer script;
    script.expectMessage("Saved", mb::Yes)
        .expectMessageStyled("Delete", mb::YesNo | mb::Question, mb::Yes)
        .expectMessageStyled("Lost", mb::RetryCancel, mb::Retry)
        .expectMessage("Acknowledge");
    // Yes to a box that only has OK: a script error; the box's default answers.
    EXPECT_EQ(msgBox("Saved.", mb::OKOnly), mb::OK);
    EXPECT_EQ(msgBox("Delete it?", mb::YesNo | mb::Question), mb::Yes);
    EXPECT_EQ(msgBox("Lost link", mb::YesNo), mb::Yes) << "wrong style: default answer";
    // An expectation without an answer is not held against the buttons: OK comes back from a
    // Yes/No box and no failure is recorded.
    EXPECT_EQ(msgBox("Acknowledge this", mb::YesNo | mb::DefaultButton2), mb::OK);
    ASSERT_EQ(script.failures().size(), 2u);
    EXPECT_NE(script.failures()[0].find("no button"), std::string::npos);
    EXPECT_NE(script.failures()[1].find("style"), std::string::npos);
    EXPECT_EQ(script.pending(), 0u);
}

// ---- where the file dialogs open, and the extension a save adds ----------------------------

TEST(FileDialogs, OpenWhereAFileWasLastUsedElseInTheHomeFolder) {
    test::TempDir files;
    fs::create_directory(files / "plant");
    const std::string home = QDir::homePath().toStdString();
    const std::string plant = (files / "plant").string();
    // Clears a folder that an earlier test may have left remembered.
    setFileDialogFolder("");
    PromptAnswer chosen;
    chosen.text = (files / "plant" / "line3.cfg").string();
    PromptAnswer cancelled;
    cancelled.text = std::nullopt;
    ScriptedAnswerer script;
    // A mismatch fails the test as it happens, so the test needs no check of failures() at the
    // end.
    script.onFailure([](const std::string& line) { ADD_FAILURE() << line; });
    // Nothing used yet: the home folder, a proposed name in it.
    script.expectAt(Prompt::Kind::OpenFile, "Open", home, cancelled)
        .expectAt(Prompt::Kind::SaveFile, "Save", home + "/Untitled.cfg", cancelled)
        // Neither a cancelled dialog nor a chosen file moves it; a file its caller has used does.
        .expectAt(Prompt::Kind::SaveFile, "Save", home + "/Untitled.cfg", chosen)
        .expectAt(Prompt::Kind::OpenFile, "Open", home, cancelled)
        .expectAt(Prompt::Kind::OpenFile, "Open", plant, cancelled)
        .expectAt(Prompt::Kind::SaveFile, "Save", plant + "/log.txt", cancelled)
        // A proposal with a folder that exists opens there; one whose folder is gone does not.
        .expectAt(Prompt::Kind::SaveFile, "Save", files.path().string() + "/old.cfg", cancelled)
        .expectAt(Prompt::Kind::SaveFile, "Save", plant + "/old.cfg", cancelled)
        .expectAt(Prompt::Kind::OpenFile, "Open", files.path().string(), cancelled);
    openFileDialog("Open", "*.cfg");
    saveFileDialog("Save", "*.cfg", "Untitled.cfg");
    EXPECT_EQ(saveFileDialog("Save", "*.cfg", "Untitled.cfg"), chosen.text);
    openFileDialog("Open", "*.cfg");
    EXPECT_EQ(lastFileDialogFolder(), "");
    // The path of the file goes in and its parent is kept: plant/line3.cfg makes plant the
    // remembered folder.
    rememberUsedFile(*chosen.text);
    EXPECT_EQ(lastFileDialogFolder(), plant);
    openFileDialog("Open", "*.cfg");
    saveFileDialog("Save", "*.txt", "log.txt");
    saveFileDialog("Save", "*.cfg", (files / "old.cfg").string());
    // The folder "gone" was never created, so only the name old.cfg is kept and placed in plant.
    // That plant is still remembered also shows that the proposal before this one did not move it.
    saveFileDialog("Save", "*.cfg", (files / "gone" / "old.cfg").string());
    // A folder passed by the caller goes before the remembered one.
    openFileDialog("Open", "*.cfg", files.path().string());
    EXPECT_EQ(script.pending(), 0u);

    // A remembered folder that was removed since counts as none.
    fs::remove_all(files / "plant");
    // fileDialogFolder() is where a dialog would open and falls back to the home folder;
    // lastFileDialogFolder() is just the remembered folder and can be empty.
    EXPECT_EQ(fileDialogFolder(), home);
    setFileDialogFolder("relative/folder");
    EXPECT_EQ(lastFileDialogFolder(), "");
    rememberUsedFile("relative/line3.cfg");
    EXPECT_EQ(lastFileDialogFolder(), "") << "a relative path names no folder";
}

// An extension already there is kept, even an unrelated one such as .txt or .v2. A trailing dot
// counts as no extension and is not doubled, so "/d/plant1." becomes "/d/plant1.cfg". A dot in a
// folder name does not count, so "/d.x/node14" still gets .xml. An empty name or an empty suffix
// changes nothing.
TEST(FileDialogs, ASaveGivesANameWithoutExtensionTheOneAskedFor) {
    const struct {
        const char* typed;
        const char* suffix;
        const char* saved;
    } cases[] = {{"/d/plant1", "cfg", "/d/plant1.cfg"},
                 {"/d/plant1.cfg", "cfg", "/d/plant1.cfg"},
                 {"/d/plant1.txt", "cfg", "/d/plant1.txt"},
                 {"/d/plant.v2", "cfg", "/d/plant.v2"},
                 {"/d/plant1.", "cfg", "/d/plant1.cfg"},
                 {"/d.x/node14", "xml", "/d.x/node14.xml"},
                 {"/d/plant1", "", "/d/plant1"},
                 {"", "cfg", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(withDefaultSuffix(c.typed, c.suffix), c.saved) << c.typed << " " << c.suffix;

    ScriptedAnswerer script;
    PromptAnswer typed;
    typed.text = "/d/node14";
    script.expect(Prompt::Kind::SaveFile, "Save", typed);
    // The dialog applies the same rule to its answer, so the path a caller gets can differ from
    // the one typed.
    EXPECT_EQ(saveFileDialog("Save", "*.xml", "Pump.xml", "xml"), "/d/node14.xml");
    setFileDialogFolder("");
}
