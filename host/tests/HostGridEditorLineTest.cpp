// The grid's editor in the main window with the real plug-in, online with a simulated gateway on
// a pseudo-terminal, typed into at a person's pace while the poll runs on its own timers.
#include "MainWindowDriving.h"
#include "StepsWhileWaiting.h"

#include "GatewaySimulator.h"
#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/EditBox.h"
#include "grid/MyText.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "testing/PromptExpectations.h"
#include "testing/TestEnvironment.h"
#include "testing/UnansweredPrompts.h"

#include "platform/Prompts.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kConnect = 58;
// A person's pace: a key every 0.8 s.
constexpr int kKeyPause = 800;

class GridEditorOnline : public hosttest::RealMainWindow {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start()) << sim.errorText();
        ports = std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", sim.devicePath());
        RealMainWindow::SetUp();
    }
    // The simulator's port from the Ports menu, then Connect on the toolbar.
    void goOnline() {
        hosttest::expectNoModal([&] {
            main->mnuPorts_Click();
            QAction* port = nullptr;
            static_cast<void>(QTest::qWaitFor(
                [&] {
                    for (QAction* a : main->mnuPortsChild)
                        if (a != nullptr && a->text().toStdString() == sim.devicePath())
                            port = a;
                    return port != nullptr;
                },
                3000));
            ASSERT_NE(port, nullptr) << "the Ports menu lists the simulator's terminal";
            port->trigger();
            QAction* connect = main->optionButton(kConnect);
            ASSERT_NE(connect, nullptr);
            QWidget* button = main->tbToolBar->widgetForAction(connect);
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        ASSERT_TRUE(main->Online);
        // The connection's wait window had the keyboard; the window manager gives it back.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void clickNode(const QString& text) {
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
            if ((*it)->text(0) == text) {
                mouseClick(*it);
                return;
            }
        FAIL() << "no node " << text.toStdString();
    }
    std::string storedAddress() const {
        const pugi::xml_node fieldbus =
            qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element());
        return qel::FindByAttribute("Name", "[FieldbusAddress]", fieldbus)
            .attribute("Value")
            .value();
    }
    QLineEdit* editor() const { return main->tbTabulon->editBox()->myText()->textBox(); }
    QString panelPicture() const {
        return main->findChild<QLabel*>("ConnectionPicture")->property("picture").toString();
    }
    // One key into whatever holds the keyboard, after a person's pause.
    static void keyAtPace(Qt::Key key) {
        QTest::qWait(kKeyPause);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard";
        QTest::keyClick(focus, key);
    }

    qel::sim::GatewaySimulator sim;
    std::unique_ptr<qel::test::ScopedEnv> ports;
};

// The line goes while the Fieldbus address is typed: the link's box about the lost connection
// comes up by itself over the half-typed "12" of "125". The box is answered with Enter; the typing
// goes on in the same editor and Enter stores the whole value, which the plug-in holds as a change.
TEST_F(GridEditorOnline, ABoxAboutTheLostLineLeavesTheEditToGoOn) {
    goOnline();
    // The poll answer after connecting has been applied: later ones equal it until the line goes.
    QTest::qWait(main->PollTime + 1000);
    ASSERT_EQ(panelPicture(), "On");
    clickNode("Fieldbus interface");
    const std::string before = storedAddress();
    clickRow("Fieldbus address");
    ASSERT_EQ(main->tbTabulon->SelectedName(), "Fieldbus address");

    // The box shows while the poll's action runs: it is looked at and answered from a timer, as
    // a person does while the program waits for the answer.
    const qel::test::RealPrompts real;
    QString boxText;
    QString typedWhenBoxCame;
    std::string storedWhenBoxCame;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isActiveWindow() || !boxText.isEmpty())
            return;
        boxText = box->text();
        typedWhenBoxCame = editor()->text();
        storedWhenBoxCame = storedAddress();
        // The Enter meant for the row closes the box as it goes down. The box has gone when the
        // key comes up, so the display server gives the release to the main window, to the
        // editor that holds its keyboard, before the window manager has made it active again.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return);
        QTimer::singleShot(0, main.get(), [this] {
            if (QWidget* focus = main->focusWidget())
                QTest::keyRelease(focus, Qt::Key_Return);
            QApplication::setActiveWindow(main.get());
        });
    });
    watch.start(10);

    keyAtPace(Qt::Key_1);
    keyAtPace(Qt::Key_2);
    ASSERT_EQ(QApplication::focusWidget(), editor());
    sim.closeLine();
    // The person waits for the next key while the poll finds the line gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxText.isEmpty(); }, main->PollTime + 3000))
        << "the link's box came";
    EXPECT_TRUE(boxText.contains("lost")) << boxText.toStdString();
    EXPECT_EQ(typedWhenBoxCame, "12");
    EXPECT_EQ(storedWhenBoxCame, before) << "nothing is committed for the box";
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    EXPECT_EQ(panelPicture(), "Off");

    QTest::qWait(kKeyPause);
    EXPECT_EQ(QApplication::focusWidget(), editor()) << "the editor has the keyboard again";
    EXPECT_EQ(editor()->text(), "12");
    keyAtPace(Qt::Key_5);
    keyAtPace(Qt::Key_Return);
    EXPECT_EQ(storedAddress(), "125");
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "125");
    watch.stop();

    // The plug-in holds the change: closing asks to save it.
    closeDecliningToSave();
}

// Online: the list of the line's Parity is opened right after connecting and left open while the
// poll's first answer on the working link comes in; the item picked then at a person's pace is the
// value, as it would be at once.
TEST_F(GridEditorOnline, AnItemPickedFromAListLeftOpenAcrossAPollIsTaken) {
    goOnline();
    clickNode("Sub-network interface");
    pickFromAListOpenAcrossAPoll("Parity", "Even", "2");
    EXPECT_EQ(main->tbTabulon->Value("Parity"), "2");
    EXPECT_EQ(panelPicture(), "On");
    closeDecliningToSave();
}

// The same with a gateway that does not answer, its port chosen while offline: Connect waits for it
// under its wait box, and the main window takes no clicks and keys meanwhile.
class GridEditorWhileConnecting : public GridEditorOnline {
protected:
    void SetUp() override {
        GridEditorOnline::SetUp();
        if (HasFatalFailure())
            return;
        qel::sim::FaultRule silent;
        silent.silent = true;
        sim.addFault(silent);
        // Only Connect waits: the poll stays still.
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer, &main->Timer2})
            t->setManual(true);
        hosttest::expectNoModal([&] {
            main->mnuPorts_Click();
            QAction* port = nullptr;
            for (QAction* a : main->mnuPortsChild)
                if (a != nullptr && a->text().toStdString() == sim.devicePath())
                    port = a;
            ASSERT_NE(port, nullptr) << "the Ports menu lists the simulator's terminal";
            port->trigger();
        });
        // Trying the gateway again is answered Retry until the steps are done, then Cancel.
        qel::setPromptHandler([this](const qel::Prompt& p) {
            qel::PromptAnswer a = qel::defaultAnswer(p);
            if (p.kind == qel::Prompt::Kind::Message && (p.style & 0xF) == qel::mb::RetryCancel)
                a.button = stepsDone || ++retries > 60 ? qel::mb::Cancel : qel::mb::Retry;
            else
                prompts.push_back(p.text);
            return a;
        });
    }
    void TearDown() override {
        qel::setPromptHandler({});
        GridEditorOnline::TearDown();
    }
    // Clicks Connect on the toolbar and, once its wait box is up, takes the steps one after the
    // other at a person's pace while it waits; back when Connect has ended.
    void clickConnectWhile(const std::vector<std::function<void()>>& steps) {
        hosttest::stepsWhileWaiting(*main, steps, kKeyPause, stepsDone, [&] {
            QTest::mouseClick(main->tbToolBar->widgetForAction(main->optionButton(kConnect)),
                              Qt::LeftButton);
        });
        ASSERT_TRUE(stepsDone) << "Connect ended before the steps were taken";
        ASSERT_FALSE(main->Online);
    }
    static void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard";
        QTest::keyClick(focus, key, modifiers);
    }

    bool stepsDone = false;
    int retries = 0;
    std::vector<std::string> prompts;
};

// Slave address 7 stored; its row clicked, all of it selected and 4 typed at a person's pace, no
// Enter, then Connect clicked, which takes the 4 in as every command takes what is being typed.
// While Connect waits the person goes on typing, 2 then 5 at a person's pace: each key is refused
// with the warning and the notice, and the editor keeps its 4 and its cursor. Once the wait has
// ended the notice goes and the row's editor still shows 4, the cursor after it; the row clicked
// and 42 typed then give the value the person meant.
TEST_F(GridEditorWhileConnecting, KeysTypedDuringTheWaitAreRefusedAndTypingGoesOnAfterIt) {
    mouseClick(nodeOfType("Node"));
    typeIntoRow("Slave address", "7");
    ASSERT_EQ(selectedValue("Slave address"), "7");
    clickRow("Slave address");
    keyToFocus(Qt::Key_A, Qt::ControlModifier);
    keyAtPace(Qt::Key_4);
    ASSERT_EQ(QApplication::focusWidget(), editor());
    ASSERT_EQ(editor()->text(), "4");
    ASSERT_EQ(selectedValue("Slave address"), "7");

    hosttest::RefusalWatch refusals(*main);
    const auto typedAndRefused = [&](Qt::Key key) {
        refusals.expectRefused("a key", [&] { keyToFocus(key); });
        EXPECT_EQ(editor()->text(), "4");
        EXPECT_EQ(editor()->cursorPosition(), 1);
    };
    ASSERT_NO_FATAL_FAILURE(clickConnectWhile({
        [&] { typedAndRefused(Qt::Key_2); },
        [&] { typedAndRefused(Qt::Key_5); },
        [&] {
            EXPECT_TRUE(refusals.noticeShown()) << "gone during the wait";
            main->grab().save(QString::fromStdString(
                (qel::test::artifactDir() / "frmMain_keys_refused_during_connect.png").string()));
        },
    }));
    EXPECT_TRUE(refusals.noticeGoesAway());
    // The person looks at the row before the next key.
    QTest::qWait(kKeyPause);
    EXPECT_EQ(main->tbTabulon->SelectedName(), "Slave address");
    EXPECT_TRUE(editor()->isVisible());
    EXPECT_EQ(editor()->text(), "4");
    EXPECT_EQ(editor()->cursorPosition(), 1);
    EXPECT_EQ(selectedValue("Slave address"), "4") << "taken in by the click on Connect";
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    clickRow("Slave address");
    keyAtPace(Qt::Key_4);
    keyAtPace(Qt::Key_2);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(editor()->text(), "42");
    keyAtPace(Qt::Key_Return);
    EXPECT_EQ(selectedValue("Slave address"), "42");
    EXPECT_EQ(main->tbTabulon->Value("Slave address"), "42");
    EXPECT_EQ(refusals.beeps(), 2);
    EXPECT_TRUE(prompts.empty()) << prompts.front();
}

} // namespace
