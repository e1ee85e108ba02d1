// What the test mains add so that no test waits on a window nobody answers and no test meets the
// link library as the test before it left it.
#include "link/gwycom.h"
#include "platform/Prompts.h"
#include "testing/ChildRun.h"
#include "testing/ModalWatchdog.h"
#include "testing/PromptExpectations.h"
#include "testing/PseudoTerminal.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace mb = qel::mb;

// ---- prompts no answerer takes ----------------------------------------------------------------

TEST(UnansweredPrompts, FailTheTestNamingTheirTextAndGetTheAnswerEscapeGives) {
    const struct {
        int style;
        int answer;
    } cases[] = {{mb::OKOnly | mb::Exclamation, mb::OK},
                 {mb::YesNo | mb::Question, mb::No},
                 {mb::YesNoCancel | mb::Question, mb::Cancel},
                 {mb::AbortRetryIgnore | mb::DefaultButton2, mb::Abort},
                 {mb::RetryCancel, mb::Cancel}};
    for (const auto& c : cases) {
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(answer = qel::msgBox("Overwrite plant.cfg?", c.style, "Save"),
                                "unanswered message box \"Save\": \"Overwrite plant.cfg?\"");
        EXPECT_EQ(answer, c.answer) << "style " << c.style;
    }
    std::optional<std::string> typed = "typed";
    EXPECT_NONFATAL_FAILURE(typed = qel::inputBox("Name of the node", "Rename", "Node 1"),
                            "unanswered input box \"Rename\": \"Name of the node\"");
    EXPECT_EQ(typed, std::nullopt);
}

// A test that took its answerer away, or a request thread of the code under test, meets no real
// box either: the test fails at once and goes on.
TEST(UnansweredPrompts, AfterTheTestRemovedItsAnswererAndFromAWorker) {
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("Save changes", mb::No);
        EXPECT_EQ(qel::msgBox("Save changes?", mb::YesNoCancel), mb::No);
        qel::setPromptHandler({});
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(
            answer = qel::msgBox("The connection to the gateway was lost.", mb::YesNo, "Gateway"),
            "unanswered message box \"Gateway\": \"The connection to the gateway was lost.\"");
        EXPECT_EQ(answer, mb::No);
    }
    int answer = 0;
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        std::thread([&answer] { answer = qel::msgBox("Upload failed", mb::RetryCancel); }).join(),
        "unanswered message box \"\": \"Upload failed\"");
    EXPECT_EQ(answer, mb::Cancel);
}

// ---- modal windows nobody answers -------------------------------------------------------------

TEST(ModalWatchdog, ClosesAWindowLeftUpAndFailsNamingIt) {
    const qel::test::ModalWatchdog watchdog(300ms);
    QDialog form;
    form.setObjectName("frmPorts");
    form.setWindowTitle("Serial ports");
    (new QVBoxLayout(&form))->addWidget(new QLabel("No port answered.")); // owned by form
    int result = -1;
    EXPECT_NONFATAL_FAILURE(result = form.exec(),
                            "modal window frmPorts \"Serial ports\": No port answered.");
    EXPECT_EQ(result, QDialog::Rejected);

    // A message box used directly closes as Escape closes it.
    QMessageBox box(QMessageBox::Question, "Save", "Save changes to plant.cfg?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_NONFATAL_FAILURE(result = box.exec(),
                            "modal window QMessageBox \"Save\": Save changes to plant.cfg?");
    EXPECT_EQ(result, QMessageBox::Cancel);
}

// A form a test types into at a person's pace stays up as long as the typing goes on.
TEST(ModalWatchdog, LeavesAFormThatIsBeingTypedInto) {
    const qel::test::ModalWatchdog watchdog(2s);
    QDialog form;
    auto* name = new QLineEdit(&form); // owned by form
    const QString typing = QStringLiteral("Boiler house 3");
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        if (name->text().size() < typing.size())
            QTest::keyClick(name, typing.at(name->text().size()).toLatin1());
        else
            form.accept();
    });
    keys.start(250); // the whole text takes longer than the watchdog's limit
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(name->text(), typing);
}

// ---- the link library between tests -----------------------------------------------------------

qel::test::PseudoTerminal& spareLine() {
    static qel::test::PseudoTerminal line;
    return line;
}

// Starts the library, opens a port and leaves a request's final status that the next collection
// would read as a lost link.
TEST(LeavesTheLinkBehind, DISABLED_StartsItOpensAPortAndFailsARequest) {
    GWYCOM_Init(nullptr, 0);
    ASSERT_EQ(GWYCOM_MonReadStatusRequest(), 4) << "no port";
    ASSERT_EQ(GWYCOM_OpenComPort(spareLine().path().c_str()), 1);
}

TEST(LeavesTheLinkBehind, DISABLED_FindsItAsNeverStarted) {
    uint8_t length = 0;
    const uint8_t* data = nullptr;
    EXPECT_EQ(GWYCOM_CommandResponse(&length, &data), 6) << "not initialised";
    EXPECT_TRUE(spareLine().hold()) << "the port is closed";
}

TEST(FreshLink, EveryTestFindsTheLinkLibraryAsNeverStarted) {
    const qel::test::ChildRun run =
        qel::test::runThisProgram("--gtest_filter=LeavesTheLinkBehind.*");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr(
                                "[       OK ] LeavesTheLinkBehind.DISABLED_FindsItAsNeverStarted"));
}

} // namespace
