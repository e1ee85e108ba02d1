// The windows a command shows while it waits on the gateway, closed as a person closes windows on a
// desktop with a window manager: the title bar's X, Alt+F4, the minimise button. Connect's wait box
// cancels the attempt; the progress window of a transfer stays until its transfer ends. And a
// press held on the main window while a command starts from the keyboard, released during the
// command: nothing stays pressed or half dragged.
#include "DesktopProgram.h"
#include "DesktopWaits.h"

#include <QString>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace hosttest;
using qel::test::Place;

namespace {

enum class Hand { Leaves, TitleBarX, AltF4, Minimises };

struct HandCase {
    const char* name;
    Hand hand;
};

std::string caseName(const ::testing::TestParamInfo<HandCase>& info) {
    return info.param.name;
}

std::ostream& operator<<(std::ostream& out, const HandCase& c) {
    return out << c.name;
}

// What the person does to the window with the title matching `title`, through the window manager.
void actOn(const DesktopProgram& program, const QString& title, Hand hand) {
    const std::vector<unsigned long> shown = program.desktop().windows(title);
    ASSERT_FALSE(shown.empty()) << title.toStdString() << "\n" << program.placesText();
    const unsigned long window = shown.front();
    switch (hand) {
    case Hand::Leaves:
        break;
    case Hand::TitleBarX:
        ASSERT_TRUE(program.desktop().clickCloseButton(window));
        break;
    case Hand::AltF4:
        program.desktop().xdotool({"windowactivate", "--sync", QString::number(window)});
        program.desktop().key("alt+F4");
        break;
    case Hand::Minimises:
        program.desktop().minimise(window);
        break;
    }
}

// The main window is enabled: a transfer disables it while its configuration goes over the line.
bool mainTakesInput(const std::vector<Place>& ps) {
    const auto w = qel::test::findPlace(ps, "window", "frmMain:", true);
    return w && w->has('e');
}

bool windowShown(const std::vector<Place>& ps, const std::string& window) {
    const auto w = qel::test::findPlace(ps, "window", window, true);
    return w && w->has('v') && !w->has('m');
}

// The program started on the gateway's terminal, the port chosen; once the driver is done.
void startOffline(DesktopProgram& program, const Gwysim& gateway, const std::string& answer = {}) {
    ASSERT_FALSE(gateway.device().empty());
    ASSERT_NO_FATAL_FAILURE(
        program.start({}, gateway.device(), answer, "menu=mnuPorts/" + gateway.device()));
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        return std::ranges::count(program.driverLog(), std::string("done -")) == 1 && offline(ps);
    })) << program.placesText();
    ASSERT_TRUE(program.waitForActiveMainWindow()) << program.placesText();
}

void connect(const DesktopProgram& program) {
    const auto button = program.waitForPlace("button", "tbToolBar/Connect");
    ASSERT_TRUE(button);
    ASSERT_TRUE(program.clickUntilTaken(*button, connectTaken)) << program.placesText();
}

} // namespace

// ---- Connect's wait box ------------------------------------------------------------------------

class ConnectWaitBox : public ::testing::TestWithParam<HandCase> {};

// The gateway silent, Connect clicked. Closed by its X or Alt+F4, the box stays and says that the
// attempt is given up; it goes with the last answer, the link stays offline and nothing asks about
// the gateway. Minimised, it comes back, and the attempt goes on as when it is left alone: the
// question comes. Either way Connect works again once the gateway answers.
TEST_P(ConnectWaitBox, ClosedItCancelsTheAttemptAndOtherwiseStaysUntilTheQuestion) {
    const Hand hand = GetParam().hand;
    const Gwysim gateway;
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(startOffline(program, gateway));
    gateway.pause();
    ASSERT_NO_FATAL_FAILURE(connect(program));
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return windowShown(ps, "frmMessage:"); }))
        << program.placesText();
    pause(1000);
    program.shot("waiting");

    ASSERT_NO_FATAL_FAILURE(actOn(program, "^Connecting to the gateway", hand));
    pause(500);
    const std::vector<Place> after = program.places();
    program.shot("after-the-hand");
    const bool cancels = hand == Hand::TitleBarX || hand == Hand::AltF4;
    if (cancels) {
        EXPECT_TRUE(windowShown(after, "frmMessage:") || offline(after))
            << "the box stays until the attempt has ended; " << qel::test::describe(after);
        if (windowShown(after, "frmMessage:")) {
            EXPECT_TRUE(hasPlace(after, "label", "frmMessage/Label1: Cancelling the connection..."))
                << qel::test::describe(after);
        }
    } else {
        EXPECT_TRUE(windowShown(after, "frmMessage:") || retryQuestionUp(after))
            << "the box stays on the screen; " << qel::test::describe(after);
    }

    bool asked = false;
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        asked = asked || retryQuestionUp(ps);
        return asked || (offline(ps) && !windowShown(ps, "frmMessage:"));
    })) << program.placesText();
    if (cancels) {
        EXPECT_FALSE(asked) << "a cancelled attempt asks nothing";
        // A question that came late would come within the attempt's own time.
        pause(3000);
        EXPECT_FALSE(retryQuestionUp(program.places()));
    } else {
        EXPECT_TRUE(asked);
        program.shot("question");
        ASSERT_TRUE(answerRetryQuestion(program, "Escape")) << program.placesText();
    }
    ASSERT_TRUE(program.waitFor([](const auto& ps) { return offline(ps) && !busyNoticeShown(ps); }))
        << program.placesText();

    gateway.resume();
    ASSERT_NO_FATAL_FAILURE(connect(program));
    EXPECT_TRUE(program.waitFor(online)) << program.placesText();
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}

INSTANTIATE_TEST_SUITE_P(Hands, ConnectWaitBox,
                         ::testing::Values(HandCase{"LeftAlone", Hand::Leaves},
                                           HandCase{"TitleBarX", Hand::TitleBarX},
                                           HandCase{"AltF4", Hand::AltF4},
                                           HandCase{"Minimised", Hand::Minimises}),
                         caseName);

// The gateway silent, Connect clicked, and nothing else: the main window looks as usual while the
// wait box is up, but its status bar says that it takes no click and no key, without being asked
// by a refused click. The notice goes with the wait.
TEST(WaitOnTheDesktop, TheStatusBarSaysThatTheWindowWaitsBeforeAnyClick) {
    const Gwysim gateway;
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(startOffline(program, gateway));
    EXPECT_FALSE(busyNoticeShown(program.places()));
    gateway.pause();
    ASSERT_NO_FATAL_FAILURE(connect(program));
    bool noticeDuringTheWait = false;
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        noticeDuringTheWait =
            noticeDuringTheWait || (windowShown(ps, "frmMessage:") && busyNoticeShown(ps));
        return retryQuestionUp(ps);
    })) << program.placesText();
    EXPECT_TRUE(noticeDuringTheWait) << "the window said that it waits";
    ASSERT_TRUE(answerRetryQuestion(program, "Escape")) << program.placesText();
    EXPECT_TRUE(program.waitFor([](const auto& ps) { return offline(ps) && !busyNoticeShown(ps); }))
        << program.placesText();
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}

// ---- the progress window of a transfer ---------------------------------------------------------

struct TransferCase {
    const char* name;
    const char* command; // the toolbar button
    const char* window;  // the progress window's title
    Hand hand;
};

std::ostream& operator<<(std::ostream& out, const TransferCase& c) {
    return out << c.name;
}

class TransferWindow : public ::testing::TestWithParam<TransferCase> {};

// Online on a gateway that answers at line speed, Scan or Apply; the progress window is closed or
// minimised by the person while the configuration goes over the line. It stays on the screen, not
// minimised, the window says that it takes nothing, and the transfer ends as when it is left
// alone: the window goes, and the main window takes input again.
TEST_P(TransferWindow, StaysOnTheScreenUntilTheTransferEnds) {
    const TransferCase& c = GetParam();
    const Gwysim gateway({"--pace"});
    DesktopProgram program;
    // Scan asks first whether to save the configuration the window shows: No.
    ASSERT_NO_FATAL_FAILURE(startOffline(program, gateway, "QMessageBox:n"));
    ASSERT_NO_FATAL_FAILURE(connect(program));
    ASSERT_TRUE(program.waitFor(online)) << program.placesText();
    const auto transferEnded = [](const std::string& button) {
        return [button](const auto& ps) {
            return !qel::test::findPlace(ps, "window", "ProgressForm:", true) && online(ps) &&
                   mainTakesInput(ps) && hasPlace(ps, "button", button, 'e') &&
                   !busyNoticeShown(ps);
        };
    };
    // What Apply writes is the gateway's own configuration, scanned first.
    if (std::string(c.command) == "Apply") {
        const auto scan = program.waitForPlace("button", "tbToolBar/Scan");
        ASSERT_TRUE(scan);
        ASSERT_TRUE(program.clickUntilTaken(*scan, [](const auto& ps) {
            return windowShown(ps, "ProgressForm: Upload");
        })) << program.placesText();
        ASSERT_TRUE(program.waitFor(transferEnded("tbToolBar/Apply"))) << program.placesText();
    }
    const std::string command = std::string("tbToolBar/") + c.command;
    const auto button = program.waitForPlace("button", command);
    ASSERT_TRUE(button);
    const std::string progress = std::string("ProgressForm: ") + c.window;
    ASSERT_TRUE(program.clickUntilTaken(*button, [&](const auto& ps) {
        return windowShown(ps, progress);
    })) << program.placesText();
    pause(300);
    ASSERT_NO_FATAL_FAILURE(actOn(program, QString("^%1$").arg(c.window), c.hand));
    pause(700);
    const std::vector<Place> after = program.places();
    program.shot("after-the-hand");
    const bool ended = mainTakesInput(after);
    EXPECT_TRUE(windowShown(after, progress) || ended)
        << "the window stays while its transfer runs; " << qel::test::describe(after);
    // A close refused is told at once; a minimised window only comes back.
    if (!ended && (c.hand == Hand::TitleBarX || c.hand == Hand::AltF4)) {
        EXPECT_TRUE(busyNoticeShown(after)) << qel::test::describe(after);
    }
    ASSERT_TRUE(program.waitFor(transferEnded(command)))
        << "the transfer ends and the window takes input again; " << program.placesText();
    EXPECT_FALSE(hasPlace(program.places(), "window", "frmError:"));
    program.shot("ended");
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}

INSTANTIATE_TEST_SUITE_P(
    Hands, TransferWindow,
    ::testing::Values(TransferCase{"ScanLeftAlone", "Scan", "Upload", Hand::Leaves},
                      TransferCase{"ScanTitleBarX", "Scan", "Upload", Hand::TitleBarX},
                      TransferCase{"ScanAltF4", "Scan", "Upload", Hand::AltF4},
                      TransferCase{"ScanMinimised", "Scan", "Upload", Hand::Minimises},
                      TransferCase{"ApplyTitleBarX", "Apply", "Download", Hand::TitleBarX}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a press held across the start of a command ------------------------------------------------

namespace {

std::optional<Place> splitter(const std::vector<Place>& ps) {
    return qel::test::findPlace(ps, "splitter", "frmMain/sbSplitterBar");
}

// The middle of the splitter lies between the tree and the grid: the panes follow it.
bool splitterInItsGap(const DesktopProgram& program) {
    const std::vector<Place> ps = program.places();
    const auto bar = splitter(ps);
    const auto node = qel::test::findPlace(ps, "tree", "tvTreeView/Fieldbus interface");
    const auto cell = qel::test::findPlace(ps, "cell", "MSFlexGrid1/Fieldbus address");
    if (!bar || !node || !cell || bar->has('d'))
        return false;
    const int middle = bar->x + bar->w / 2;
    return node->x + node->w <= middle + 2 && middle <= cell->x;
}

// Presses on the splitter's middle and moves it by dx in steps, as a hand does.
void pressAndDrag(const DesktopProgram& program, const Place& bar, int dx) {
    const QPoint from = bar.centre();
    program.desktop().xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
    pause(300);
    program.desktop().xdotool({"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        pause(150);
        program.desktop().xdotool(
            {"mousemove", QString::number(from.x() + dx * step / 4), QString::number(from.y())});
    }
    pause(300);
}

} // namespace

class HeldPress : public ::testing::TestWithParam<bool> {};

// Online on a gateway that answers at line speed: the splitter between the tree and the grid
// pressed and moved 60 pixels to the right; with the button still down, Scan chosen from the
// keyboard (Alt+T, S), and the button released while the configuration comes over the line.
// After the upload nothing is dragged any more, the panes stand where the bar was taken to, and the
// bar drags from its gap again. Without a command (the control) the same hand moves the panes.
TEST_P(HeldPress, ASplitterReleasedDuringAScanIsDroppedAndDragsAgain) {
    const bool scan = GetParam();
    const Gwysim gateway({"--pace"});
    DesktopProgram program;
    ASSERT_NO_FATAL_FAILURE(startOffline(program, gateway, "QMessageBox:n"));
    ASSERT_NO_FATAL_FAILURE(connect(program));
    ASSERT_TRUE(program.waitFor(online)) << program.placesText();
    ASSERT_TRUE(program.waitFor([&](const auto&) { return splitterInItsGap(program); }))
        << program.placesText();
    const Place before = *splitter(program.places());

    ASSERT_NO_FATAL_FAILURE(pressAndDrag(program, before, 60));
    EXPECT_TRUE(program.waitFor([](const auto& ps) {
        const auto bar = splitter(ps);
        return bar && bar->has('d');
    })) << "the bar follows the hand; "
        << program.placesText();
    if (scan) {
        // Keys sent as they are: xdotool's clearing of modifiers would let go of the button too.
        program.desktop().xdotool({"key", "alt+t"});
        pause(kKeyPauseMs);
        program.desktop().xdotool({"key", "s"});
        ASSERT_TRUE(program.waitFor([](const auto& ps) {
            return windowShown(ps, "ProgressForm: Upload");
        })) << program.placesText();
        pause(500);
        program.shot("held-during-the-upload");
    }
    program.desktop().xdotool({"mouseup", "1"});
    ASSERT_TRUE(program.waitFor([](const auto& ps) {
        return online(ps) && mainTakesInput(ps) &&
               !qel::test::findPlace(ps, "window", "ProgressForm:", true) && !busyNoticeShown(ps);
    })) << program.placesText();
    program.shot("after");
    ASSERT_TRUE(program.waitFor([&](const auto&) { return splitterInItsGap(program); }))
        << "nothing is dragged any more and the bar stands in its gap; " << program.placesText();
    const Place dropped = *splitter(program.places());
    EXPECT_GE(dropped.x, before.x + 30) << "the panes follow where the bar was taken";

    // The bar drags from its gap again.
    ASSERT_NO_FATAL_FAILURE(pressAndDrag(program, dropped, -80));
    program.desktop().xdotool({"mouseup", "1"});
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        const auto bar = splitter(ps);
        return bar && bar->x <= dropped.x - 40 && splitterInItsGap(program);
    })) << program.placesText();
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldPress, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Scan" : "NoCommand"; });
