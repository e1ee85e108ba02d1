// Two grid rows of the same label in the main window with the real plug-in of the "mbxedit"
// start: a copy of a mailbox message, made a definition of its own, switches on and off by its
// own row, also when it is switched while an action runs.
#include "ConfigurationFile.h"
#include "FileMenu.h"
#include "MainWindowDriving.h"
#include "MenuChoice.h"
#include "RecordingPlugIn.h"

#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/EditBox.h"
#include "grid/MyCombo.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Paths.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const QString kTcpIp = QStringLiteral("TCP/IP settings");
// The Name of a message's switch property: this, then the message's number.
const std::string kSwitch = "PreloadedMailbox";
constexpr int kFrameNumber = 5; // header row of "Frame number" in the message editor

class AlikeRows : public hosttest::RealMainWindow {
protected:
    AlikeRows() { startArguments = {"mbxedit"}; }
    void TearDown() override {
        {
            // Closing may ask whether to write the changed mailbox definitions.
            qel::ScriptedAnswerer answers;
            answers.expectMessage("", qel::mb::No);
            hosttest::RealMainWindow::TearDown();
        }
        // The program's data folder outlives one test: later tests must not find these messages.
        std::error_code ignored;
        fs::remove_all(qel::userDataDir() / "Mailbox", ignored);
    }

    void clickNode(const char* type, int nth = 0) {
        QTreeWidgetItem* node = nodeOfType(type, nth);
        ASSERT_NE(node, nullptr) << type << ' ' << nth;
        mouseClick(node);
        ASSERT_EQ(main->tvTreeView->currentItem(), node);
    }
    // The tree's place among the messages of the one whose switch has that display name.
    int messageSwitchedBy(const QString& displayName) const {
        const pugi::xml_node definition =
            qel::FindByAttribute("Type", "Fieldbus", main->OptionsDoc->document_element())
                .find_child([&](pugi::xml_node d) {
                    return displayName == d.child("DisplayName").text().get();
                });
        return placeOf(definition.attribute("Name").value());
    }
    // The tree's place among the messages of the one switched by that property.
    int placeOf(const std::string& switchName) const {
        const std::string index = switchName.substr(kSwitch.size());
        for (int i = 0; nodeOfType("Mailbox", i) != nullptr; ++i)
            if (qel::FindByAttribute("NodeKey", host::frmMain::keyOf(nodeOfType("Mailbox", i)),
                                     main->ConfigDoc->document_element())
                    .attribute("MailBoxIndex")
                    .value() == index)
                return i;
        return -1;
    }
    int count(const char* type) const {
        int n = 0;
        while (nodeOfType(type, n) != nullptr)
            ++n;
        return n;
    }
    // An item of the selected node's menu, chosen with the mouse; `window` works in the window
    // it opens and ends it.
    void chooseFromNodeMenu(const QString& text, const char* windowName = nullptr,
                            const std::function<void(QWidget*)>& window = {}) {
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        ASSERT_NE(item, nullptr) << text.toStdString() << " is not offered";
        if (windowName == nullptr)
            return hosttest::choose(*main, main->mnuCustom1, item);
        qel::test::driveModal(windowName, window,
                              [&] { hosttest::choose(*main, main->mnuCustom1, item); });
    }
    // The message's header word typed into its row of the message editor, reached with the arrow
    // keys, and the editor left with File > OK.
    void setHeaderWord(int nth, int row, int value) {
        clickNode("Mailbox", nth);
        chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [&](QWidget* w) {
            auto* header = w->findChild<QWidget*>("HeaderEditor")->findChild<QLineEdit*>("Text1");
            header->setFocus();
            for (int i = 0; i < row; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QString::number(value));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            hosttest::okByFileMenu(w);
        });
    }
    void chooseModbusTcp() {
        clickNode("Fieldbus");
        hosttest::expectNoModal([&] {
            goToRow("Fieldbus type");
            QTest::keyClicks(QApplication::focusWidget(), "M");
        });
        ASSERT_EQ(storedValue("Fieldbus type"), "5");
    }
    // What the Fieldbus element holds for the switch of the nth message of the tree: "0"
    // enabled, "1" disabled, "(none)" without a switch.
    std::string switchOf(int nth) const {
        const std::string name =
            kSwitch + qel::FindByAttribute("NodeKey",
                                           host::frmMain::keyOf(nodeOfType("Mailbox", nth)),
                                           main->ConfigDoc->document_element())
                          .attribute("MailBoxIndex")
                          .value();
        const pugi::xml_node definition =
            qel::FindByAttribute("Name", name, main->OptionsDoc->document_element());
        if (!definition)
            return "(none)";
        const pugi::xml_node value = qel::FindByAttribute(
            "Name", name,
            qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element()));
        return value ? value.attribute("Value").value() : definition.child("Default").text().get();
    }
    std::string treeName(int nth) const {
        return nodeOfType("Mailbox", nth)->text(0).toStdString();
    }
    // File > Save As to a new file with the warning before it answered OK; the warning's lines
    // naming the messages.
    std::vector<std::string> saveAsWarned(const std::string& name) {
        const fs::path file = dir.path() / name;
        qel::ScriptedAnswerer answers;
        answers.expect(qel::Prompt::Kind::SaveFile, "",
                       qel::PromptAnswer{qel::mb::OK, file.string(), true});
        answers.expectMessage("will not bring back these parts", qel::mb::OK);
        {
            const hosttest::NameWindowConfirmer nameWindow;
            hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
        }
        EXPECT_EQ(answers.failures(), std::vector<std::string>{});
        EXPECT_EQ(main->FilePath, file.string());
        std::vector<std::string> lines;
        if (answers.seen().size() < 2)
            return lines;
        const std::string text = answers.seen()[1].text;
        // The list stands between the first blank line and the next.
        const size_t from = text.find("\n\n") + 2;
        const std::string list = text.substr(from, text.find("\n\n", from) - from);
        size_t at = 0;
        for (size_t end = list.find('\n'); end != std::string::npos; end = list.find('\n', at)) {
            lines.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        lines.push_back(list.substr(at));
        return lines;
    }

    // "TCP/IP settings" copied and pasted before the message after it, given frame number 2,
    // saved, and opened again with its definitions written: it becomes a message of its own.
    void copyTcpIpSettings() {
        ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
        const int original = messageSwitchedBy(kTcpIp);
        ASSERT_GE(original, 0);
        clickNode("Mailbox", original);
        chooseFromNodeMenu("Copy");
        clickNode("Mailbox", original + 1);
        const int messages = count("Mailbox");
        chooseFromNodeMenu("Paste Before");
        ASSERT_EQ(count("Mailbox"), messages + 1);
        setHeaderWord(original + 1, kFrameNumber, 2);

        const fs::path file = dir.path() / "plant.cfg";
        ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, file));
        ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, file, qel::mb::Yes));
        clickNode("Fieldbus");
        ASSERT_EQ(tcpIpRows().size(), 2u);
        // The property each row stands for: the rows of one label keep the order of their
        // definitions.
        const pugi::xml_node definitions =
            qel::FindByAttribute("Type", "Fieldbus", main->OptionsDoc->document_element());
        int found = 0;
        for (pugi::xml_node d : definitions.children())
            if (kTcpIp == d.child("DisplayName").text().get() && found < 2)
                switches[found++] = d.attribute("Name").value();
        ASSERT_EQ(found, 2);
        ASSERT_NE(switches[0], switches[1]);
    }

    // The grid rows of the messages' switches labelled so, top to bottom ("TCP/IP settings" is
    // also the name of a category among them).
    std::vector<int> switchRows(const QString& label = kTcpIp) const {
        std::vector<int> rows;
        const qel::FlexGrid* g = main->tbTabulon->grid();
        for (int r = 0; r < g->Rows(); ++r)
            if (g->text(r, 1) == label &&
                main->tbTabulon->row(g->rowData(r)).Kind != qel::Tabulon::kCategoryRow)
                rows.push_back(r);
        return rows;
    }
    std::vector<int> tcpIpRows() const { return switchRows(); }
    // What the grid shows on the nth "TCP/IP settings" row.
    std::string shown(int nth) const {
        const std::vector<int> rows = tcpIpRows();
        return nth < static_cast<int>(rows.size())
                   ? main->tbTabulon->grid()->text(rows[static_cast<size_t>(nth)], 2).toStdString()
                   : "(no row)";
    }
    // A click on the value of the nth switch row of that label.
    void clickSwitchRow(const QString& label, int nth) {
        const std::vector<int> rows = switchRows(label);
        ASSERT_LT(nth, static_cast<int>(rows.size())) << label.toStdString();
        const qel::FlexGrid* g = main->tbTabulon->grid();
        const int r = rows[static_cast<size_t>(nth)];
        clickOnTop(main->tbTabulon->grid(), QPoint(g->colPos(2) + g->colWidth(2) / 2,
                                                   r * g->rowHeight() + g->rowHeight() / 2));
    }
    void pick(int nth, const QString& item) { pick(kTcpIp, nth, item); }
    // The nth switch row of that label switched to the item: a click on the row, its list opened
    // with F4, the arrow keys to the item and Enter.
    void pick(const QString& label, int nth, const QString& item) {
        // Back in the main window, as after the message editor or a file window has closed.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        ASSERT_NO_FATAL_FAILURE(clickSwitchRow(label, nth));
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QComboBox* combo = main->tbTabulon->editBox()->myCombo()->combo();
        const int wanted = combo->findText(item);
        ASSERT_GE(wanted, 0) << item.toStdString();
        hosttest::expectNoModal([&] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            ASSERT_TRUE(combo->view()->window()->isVisible()) << "the list opens";
            for (int i = 0; i < combo->count() && combo->view()->currentIndex().row() != wanted;
                 ++i)
                QTest::keyClick(QApplication::focusWidget(),
                                combo->view()->currentIndex().row() < wanted ? Qt::Key_Down
                                                                             : Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_FALSE(combo->view()->window()->isVisible());
    }
    // What the Fieldbus element holds for each message's switch: "0" enabled, "1" disabled.
    std::string switchValue(int nth) const {
        const pugi::xml_node fieldbus =
            qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element());
        const pugi::xml_node value = qel::FindByAttribute("Name", switches[nth], fieldbus);
        if (value)
            return value.attribute("Value").value();
        const pugi::xml_node definition =
            qel::FindByAttribute("Name", switches[nth], main->OptionsDoc->document_element());
        return definition.child("Default").text().get();
    }
    // The grid filled again for the Fieldbus device, through another node.
    void refill() {
        clickNode("Sub-network");
        clickNode("Fieldbus");
    }
    void screenshot(const char* name) {
        EXPECT_TRUE(
            main->grab().save(QString::fromStdString((qel::test::artifactDir() / name).string())));
    }

    qel::test::TempDir dir;
    // The Name of the switch property each "TCP/IP settings" row stands for, the top row's first.
    std::string switches[2];
};

// Each of two messages named alike, the message and its copy, is switched by its own row alone,
// and its row shows what its message holds after the grid is filled again.
TEST_F(AlikeRows, EachRowSwitchesItsOwnMessage) {
    ASSERT_NO_FATAL_FAILURE(copyTcpIpSettings());
    ASSERT_EQ(switchValue(0), "0");
    ASSERT_EQ(switchValue(1), "0");
    screenshot("grid-two-alike-rows.png");

    ASSERT_NO_FATAL_FAILURE(pick(1, "Disabled"));
    EXPECT_EQ(switchValue(1), "1") << "the second row's message is switched off";
    EXPECT_EQ(switchValue(0), "0") << "the first row's message is left as it was";
    refill();
    EXPECT_EQ(shown(0), "Enabled");
    EXPECT_EQ(shown(1), "Disabled") << "the second row's message stays switched off";
    screenshot("grid-two-alike-rows-second-disabled.png");

    ASSERT_NO_FATAL_FAILURE(pick(0, "Disabled"));
    EXPECT_EQ(switchValue(0), "1");
    EXPECT_EQ(switchValue(1), "1");
    ASSERT_NO_FATAL_FAILURE(pick(0, "Enabled"));
    EXPECT_EQ(switchValue(0), "0") << "the first row's message is switched on";
    EXPECT_EQ(switchValue(1), "1") << "the second row's message stays switched off";
    refill();
    EXPECT_EQ(shown(0), "Enabled");
    EXPECT_EQ(shown(1), "Disabled");
}

// A message switched off is not in the gateway's image, so a reading puts it back after the
// module's initialisation: the warning before Save names that message and says so, never the
// message switched on in front of it, and the file opened again shows it where the warning said.
TEST_F(AlikeRows, TheWarningBeforeSaveNamesTheMessageSwitchedOffThatComesBackElsewhere) {
    ASSERT_NO_FATAL_FAILURE(copyTcpIpSettings());
    ASSERT_NO_FATAL_FAILURE(pick(1, "Disabled"));
    ASSERT_NO_FATAL_FAILURE(pick(0, "Disabled"));
    ASSERT_NO_FATAL_FAILURE(pick(0, "Enabled"));
    ASSERT_EQ(switchValue(0), "0");
    ASSERT_EQ(switchValue(1), "1");
    // Start of initialisation, Module initialisation, the message, then its copy.
    ASSERT_EQ(placeOf(switches[0]), 2);
    ASSERT_EQ(placeOf(switches[1]), 3);
    const int messages = count("Mailbox");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(
            "these parts as they are now:\n\nTCP/IP settings (mailbox message 4): "
            "it is switched off, so the gateway does not hold it, and a reading "
            "puts it back as mailbox message 3\n\n",
            qel::mb::OK);
        hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSave);
        ASSERT_EQ(prompts.seen().size(), 1u);
    }
    ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, main->FilePath));
    EXPECT_EQ(count("Mailbox"), messages);
    EXPECT_EQ(placeOf(switches[1]), 2) << "the copy switched off comes back as message 3";
    EXPECT_EQ(placeOf(switches[0]), 3);
    EXPECT_EQ(switchValue(0), "0");
    EXPECT_EQ(switchValue(1), "1");
}

// The values of a message switched off are not in the image: the warning before Save As names the
// message and says a reading puts it back without them, and the file opened again holds the
// definition's values instead, as the warning said.
TEST_F(AlikeRows, TheWarningBeforeSaveNamesAMessageSwitchedOffWhoseValuesDoNotComeBack) {
    struct Case {
        QString message;
        std::vector<std::pair<QString, std::string>> typed; // rows and the text typed into them
        std::string line;
        std::vector<std::pair<std::string, std::string>> reopened; // rows and what they hold
    };
    const std::vector<Case> cases = {
        {kTcpIp,
         {{"IP address", "10.20.30.40"},
          {"Subnet mask", "255.255.0.0"},
          {"Default gateway", "10.20.0.1"}},
         "\n\nTCP/IP settings (mailbox message 3): it is switched off, so the gateway does not "
         "hold it, and a reading puts it back without the values it holds now\n\nChoose OK",
         {{"IP address", "192.168.0.10"},
          {"Subnet mask", "255.255.255.0"},
          {"Default gateway", "0.0.0.0"}}},
        // Put back in front of "TCP/IP settings", after "Module initialisation".
        {"Modbus TCP settings",
         {{"Unit identifier", "5"}},
         "\n\nModbus TCP settings (mailbox message 4): it is switched off, so the gateway does "
         "not hold it, and a reading puts it back as mailbox message 3, without the values it "
         "holds now\n\nChoose OK",
         {{"Unit identifier", "1"}}},
    };
    // Each line says why; the explanation of nodes and folders does not follow a list of messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        if (&c != &cases.front()) {
            // The message switched on again is a change: not saved.
            qel::ExpectPrompts prompts;
            prompts.expectMessage("", qel::mb::No);
            hosttest::choose(*main, main->mnuFile, main->mnuFileNew);
        }
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        clickNode("Fieldbus");
        hosttest::expectNoModal([&] {
            goToRow("Fieldbus type");
            QTest::keyClicks(QApplication::focusWidget(), "M");
        });
        ASSERT_EQ(storedValue("Fieldbus type"), "5");
        for (const auto& [row, text] : c.typed) {
            ASSERT_NO_FATAL_FAILURE(typeIntoRow(row, text));
            ASSERT_EQ(storedValue(row.toStdString()), text);
        }
        ASSERT_NO_FATAL_FAILURE(pick(c.message, 0, "Disabled"));

        const fs::path file = dir.path() / (c.typed.front().first.toStdString() + ".cfg");
        {
            qel::ExpectPrompts prompts;
            prompts.expect(qel::Prompt::Kind::SaveFile, "",
                           qel::PromptAnswer{qel::mb::OK, file.string(), true});
            prompts.expectMessage(c.line, qel::mb::OK);
            const hosttest::NameWindowConfirmer nameWindow;
            hosttest::choose(*main, main->mnuFile, main->mnuFilemnuSaveas);
        }
        ASSERT_EQ(main->FilePath, file.string());
        ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, file));
        clickNode("Fieldbus");
        ASSERT_NO_FATAL_FAILURE(pick(c.message, 0, "Enabled"));
        for (const auto& [row, value] : c.reopened)
            EXPECT_EQ(storedValue(row), value) << row;
    }
}

// Switched off with the values of its definition, a message comes back as it was: Save As warns
// of nothing.
TEST_F(AlikeRows, AMessageSwitchedOffWithItsDefinitionsValuesIsNotNamedBeforeSaving) {
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    ASSERT_NO_FATAL_FAILURE(pick(kTcpIp, 0, "Disabled"));
    ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, dir.path() / "defaults.cfg"));
}

// A copy of a message that may be switched has a switch row of its own as soon as it is pasted,
// named as the tree names the copy, and each row switches the message it is shown for. The warning
// before Save As gives every message listed with the name the tree shows and why, each message
// once.
TEST_F(AlikeRows, APastedCopySwitchesByItsOwnRowAndTheWarningSaysWhyForEachMessage) {
    const QString areaLengths = QStringLiteral("Area lengths");
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    const int end = count("Mailbox") - 1;
    const int original = end - 1;
    ASSERT_EQ(treeName(original), "Area lengths");
    clickNode("Mailbox", original);
    chooseFromNodeMenu("Copy");
    clickNode("Mailbox", end);
    chooseFromNodeMenu("Paste Before");
    ASSERT_EQ(count("Mailbox"), end + 2);
    const int copy = end;
    const std::string copyName = treeName(copy);
    EXPECT_EQ(switchOf(copy), "0") << "the copy has its switch at once, switched on";

    const QString copyRow = QString::fromStdString(copyName);
    clickNode("Fieldbus");
    ASSERT_EQ(switchRows(areaLengths).size(), 1u);
    ASSERT_EQ(switchRows(copyRow).size(), 1u)
        << "a row for each message, named as the tree names it";
    ASSERT_NO_FATAL_FAILURE(pick(copyRow, 0, "Disabled"));
    EXPECT_EQ(switchOf(copy), "1") << "the second row switches the copy";
    EXPECT_EQ(switchOf(original), "0") << "and leaves the message it was copied from";
    screenshot("grid-pasted-copy-switched-off.png");
    EXPECT_EQ(saveAsWarned("copy-off.cfg"),
              std::vector<std::string>{
                  copyName + " (mailbox message " + std::to_string(copy + 1) +
                  "): it is switched off, so the gateway does not hold it, and a reading does "
                  "not put it back"});

    // The copy switched on, the message it was copied from off: reading makes the copy the
    // message of the definition, and the original does not come back.
    ASSERT_NO_FATAL_FAILURE(pick(areaLengths, 0, "Disabled"));
    ASSERT_NO_FATAL_FAILURE(pick(copyRow, 0, "Enabled"));
    EXPECT_EQ(switchOf(original), "1");
    EXPECT_EQ(switchOf(copy), "0");
    EXPECT_EQ(saveAsWarned("original-off.cfg"),
              (std::vector<std::string>{
                  "Area lengths (mailbox message " + std::to_string(original + 1) +
                      "): it is switched off, so the gateway does not hold it, and a reading "
                      "does not put it back",
                  copyName + " (mailbox message " + std::to_string(copy + 1) +
                      "): a reading puts it back as Area lengths"}));
    ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, main->FilePath));
    ASSERT_EQ(count("Mailbox"), end + 1) << "one of the two is not put back";
    EXPECT_EQ(treeName(original), "Area lengths");
    EXPECT_EQ(switchOf(original), "0") << "the copy, switched on";
}

// The messages of the fieldbus type show the names of their definitions in the tree, also after
// another fieldbus type was chosen and this one again.
TEST_F(AlikeRows, TheMessagesShowTheirOwnNamesAlsoAfterAnotherFieldbusTypeAndBack) {
    const std::vector<std::string> names = {
        "Start of initialisation", "Module initialisation", "TCP/IP settings",
        "Modbus TCP settings",     "Area lengths",          "End of initialisation"};
    const auto shownNames = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < count("Mailbox"); ++i)
            out.push_back(treeName(i));
        return out;
    };
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    EXPECT_EQ(shownNames(), names);
    clickNode("Fieldbus");
    hosttest::expectNoModal([&] {
        goToRow("Fieldbus type");
        QTest::keyClicks(QApplication::focusWidget(), "P");
    });
    ASSERT_EQ(storedValue("Fieldbus type"), "1");
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    EXPECT_EQ(shownNames(), names);
}

// A message made in the editor with "Allow user to enable/disable" ticked has its switch row at
// once, named as the message, and that row switches it alone.
TEST_F(AlikeRows, ANewMessageThatMayBeSwitchedHasItsRowAtOnce) {
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    const int end = count("Mailbox") - 1;
    clickNode("Mailbox", end);
    chooseFromNodeMenu("Insert Mailbox Message", "frmMailboxEdit", [](QWidget* w) {
        auto* allow = w->findChild<QCheckBox*>("chkUserEnable");
        QTest::mouseClick(allow, Qt::LeftButton, {}, QPoint(8, allow->height() / 2));
        ASSERT_TRUE(allow->isChecked());
        auto* name = w->findChild<QLineEdit*>("txtName");
        name->setFocus();
        QTest::keyClicks(name, "Pump start");
        hosttest::okByFileMenu(w);
    });
    ASSERT_EQ(count("Mailbox"), end + 2);
    EXPECT_EQ(treeName(end), "Pump start");
    clickNode("Fieldbus");
    ASSERT_EQ(switchRows("Pump start").size(), 1u);
    ASSERT_NO_FATAL_FAILURE(pick("Pump start", 0, "Disabled"));
    EXPECT_EQ(switchOf(end), "1");
    for (int i = 0; i < end; ++i)
        EXPECT_NE(switchOf(i), "1") << i;
}

// The row the user was on comes back after the grid is filled again by the change: the second
// row, not the first of its label.
TEST_F(AlikeRows, TheRowSwitchedStaysCurrentWhenTheGridIsFilledAgain) {
    ASSERT_NO_FATAL_FAILURE(copyTcpIpSettings());
    ASSERT_NO_FATAL_FAILURE(pick(1, "Disabled"));
    ASSERT_EQ(switchValue(1), "1");
    const std::vector<int> rows = tcpIpRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(main->tbTabulon->grid()->row(), rows[1]);
    EXPECT_EQ(main->tbTabulon->editBox()->Text(), "Disabled");
}

// The second row switched while the poll's action lets window events run: the value waits for
// the action's end and then reaches that row's message alone.
TEST_F(AlikeRows, ARowSwitchedWhileAnActionRunsReachesItsOwnMessageAfterIt) {
    ASSERT_NO_FATAL_FAILURE(copyTcpIpSettings());
    auto* watch = hosttest::recordCalls(main->DeviceConfig);
    watch->during = [&](int32_t index) {
        EXPECT_EQ(index, -18);
        ASSERT_TRUE(main->InAction);
        ASSERT_NO_FATAL_FAILURE(pick(1, "Disabled"));
        EXPECT_EQ(switchValue(1), "0") << "held until the action has ended";
    };
    hosttest::expectNoModal([&] {
        main->Timer1_Timer();
        static_cast<void>(
            QTest::qWaitFor([&] { return std::ranges::count(watch->actions, -12) > 0; }, 5000));
    });
    EXPECT_EQ(switchValue(1), "1") << "the second row's message is switched off";
    EXPECT_EQ(switchValue(0), "0") << "the first row's message is left as it was";
    refill();
    EXPECT_EQ(shown(0), "Enabled");
    EXPECT_EQ(shown(1), "Disabled");
}

} // namespace
