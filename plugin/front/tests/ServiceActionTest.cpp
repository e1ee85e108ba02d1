// The service actions through the plug-in object against the simulated gateway: firmware to the
// gateway (its boot loader) and to the fieldbus module, the factory restore and its key shortcut
// with their checks, blocking the configuration, the production test, the reset, the fatal-event
// record and the help file. Prompts are scripted; the password prompt is the real window, driven
// offscreen. Downloads wait on the link library's real pauses: these tests carry the line label.
#include "FrontTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <fstream>

#include "BootLoaderMode.h"
#include "GatewaySimulator.h"
#include "ModuleMode.h"
#include "link/tests/firmware/SRecordText.h"
#include "platform/AutomationError.h"
#include "platform/Paths.h"
#include "plugin/document/OptionLookups.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace kivfront {
namespace {

namespace fs = std::filesystem;
using qel::sim::BootLoaderMode;
using qel::sim::ModuleMode;
using Kind = qel::Prompt::Kind;

// Two separate stretches of data, 300 bytes from 0x10400 up to 0x1052B and 20 bytes from 0x10B0A,
// so a download has a gap to cross. The addresses need more than 16 bits, hence S2 data records
// with the matching S8 end record.
std::string gatewayFirmware() {
    return fwtest::firmwareText(
        {{0x10400, fwtest::pattern(300, 1)}, {0x10B0A, fwtest::pattern(20, 2)}}, '2', '8', 0x10400);
}

// The module's counterpart uses S3 records, with 32-bit addresses, and an S7 end. The second
// stretch starts at the odd address 0x10903 and is only 9 bytes long. The pattern seeds differ
// from those of the gateway's firmware.
std::string moduleFirmware() {
    return fwtest::firmwareText(
        {{0x10400, fwtest::pattern(400, 7)}, {0x10903, fwtest::pattern(9, 8)}}, '3', '7', 0x10400);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string, so comparing with expected contents also shows a missing file.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs each action through the plug-in object with the link library connected to a simulated
// gateway. Tests script the file and message prompts in advance, call run(), then look at the
// frames the simulator counted. A timer answers the password window, which is a real modal window
// and not a scripted prompt.
class Services : public InProcessFixture {
protected:
    void SetUp() override {
        useProtocol(1, 1);
        ASSERT_TRUE(sim.start()) << sim.errorText();
        // The search for ports then finds only the simulator's device, whatever serial ports the
        // machine has. The path is read when the search runs, which is after the simulator has
        // started.
        link().setPortSource([this] {
            return std::vector<kiv::SerialPortEntry>{{sim.devicePath(), "gateway", "sim", 3}};
        });
        // The start options (-11) initialise the library and start offline.
        link().api().Init(nullptr, 0);
        link().SetOffline(true);

        // The port is searched for and chosen while still offline; going online comes last, when
        // there is a port to open.
        link().FindPorts(false);
        link().setCurrentPort(sim.devicePath());
        link().SetOffline(false);
        ASSERT_FALSE(link().IsOffline());
        // The type the factory restore compares with the one the gateway reports: 5 lets it go on,
        // 7 stops it.
        state().GWYType = 5;
        // An action showing the password window does not return until the window closes, so the
        // test cannot answer it in sequence. The timer fires inside the window's own event loop
        // and looks for it every 10 ms.
        QObject::connect(&passwordTimer, &QTimer::timeout, [this] { answerPasswordWindow(); });
        passwordTimer.start(10);
    }
    // Leaves the line while the simulator still exists; it is destroyed later, together with the
    // fixture's members.
    void TearDown() override { link().SetOffline(true); }

    kiv::gwycfgDecl& link() { return state().Link(); }

    // Runs an action; the description of the error it raised, empty when none.
    std::string run(int32_t index, std::string key = "") {
        // Only an AutomationError becomes a result. Another kind of exception leaves run() and
        // fails the test by itself.
        try {
            driver->action(index, key);
        } catch (const qel::AutomationError& e) {
            // A failing action must report itself as the source and use the abort number, so each
            // test that provokes an error checks these two as well as the text.
            EXPECT_EQ(e.source(), "Action");
            EXPECT_EQ(e.number(), qel::kErrAbort) << e.description();
            return e.description();
        }
        return {};
    }

    // Writes over a file of the same name. The name may contain a subfolder, as "firmware/kiv.s37"
    // does, but that folder must exist already.
    std::string file(const std::string& name, const std::string& text) {
        const fs::path path = dir.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The protocol's firmware file beside the product files.
    fs::path protocolFirmware() {
        // Gives the path only. The file and its folder need not exist, so the test using it
        // creates both.
        return kiv::ProtocolFileBase(state(), 1, 1, driver->options->document_element()) + ".a37";
    }

    // The gateway's password is six bytes padded with zeros: "abc" becomes a, b, c, 0, 0, 0, and
    // "s3cr3t" fills all six. The password given here must not be longer than six characters,
    // because the copy does not check.
    void lockGateway(const std::string& password) {
        auto g = sim.lock();
        g->downloadPassword.assign(6, 0);
        std::copy(password.begin(), password.end(), g->downloadPassword.begin());
    }
    void setProductType(int type) {
        auto g = sim.lock();
        // The type is stored high byte first: 7 puts 0 into byte 24 and 7 into byte 25.
        g->information[24] = static_cast<uint8_t>(type >> 8);
        g->information[25] = static_cast<uint8_t>(type);
    }

    // The password windows are answered one after the other with these entries (nullopt:
    // Cancel), and counted; a window beyond them fails the test and is cancelled.
    void answerPasswords(std::vector<std::optional<std::string>> entries) {
        // Both the answers and the count start afresh, so a test can call this again before a
        // second action and check that action's windows alone.
        passwordAnswers = std::move(entries);
        passwordWindows = 0;
    }
    void answerPasswordWindow() {
        QWidget* w = QApplication::activeModalWidget();
        // Most ticks end here: no modal window, a different one, or the one answered on an earlier
        // tick that has not closed yet. Without the last check one window could use up two
        // answers.
        if (w == nullptr || w->objectName() != "frmConfirmPassword" || w == answered) {
            return;
        }
        answered = w;
        if (passwordWindows >= passwordAnswers.size()) {
            // The window is cancelled as well as reported, since an unanswered modal window would
            // keep the action, and with it the test run, from ending.
            ADD_FAILURE() << "one password window too many";
            QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            return;
        }
        // The count goes up for a cancelled window too, so passwordWindows is the number of
        // windows shown and answered. An empty string is typed and confirmed with OK; only nullopt
        // presses Cancel.
        const auto& entry = passwordAnswers[passwordWindows++];
        if (entry) {
            w->findChild<QLineEdit*>("Text1")->setText(QString::fromStdString(*entry));
            QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        } else {
            QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        }
    }

    qel::sim::GatewaySimulator sim;
    qel::test::TempDir dir;
    qel::ExpectPrompts prompts;
    std::vector<std::optional<std::string>> passwordAnswers;
    size_t passwordWindows = 0;
    // A QPointer becomes null when its window is destroyed. A later window that happens to get the
    // same address is therefore still seen as a new one.
    QPointer<QWidget> answered;
    QTimer passwordTimer;
};

// --- firmware to the gateway from a chosen file

TEST_F(Services, GatewayFirmwareFromAChosenFile) {
    auto boot = BootLoaderMode::install(sim);
    prompts.expect(Kind::OpenFile, "T1273", {.text = file("gw.s28", gatewayFirmware())});
    EXPECT_EQ(run(-21), "");
    EXPECT_TRUE(boot->done());
    EXPECT_TRUE(boot->errors().empty()) << boot->errors().front();
}

// A dialog can end without a file in two ways, with no text or with an empty one. Both actions
// must treat both as a cancel: no error, no message box, and no frame over all four runs.
TEST_F(Services, CancelledFileChoiceIsSilentAndSendsNothing) {
    for (int32_t index : {-21, -34}) {
        SCOPED_TRACE(index);
        const char* title = index == -21 ? "T1273" : "T1271";
        prompts.expect(Kind::OpenFile, title, {.text = std::nullopt});
        EXPECT_EQ(run(index), "");
        prompts.expect(Kind::OpenFile, title, {.text = std::string()});
        EXPECT_EQ(run(index), "");
    }
    EXPECT_EQ(sim.frameCount(), 0u);
}

struct DownloadFault {
    const char* name;
    bool module;
    // Called after the mode is installed and before the action runs. The pointer for the mode that
    // is not installed is null, so a case may use only the one matching its module flag.
    std::function<void(qel::sim::GatewaySimulator&, BootLoaderMode*, ModuleMode*)> setUp;
    const char* error; // the action's error description
    bool linkLost;     // the wrappers report the lost link once
    // Lets GoogleTest print a failing case by its name instead of as raw bytes.
    friend void PrintTo(const DownloadFault& f, std::ostream* os) { *os << f.name; }
};

// One download per case, to the gateway or to the module, with a single fault set up beforehand.
class FirmwareFaults : public Services, public ::testing::WithParamInterface<DownloadFault> {};

TEST_P(FirmwareFaults, EndWithTheirText) {
    const DownloadFault& c = GetParam();
    std::shared_ptr<BootLoaderMode> boot;
    std::shared_ptr<ModuleMode> module;
    if (c.module) {
        module = ModuleMode::install(sim);
    } else {
        boot = BootLoaderMode::install(sim);
    }
    c.setUp(sim, boot.get(), module.get());
    const std::string path =
        c.module ? file("kiv.s37", moduleFirmware()) : file("gw.s28", gatewayFirmware());
    prompts.expect(Kind::OpenFile, c.module ? "T1271" : "T1273", {.text = path});
    // Expected only where the link itself is lost. In the other cases the returned error text is
    // the sole report, and this box would be one too many.
    if (c.linkLost) {
        prompts.expectMessage("T1161");
    }
    EXPECT_EQ(run(c.module ? -34 : -21), c.error);
    if (module) {
        // The module may have been reset only if the error is T1220. After a download that ended
        // with T1059 it must not have been restarted.
        EXPECT_FALSE(module->reset() && std::string(c.error) != "T1220");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, FirmwareFaults,
    ::testing::Values(
        // The gateway's answer with an error code stays the request's answer.
        DownloadFault{
            "GatewayErrorAnswer", false,
            [](auto& sim, auto*, auto*) { sim.addFault({.command = 0x11, .errorCode = 0x01}); },
            "T1220", false},
        DownloadFault{
            "ModuleErrorAnswer", true,
            [](auto& sim, auto*, auto*) { sim.addFault({.command = 0x01, .errorCode = 0x01}); },
            "T1220", false},
        DownloadFault{
            "ModuleSilent", true,
            [](auto& sim, auto*, auto*) { sim.addFault({.command = 0x13, .silent = true}); },
            "T1059", true},
        // The module refusing its header ends the download with status 6: a failure, as for
        // the gateway, never a silent success.
        DownloadFault{"ModuleRefusesHeader", true,
                      [](auto&, auto*, ModuleMode* m) { m->faults().refuse.insert(0x15); }, "T1059",
                      false},
        DownloadFault{"GatewayLineClosedMidDownload", false,
                      [](auto&, BootLoaderMode* b, auto*) { b->faults().closeLineAtBlock = 2; },
                      "T1059", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A chosen file that is no firmware is refused by the link library before anything goes out,
// in its own box that names the file and says why; no transfer failed, so the action adds
// nothing, and the module's file dialog does not take the refused file as the last one.
TEST_F(Services, AFileThatIsNoFirmwareIsNamedAndNothingIsSent) {
    auto module = ModuleMode::install(sim);
    const std::string bad = file("bad.s19", "This is no firmware.");
    // Valid S-records, but of firmware for no area of the gateway or its module.
    const std::string other =
        file("other.s19", fwtest::firmwareText({{0x100, fwtest::pattern(16, 3)}}, '1', '9', 0x100));
    const std::string unreadable =
        "The file \"" + bad +
        "\" cannot be read as a firmware file: line 1 is not a valid S-record.";
    const std::string before = state().LastModuleFirmware;
    for (const auto& [index, title] : {std::pair{-34, "T1271"}, std::pair{-21, "T1273"}}) {
        for (const auto& [path, box] :
             {std::pair{bad, unreadable}, std::pair{other, std::string("This is not an QEL "
                                                                       "firmware file")}}) {
            SCOPED_TRACE(std::to_string(index) + " " + path);
            prompts.expect(Kind::OpenFile, title, {.text = path});
            prompts.expectMessageStyled(box, qel::mb::OKOnly | qel::mb::Critical, qel::mb::OK);
            // The empty result shows that the action raises no second error on top of the
            // library's box.
            EXPECT_EQ(run(index), "");
            // Checked in each round and not once at the end, so a box that did not appear is
            // reported under the file and action it belongs to.
            EXPECT_EQ(prompts.pending(), 0u);
            EXPECT_EQ(prompts.seen().back().text, box);
        }
    }
    EXPECT_EQ(state().LastModuleFirmware, before);
    EXPECT_EQ(sim.frameCount(), 0u);
}

// A download started while another one waits (from a timer that fires during the wait) finds
// the link busy; the first one goes on undisturbed.
TEST_F(Services, SecondDownloadDuringADownloadFindsTheLinkBusy) {
    auto module = ModuleMode::install(sim);
    prompts.expect(Kind::OpenFile, "T1271", {.text = file("kiv.s37", moduleFirmware())});
    prompts.expect(Kind::OpenFile, "T1273", {.text = file("gw.s28", gatewayFirmware())});
    // Stays empty if the timer never fires during the first download, and the comparison with
    // T1074 then fails. The test cannot pass without the second download having been tried.
    std::optional<std::string> nested;
    // Fires 300 ms into the wait of the module download started on the next line. The nested
    // action still asks for its file first, so the two dialogs are expected in the order module,
    // then gateway.
    QTimer::singleShot(300, [&] { nested = run(-21); });
    EXPECT_EQ(run(-34), "");
    EXPECT_EQ(nested, "T1074");
    EXPECT_TRUE(module->endAccepted());
    // The nested gateway download was turned away before it sent its first 0x10 frame.
    EXPECT_EQ(sim.frameCount(0x10), 0u);
}

TEST_F(Services, ModuleFirmwareFromAChosenFile) {
    auto module = ModuleMode::install(sim);
    prompts.expect(Kind::OpenFile, "T1271", {.text = file("kiv.s37", moduleFirmware())});
    EXPECT_EQ(run(-34), "");
    EXPECT_TRUE(module->endAccepted());
    EXPECT_TRUE(module->reset());
    EXPECT_TRUE(module->errors().empty()) << module->errors().front();
}

// The module's firmware dialog opens at the file of the last download to the module that went
// through, offering it; before any, and after one that failed, where it opened before. Firmware
// files are product files: no download moves the folder where the user's own files are looked for.
TEST_F(Services, TheModuleFirmwareDialogFollowsOnlyADownloadThatWentThrough) {
    const fs::path configurations = dir.path() / "configurations";
    fs::create_directories(configurations);
    fs::create_directories(dir.path() / "firmware");
    qel::setFileDialogFolder(configurations.string());
    const std::string refused = file("refused.s37", moduleFirmware());
    const std::string taken = file("firmware/kiv.s37", moduleFirmware());
    auto module = ModuleMode::install(sim);
    // Makes the first download fail after its file was chosen. The next dialog must still open at
    // the configurations folder, not at refused.s37.
    sim.addFault({.command = 0x01, .errorCode = 0x01});
    prompts.expectAt(Kind::OpenFile, "T1271", configurations.string(), {.text = refused});
    EXPECT_EQ(run(-34), "T1220");
    sim.clearFaults();
    prompts.expectAt(Kind::OpenFile, "T1271", configurations.string(), {.text = taken});
    EXPECT_EQ(run(-34), "");
    EXPECT_TRUE(module->endAccepted());
    // Only now, after a download that ended well, does the dialog open at a file. Cancelling it
    // ends the test without another transfer.
    prompts.expectAt(Kind::OpenFile, "T1271", taken, {.text = std::nullopt});
    EXPECT_EQ(run(-34), "");
    EXPECT_EQ(qel::lastFileDialogFolder(), configurations.string());
    // The dialog folder is not part of the fixture, so it is put back for the tests that follow.
    qel::setFileDialogFolder("");
}

// The file is asked for before the question about going online. Declining that question counts as
// a failed transfer here, unlike in the factory restore.
TEST_F(Services, OfflineDownloadDeclinedEndsWithTransferFailed) {
    link().SetOffline(true);
    prompts.expect(Kind::OpenFile, "T1273", {.text = file("gw.s28", gatewayFirmware())});
    prompts.expectMessage("T1162", qel::mb::No);
    EXPECT_EQ(run(-21), "T1059");
    EXPECT_EQ(sim.frameCount(), 0u);
}

// --- factory restore and its key

TEST_F(Services, FactoryRestoreStopsForAnotherProductType) {
    // Only a type that was read, is not 0 and differs from the configuration's 5 stops the
    // restore. With "read failed" the gateway is set to 7, yet the restore goes on, because the
    // error answer leaves nothing to compare.
    struct Case {
        const char* what;
        int productType;
        bool readFails;
        bool goesOn;
    } cases[] = {{"other type", 7, false, false},
                 {"same type", 5, false, true},
                 {"no type", 0, false, true},
                 {"read failed", 7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearFaults();
        sim.clearFrames();
        setProductType(c.productType);
        if (c.readFails) {
            sim.addFault({.command = 0x36, .errorCode = 0x01});
        }
        if (c.goesOn) {
            // Answering No ends the restore after its checks, so the cases that go on can be told
            // apart without a download: no 0x10 frame is sent in either kind.
            prompts.expectMessageStyled("T1165", qel::mb::YesNo | qel::mb::Question, qel::mb::No);
        } else {
            prompts.expectMessageStyled("T1265", qel::mb::OKOnly | qel::mb::Exclamation,
                                        qel::mb::OK);
        }
        EXPECT_EQ(run(-28), "");
        EXPECT_EQ(sim.frameCount(0x36), 1u);
        EXPECT_EQ(sim.frameCount(0x22), c.goesOn ? 1u : 0u); // the open gateway: one question
        EXPECT_EQ(sim.frameCount(0x10), 0u);
    }
}

TEST_F(Services, LockedGatewayAsksForThePasswordUntilItIsTaken) {
    setProductType(5);
    lockGateway("abc");
    state().DownloadPassword = "old";
    // Refused: the empty password, the configuration's, then "wrong"; taken: "abc".
    answerPasswords({"wrong", "abc"});
    prompts.expectMessage("T1165", qel::mb::No);
    EXPECT_EQ(run(-28), "");
    EXPECT_EQ(passwordWindows, 2u);
    EXPECT_EQ(sim.frameCount(0x22), 4u);
    // The password that opened the gateway does not replace the one in the configuration.
    EXPECT_EQ(state().DownloadPassword, "old");

    // The gateway is still locked and the password taken before is not tried again: the empty one
    // and "old" are refused, which makes two 0x22 frames, and then the window appears and is
    // cancelled. No restore question follows.
    sim.clearFrames();
    answerPasswords({std::nullopt});
    EXPECT_EQ(run(-28), "");
    EXPECT_EQ(passwordWindows, 1u);
    EXPECT_EQ(sim.frameCount(0x22), 2u);
}

// Two attempts are enough: the empty password is refused and the configuration's "abc" is taken.
// No window answers are scripted, so a window would fail the test.
TEST_F(Services, ConfigurationPasswordOpensTheLockWithoutTheWindow) {
    setProductType(5);
    lockGateway("abc");
    state().DownloadPassword = "abc";
    prompts.expectMessage("T1165", qel::mb::No);
    EXPECT_EQ(run(-28), "");
    EXPECT_EQ(sim.frameCount(0x22), 2u);
}

TEST_F(Services, PasswordsReachNoLog) {
    link().SetOffline(true);
    link().api().Init(nullptr, 1); // the link library's log window
    link().SetOffline(false);
    lockGateway("s3cr3t");
    state().DownloadPassword = "pw0ld1";
    // Together with the configuration's password this sends a stored one that is refused, a typed
    // one that is refused and a typed one that is taken. Each is a distinct string, so a failure
    // tells which of them reached the log.
    answerPasswords({"wr0ng1", "s3cr3t"});
    EXPECT_EQ(run(-30), "");
    EXPECT_EQ(sim.frameCount(0x50), 1u);
    std::string logText;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        for (auto* edit : w->findChildren<QPlainTextEdit*>()) {
            logText += edit->toPlainText().toStdString();
        }
    }
    // An empty log would pass the search below without proving anything, so the log must first be
    // shown to have recorded the password requests.
    EXPECT_NE(logText.find("Password"), std::string::npos) << "no log to look at";
    for (const char* password : {"s3cr3t", "pw0ld1", "wr0ng1"}) {
        EXPECT_EQ(logText.find(password), std::string::npos) << password;
    }
}

// Declining to go online ends the restore silently, whereas the download from a chosen file
// reports T1059 in the same situation.
TEST_F(Services, FactoryRestoreOfflineDeclinedDoesNothing) {
    link().SetOffline(true);
    prompts.expectMessage("T1162", qel::mb::No);
    EXPECT_EQ(run(-28), "");
    EXPECT_EQ(sim.frameCount(), 0u);
}

TEST_F(Services, OnlyCtrlShiftFStartsTheRestoreAndItsChecks) {
    struct Case {
        const char* key;
        // The key arrives as four hexadecimal digits, and only "4603" counts. "4602" and "4703"
        // are each wrong in one half, others are too short or too long, and "460G", "-46-3" and "4
        // 03" contain a letter, signs or a blank that a lenient number conversion might let
        // through.
        bool restore;
    } cases[] = {{"4603", true},  {"4602", false},  {"4703", false},  {"", false},    {"46", false},
                 {"460G", false}, {"46030", false}, {"-46-3", false}, {"4 03", false}};
    setProductType(7); // another product: the checks stop the restore with their message
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        sim.clearFrames();
        if (c.restore) {
            prompts.expectMessage("T1265");
        }
        EXPECT_EQ(run(-29, c.key), "");
        EXPECT_EQ(sim.frameCount(0x36), c.restore ? 1u : 0u);
        EXPECT_EQ(sim.frameCount(0x10), 0u);
    }
}

TEST_F(Services, KeyShortcutDownloadsTheProtocolsFirmwareFile) {
    auto boot = BootLoaderMode::install(sim);
    setProductType(5);
    const fs::path firmware = protocolFirmware();
    // The product folder for the protocol may not exist in the test's surroundings, and opening
    // the stream would not create it.
    fs::create_directories(firmware.parent_path());
    std::ofstream(firmware, std::ios::binary) << gatewayFirmware();
    prompts.expectMessage("T1165", qel::mb::Yes);
    EXPECT_EQ(run(-29, "4603"), "");
    EXPECT_TRUE(boot->done());
    // The byte at the start address is the first of the pattern with seed 1, which shows that the
    // contents of this file arrived in the flash.
    EXPECT_EQ(boot->flash()[0x10400], fwtest::pattern(1, 1)[0]);
}

// --- block, production test, reset

TEST_F(Services, BlockingAnOpenGatewayShowsNoPasswordWindow) {
    EXPECT_EQ(run(-30), "");
    // An open gateway takes the empty password at the first attempt, so one 0x22 frame comes
    // before the block command 0x50.
    EXPECT_EQ(sim.frameCount(0x22), 1u);
    EXPECT_EQ(sim.frameCount(0x50), 1u);

    sim.clearFrames();
    lockGateway("abc");
    // Cancelling the window gives up the blocking without an error, and the block command is not
    // sent.
    answerPasswords({std::nullopt});
    EXPECT_EQ(run(-30), "");
    EXPECT_EQ(passwordWindows, 1u);
    EXPECT_EQ(sim.frameCount(0x50), 0u);
}

TEST_F(Services, ProductionTestAndResetReachTheGateway) {
    sim.lock()->productionTestDelay = std::chrono::milliseconds(0);
    EXPECT_EQ(run(-22), "");
    // The action can return before the gateway has received the frame. Waiting for the frame and
    // then for the response leaves the link free for the reset that follows.
    ASSERT_TRUE(sim.waitForFrames(1, std::chrono::seconds(2)));
    link().WaitResponse();
    EXPECT_EQ(run(-23), "");
    // The count was not cleared in between, so 2 means the production test's frame plus the
    // reset's.
    ASSERT_TRUE(sim.waitForFrames(2, std::chrono::seconds(2)));
    EXPECT_EQ(sim.frameCount(0x35), 1u);
    EXPECT_EQ(sim.frameCount(0x01), 1u);
    link().WaitResponse();

    sim.clearFrames();
    link().SetOffline(true);
    // Each of the two actions asks its own question; declining the first does not spare the
    // second.
    prompts.expectMessage("T1162", qel::mb::No).expectMessage("T1162", qel::mb::No);
    EXPECT_EQ(run(-22), "");
    EXPECT_EQ(run(-23), "");
    EXPECT_EQ(sim.frameCount(), 0u);
}

// --- fatal-event record

TEST_F(Services, FatalEventRecordIsSavedWholeOrNotAtAll) {
    const std::string relative =
        kiv::OptionListEntry(driver->options->document_element(), "Paths", 1) +
        kiv::OptionListEntry(driver->options->document_element(), "ProtocolFiles", 1) + ".fat";
    const fs::path fat = qel::userWritePath(relative);
    // The old content is longer than the new record of four bytes, so a write that did not shorten
    // the file would leave a tail and fail the comparison.
    std::ofstream(fat, std::ios::binary) << "an older and longer record";

    EXPECT_EQ(run(-31), "");
    EXPECT_EQ(readBytes(fat), "\xDE\xAD\xBE\xEF");
    // rfind with start position 0 tests whether the path begins with the user data folder.
    EXPECT_TRUE(fat.string().rfind(qel::userDataDir().string(), 0) == 0) << fat;

    struct Case {
        const char* what;
        std::function<void()> setUp;
    } cases[] = {
        {"error answer", [&] { sim.addFault({.command = 0x51, .errorCode = 0x01}); }},
        {"empty record", [&] { sim.lock()->fatalRecord.clear(); }},
        {"offline", [&] { link().SetOffline(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, so a file damaged by one case is not blamed on the next.
        std::ofstream(fat, std::ios::binary) << "kept";
        c.setUp();
        EXPECT_EQ(run(-31), "T1059");
        EXPECT_EQ(readBytes(fat), "kept");
        sim.clearFaults();
    }
    // Counts the entries of the record's folder. Only the .fat file may be there after one
    // successful save and three failed ones.
    const auto leftovers =
        std::distance(fs::directory_iterator(fat.parent_path()), fs::directory_iterator());
    EXPECT_EQ(leftovers, 1) << "a temporary file stayed behind";
}

// --- help

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Takes the place of the desktop's file handler and keeps the addresses in the order they were
    // opened. Qt calls the slot by its name, which requires Q_OBJECT and the moc include at the
    // end.
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(Services, HelpOpensTheHelpFileBesideThePlugin) {
    const fs::path help = folder.path() / "Help.chm";
    fs::remove(help);
    for (int32_t index : {-8, -9}) {
        SCOPED_TRACE(index);
        // Without the help file both actions raise an error that holds the full path looked for,
        // after the text and a blank.
        EXPECT_EQ(run(index), "T1198 " + help.string());
    }
    std::ofstream(help) << "help";
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    EXPECT_EQ(run(-8), "");
    EXPECT_EQ(run(-9), "");
    // Removed before the recorder goes out of scope, and before a failing assertion below could
    // leave the test early.
    QDesktopServices::unsetUrlHandler("file");
    // An assertion and not an expectation, because the next lines index both entries.
    ASSERT_EQ(recorder.opened.size(), 2u);
    EXPECT_EQ(recorder.opened[0], QUrl::fromLocalFile(QString::fromStdString(help.string())));
    EXPECT_EQ(recorder.opened[1], recorder.opened[0]);
}

} // namespace
} // namespace kivfront

#include "ServiceActionTest.moc"
