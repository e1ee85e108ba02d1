// The mailbox messages' switch rows in the main window with the real plug-in of the "mbxedit"
// start: two rows of the same label (a copy of a message, made a definition of its own) each
// switch their own message, and neither takes a switch while an action runs; a message cut and
// pasted or copied keeps its switch, and no row outlives its message; another fieldbus type asks
// before it gives up what the user set for the messages, and the way back ends at the same
// messages whether it went through a file or not.
#include "ConfigurationFile.h"
#include "FileMenu.h"
#include "MainWindowDriving.h"
#include "MenuChoice.h"
#include "RecordingPlugIn.h"
#include "StepsWhileWaiting.h"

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
        // Back in the main window, as after a file window or a question has closed.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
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

    // The messages as the tree names them, in its order.
    std::vector<std::string> treeNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < count("Mailbox"); ++i)
            out.push_back(treeName(i));
        return out;
    }
    // The switch of each message of the tree, as switchOf gives it.
    std::vector<std::string> switchesOfTree() const {
        std::vector<std::string> out;
        for (int i = 0; i < count("Mailbox"); ++i)
            out.push_back(switchOf(i));
        return out;
    }
    // The labels of all the grid's switch rows of the Fieldbus device, top to bottom.
    std::vector<std::string> switchLabels() {
        clickNode("Fieldbus");
        std::vector<std::string> out;
        const pugi::xml_node definitions =
            qel::FindByAttribute("Type", "Fieldbus", main->OptionsDoc->document_element());
        for (pugi::xml_node d : definitions.children())
            if (std::string(d.attribute("Name").value()).starts_with(kSwitch))
                out.push_back(d.child("DisplayName").text().get());
        // Each has its row in the grid.
        for (const std::string& label : out)
            EXPECT_EQ(switchRows(QString::fromStdString(label)).size(), 1u) << label;
        return out;
    }
    // The Message ID of each message the file holds, in the file's order.
    static std::vector<int> messagesInFile(const fs::path& file) {
        const std::string image = hosttest::readFile(file);
        std::vector<int> ids;
        if (image.size() != 16368u) {
            ADD_FAILURE() << file << " holds " << image.size() << " bytes";
            return ids;
        }
        const auto word = [&](size_t at) {
            return static_cast<uint8_t>(image[at]) << 8 | static_cast<uint8_t>(image[at + 1]);
        };
        for (int j = 0; j < word(0x3000) && j < 14; ++j)
            ids.push_back(word(0x3002 + 288 * static_cast<size_t>(j)));
        return ids;
    }
    // The fieldbus type chosen in the grid with the key of its first letter.
    void chooseType(const char* key) {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        clickNode("Fieldbus");
        goToRow("Fieldbus type");
        QTest::keyClicks(QApplication::focusWidget(), key);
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

// The second row switched while the poll's action lets window events run: the click on the row
// and F4 for its list are refused with the warning and the notice, no list opens and neither
// message changes. Switched once the action has ended, the value reaches that row's message alone.
TEST_F(AlikeRows, ARowSwitchedWhileAnActionRunsIsRefusedAndReachesItsOwnMessageWhenSwitchedAfter) {
    ASSERT_NO_FATAL_FAILURE(copyTcpIpSettings());
    auto* watch = hosttest::recordCalls(main->DeviceConfig);
    hosttest::RefusalWatch refusals(*main);
    const QComboBox* combo = main->tbTabulon->editBox()->myCombo()->combo();
    bool switched = false;
    watch->during = [&](int32_t index) {
        EXPECT_EQ(index, -18);
        ASSERT_TRUE(main->InAction);
        switched = true;
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        refusals.expectRefused("a click on the second row", [&] { clickSwitchRow(kTcpIp, 1); });
        refusals.expectRefused("F4", [&] {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        });
        EXPECT_FALSE(combo->view()->window()->isVisible()) << "the list opened";
    };
    hosttest::expectNoModal([&] { main->Timer1_Timer(); });
    ASSERT_TRUE(switched);
    EXPECT_TRUE(refusals.noticeGoesAway());
    QTest::qWait(300);
    EXPECT_EQ(std::ranges::count(watch->actions, -12), 0);
    EXPECT_EQ(switchValue(0), "0");
    EXPECT_EQ(switchValue(1), "0");
    EXPECT_EQ(shown(1), "Enabled");

    ASSERT_NO_FATAL_FAILURE(pick(1, "Disabled"));
    EXPECT_EQ(switchValue(1), "1") << "the second row's message is switched off";
    EXPECT_EQ(switchValue(0), "0") << "the first row's message is left as it was";
    refill();
    EXPECT_EQ(shown(0), "Enabled");
    EXPECT_EQ(shown(1), "Disabled");
    EXPECT_EQ(refusals.beeps(), 2);
}

const std::string kStart = "Start of initialisation";
const std::string kModule = "Module initialisation";
const std::string kTcp = "TCP/IP settings";
const std::string kModbus = "Modbus TCP settings";
const std::string kArea = "Area lengths";
const std::string kEnd = "End of initialisation";

// A message cut and pasted in front of "Module initialisation" is moved: it keeps its name and
// its switch, the tree holds as many messages as before, and no switch row stays behind once its
// message is cut. Switched off, it stays out of the file, the warning before Save says where a
// reading puts it back, and the file opened again shows it there, switched off; switched on, it
// is written where it now stands. A message switched off and left in its place stays out of the
// file the same way.
TEST_F(AlikeRows, AMessageMovedByCutAndPasteKeepsItsNameAndItsSwitch) {
    struct Case {
        std::string message;
        bool off;
        bool moved;
        std::vector<std::string> tree;    // the messages after the paste
        std::vector<std::string> warning; // its lines; none: no warning before Save
        std::vector<int> inFile;          // the Message IDs the file holds
        std::vector<std::string> reopened;
    };
    const std::vector<Case> cases = {
        {kTcp,
         true,
         true,
         {kStart, kTcp, kModule, kModbus, kArea, kEnd},
         {"TCP/IP settings (mailbox message 2): it is switched off, so the gateway does not hold "
          "it, and a reading puts it back as mailbox message 3"},
         {1, 2, 4, 5, 6},
         {kStart, kModule, kTcp, kModbus, kArea, kEnd}},
        {kArea,
         false,
         true,
         {kStart, kArea, kModule, kTcp, kModbus, kEnd},
         {},
         {1, 5, 2, 3, 4, 6},
         {kStart, kArea, kModule, kTcp, kModbus, kEnd}},
        {kTcp,
         true,
         false,
         {kStart, kModule, kTcp, kModbus, kArea, kEnd},
         {},
         {1, 2, 4, 5, 6},
         {kStart, kModule, kTcp, kModbus, kArea, kEnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + (c.off ? " off" : " on") + (c.moved ? ", moved" : ""));
        if (&c != &cases.front()) {
            qel::ExpectPrompts prompts;
            hosttest::choose(*main, main->mnuFile, main->mnuFileNew);
        }
        ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
        if (c.off) {
            ASSERT_NO_FATAL_FAILURE(pick(QString::fromStdString(c.message), 0, "Disabled"));
        }
        if (c.moved) {
            const std::vector<std::string> before = treeNames();
            clickNode("Mailbox",
                      static_cast<int>(std::ranges::find(before, c.message) - before.begin()));
            chooseFromNodeMenu("Cut");
            ASSERT_EQ(count("Mailbox"), 5);
            EXPECT_EQ(std::ranges::count(switchLabels(), c.message), 0)
                << "no row stays behind for the message cut";
            clickNode("Mailbox", 1);
            ASSERT_EQ(treeName(1), kModule);
            chooseFromNodeMenu("Paste Before");
        }
        EXPECT_EQ(treeNames(), c.tree);
        const int place = static_cast<int>(std::ranges::find(c.tree, c.message) - c.tree.begin());
        EXPECT_EQ(switchOf(place), c.off ? "1" : "0") << "the message keeps its switch";
        EXPECT_EQ(switchLabels().size(), 3u) << "a row for each message that may be switched";
        EXPECT_EQ(std::ranges::count(switchLabels(), c.message), 1);
        screenshot(("grid-moved-" + std::to_string(&c - cases.data()) + ".png").c_str());

        const fs::path file = dir.path() / ("moved-" + std::to_string(&c - cases.data()) + ".cfg");
        if (c.warning.empty()) {
            ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, file));
        } else {
            EXPECT_EQ(saveAsWarned(file.filename().string()), c.warning);
        }
        EXPECT_EQ(messagesInFile(file), c.inFile);
        ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, file));
        EXPECT_EQ(treeNames(), c.reopened);
        const int back =
            static_cast<int>(std::ranges::find(c.reopened, c.message) - c.reopened.begin());
        EXPECT_EQ(switchOf(back), c.off ? "1" : "0") << "the file opened again";
    }
}

// A copy of a message switched off is pasted switched off, as a message of its own with a row of
// its own: in the same configuration, and, as the clipboard outlives it, in a new one. There a
// message cut from the first takes its own place and name where the new configuration lacks it.
TEST_F(AlikeRows, ACopyOfAMessageSwitchedOffIsPastedSwitchedOff) {
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    ASSERT_NO_FATAL_FAILURE(pick(kTcpIp, 0, "Disabled"));
    clickNode("Mailbox", 2);
    ASSERT_EQ(treeName(2), kTcp);
    chooseFromNodeMenu("Copy");
    clickNode("Mailbox", 5);
    chooseFromNodeMenu("Paste Before");
    ASSERT_EQ(count("Mailbox"), 7);
    const std::string copy = treeName(5);
    EXPECT_NE(copy, kTcp) << "the copy is a message of its own";
    EXPECT_EQ(switchesOfTree(),
              (std::vector<std::string>{"(none)", "(none)", "1", "0", "0", "1", "(none)"}));
    EXPECT_EQ(std::ranges::count(switchLabels(), copy), 1);
    EXPECT_EQ(saveAsWarned("copy.cfg"),
              std::vector<std::string>{copy + " (mailbox message 6): it is switched off, so the "
                                              "gateway does not hold it, and a reading does not "
                                              "put it back"});
    EXPECT_EQ(messagesInFile(main->FilePath), (std::vector<int>{1, 2, 4, 5, 6}));

    // The message itself cut, and pasted into a new configuration: a copy beside the message of
    // the same name there, and the message itself where that one was deleted.
    clickNode("Mailbox", 2);
    chooseFromNodeMenu("Cut");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("", qel::mb::No);
        hosttest::choose(*main, main->mnuFile, main->mnuFileNew);
    }
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    clickNode("Mailbox", 5);
    chooseFromNodeMenu("Paste Before");
    ASSERT_EQ(count("Mailbox"), 7);
    EXPECT_NE(treeName(5), kTcp);
    EXPECT_EQ(switchOf(5), "1");
    EXPECT_EQ(switchOf(2), "0") << "the message of the new configuration is left as it was";
    clickNode("Mailbox", 2);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("Do you really want to delete", qel::mb::Yes);
        chooseFromNodeMenu("Delete");
    }
    ASSERT_EQ(count("Mailbox"), 6);
    clickNode("Mailbox", 1);
    chooseFromNodeMenu("Paste Before");
    ASSERT_EQ(count("Mailbox"), 7);
    EXPECT_EQ(treeName(1), kTcp);
    EXPECT_EQ(switchOf(1), "1");
    EXPECT_EQ(switchLabels().size(), 4u);
}

// A message switched off whose switch is taken away in the message editor stays switched off, by
// its row, until the user switches it on there: no message the user switched off reaches the file
// without the user's word. Switched on, it loses its row with the switch and is written.
TEST_F(AlikeRows, AMessageSwitchedOffStaysOffUntilSwitchedOnWhenTheEditorTakesItsSwitch) {
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    ASSERT_NO_FATAL_FAILURE(pick(kTcpIp, 0, "Disabled"));
    clickNode("Mailbox", 2);
    chooseFromNodeMenu("Edit Mailbox Message...", "frmMailboxEdit", [](QWidget* w) {
        auto* allow = w->findChild<QCheckBox*>("chkUserEnable");
        ASSERT_TRUE(allow->isChecked());
        QTest::mouseClick(allow, Qt::LeftButton, {}, QPoint(8, allow->height() / 2));
        ASSERT_FALSE(allow->isChecked());
        hosttest::okByFileMenu(w);
    });
    EXPECT_EQ(switchOf(2), "1");
    EXPECT_EQ(std::ranges::count(switchLabels(), kTcp), 1);
    const fs::path off = dir.path() / "off.cfg";
    ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, off));
    EXPECT_EQ(messagesInFile(off), (std::vector<int>{1, 2, 4, 5, 6}));

    ASSERT_NO_FATAL_FAILURE(pick(kTcpIp, 0, "Enabled"));
    EXPECT_EQ(switchOf(2), "(none)");
    EXPECT_EQ(std::ranges::count(switchLabels(), kTcp), 0);
    const fs::path on = dir.path() / "on.cfg";
    ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, on));
    EXPECT_EQ(messagesInFile(on), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// Another fieldbus type starts the mailbox messages anew: where that gives up values typed for
// the messages' fields or messages switched off, the user is asked first, each named as the grid
// and the tree show it. Cancel keeps the type, the values and the switches; OK goes on, and the way
// back starts from the definitions. Nothing set by the user: no question.
TEST_F(AlikeRows, AnotherFieldbusTypeAsksBeforeGivingUpWhatWasSetForTheMessages) {
    struct Case {
        const char* key; // the first letter of the type chosen
        std::string type;
        std::vector<std::pair<QString, std::string>> typed; // rows and the text typed into them
        bool tcpIpOff;
        bool copyPasted;   // a copy of "Area lengths" pasted before the last message
        std::string lines; // the question's list; empty: no question
    };
    const std::vector<std::pair<QString, std::string>> typed = {{"IP address", "10.1.2.3"},
                                                                {"Device code", "0x1234"}};
    // The fields in the order of their definitions.
    const std::string values = "\n\nDevice code: 0x1234\nIP address: 10.1.2.3\n\n";
    const std::vector<Case> cases = {
        {"P", "1", typed, false, false, values},
        {"E", "6", typed, false, false, values},
        {"D", "2", typed, false, false, values},
        {"C", "3", {}, true, false, "\n\nTCP/IP settings (mailbox message 3): switched off\n\n"},
        {"P",
         "1",
         {{"IO sizes", "U"}, {"IO Size In", "0x10"}},
         false,
         true,
         "\n\nMailbox 1 (mailbox message 6): a message added to the fieldbus type's own\n"
         "IO Size In: 0x0010\n\n"},
        {"P", "1", {}, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + (c.typed.empty() ? "" : ", values typed") +
                     (c.tcpIpOff ? ", TCP/IP settings off" : ""));
        if (&c != &cases.front()) {
            qel::ExpectPrompts prompts;
            prompts.expectMessage("", qel::mb::No);
            hosttest::choose(*main, main->mnuFile, main->mnuFileNew);
        }
        ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
        for (const auto& [row, text] : c.typed)
            ASSERT_NO_FATAL_FAILURE(typeIntoRow(row, text));
        if (c.tcpIpOff) {
            ASSERT_NO_FATAL_FAILURE(pick(kTcpIp, 0, "Disabled"));
        }
        if (c.copyPasted) {
            clickNode("Mailbox", 4);
            chooseFromNodeMenu("Copy");
            clickNode("Mailbox", 5);
            chooseFromNodeMenu("Paste Before");
        }
        const int messages = count("Mailbox");
        const std::vector<std::string> switches = switchesOfTree();
        const std::string ip = storedValue("IP address");
        const std::string code = storedValue("Device code");
        if (c.typed == typed) {
            ASSERT_EQ(ip, "10.1.2.3");
            ASSERT_EQ(code, "4660");
        }
        if (!c.lines.empty()) {
            {
                qel::ExpectPrompts prompts;
                prompts.expectMessageStyled(
                    c.lines, qel::mb::OKCancel | qel::mb::Exclamation | qel::mb::DefaultButton2,
                    qel::mb::Cancel);
                ASSERT_NO_FATAL_FAILURE(chooseType(c.key));
            }
            EXPECT_EQ(storedValue("Fieldbus type"), "5") << "Cancel keeps the type";
            EXPECT_EQ(count("Mailbox"), messages);
            EXPECT_EQ(switchesOfTree(), switches);
            EXPECT_EQ(storedValue("IP address"), ip);
            EXPECT_EQ(storedValue("Device code"), code);
        }
        {
            qel::ExpectPrompts prompts;
            if (!c.lines.empty())
                prompts.expectMessage(c.lines, qel::mb::OK);
            ASSERT_NO_FATAL_FAILURE(chooseType(c.key));
        }
        EXPECT_EQ(storedValue("Fieldbus type"), c.type);
        EXPECT_EQ(count("Mailbox"), 0);
        {
            qel::ExpectPrompts none;
            ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
        }
        EXPECT_EQ(switchesOfTree(),
                  (std::vector<std::string>{"(none)", "(none)", "0", "0", "0", "(none)"}));
        EXPECT_EQ(storedValue("IP address"), "192.168.0.10");
        EXPECT_EQ(storedValue("Device code"), "2583");
    }
}

// From a file that holds a message switched off and a value typed, another fieldbus type and back
// give the same file whether they are chosen in one session or the other type is saved and opened
// on the way: the messages of the definitions, switched on, with their default values. Cancel at
// the question leaves the configuration unchanged.
TEST_F(AlikeRows, TheWayBackToAFieldbusTypeEndsAtTheSameMessagesWhicheverWayItWent) {
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    ASSERT_NO_FATAL_FAILURE(typeIntoRow("Device code", "0x1234"));
    ASSERT_NO_FATAL_FAILURE(pick(kTcpIp, 0, "Disabled"));
    const fs::path start = dir.path() / "start.cfg";
    ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, start));
    ASSERT_EQ(messagesInFile(start), (std::vector<int>{1, 2, 4, 5, 6}));
    const std::string question = "\n\nTCP/IP settings (mailbox message 3): switched off\n"
                                 "Device code: 0x1234\n\n";

    ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, start));
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(question, qel::mb::Cancel);
        ASSERT_NO_FATAL_FAILURE(chooseType("C"));
    }
    EXPECT_EQ(storedValue("Fieldbus type"), "5");
    EXPECT_EQ(storedValue("Device code"), "4660");
    EXPECT_EQ(switchOf(2), "1");
    {
        qel::ExpectPrompts none; // nothing changed: New asks nothing
        hosttest::choose(*main, main->mnuFile, main->mnuFileNew);
    }

    // In one session.
    ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, start));
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(question, qel::mb::OK);
        ASSERT_NO_FATAL_FAILURE(chooseType("C"));
    }
    ASSERT_EQ(storedValue("Fieldbus type"), "3");
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    EXPECT_EQ(switchOf(2), "0");
    EXPECT_EQ(storedValue("Device code"), "2583");
    const fs::path inSession = dir.path() / "in-session.cfg";
    ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, inSession));

    // Through a file of the other type.
    ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, start));
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(question, qel::mb::OK);
        ASSERT_NO_FATAL_FAILURE(chooseType("C"));
    }
    const fs::path other = dir.path() / "canopen.cfg";
    ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, other));
    ASSERT_NO_FATAL_FAILURE(hosttest::openFile(*main, other));
    ASSERT_NO_FATAL_FAILURE(chooseModbusTcp());
    const fs::path throughFile = dir.path() / "through-file.cfg";
    ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, throughFile));

    EXPECT_EQ(messagesInFile(inSession), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    const std::string a = hosttest::readFile(inSession);
    const std::string b = hosttest::readFile(throughFile);
    ASSERT_EQ(a.size(), b.size());
    const auto differ = std::ranges::mismatch(a, b);
    EXPECT_EQ(differ.in1, a.end()) << "the files differ from byte " << (differ.in1 - a.begin());
}

} // namespace
