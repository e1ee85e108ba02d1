// Texts that the file and the gateway keep only up to a length, and names only in the characters
// of their code page, typed where the user types them in the main window with the real plug-in: a
// node's name in the tree, the configuration's name and the passwords of File > Properties. A
// text the gateway would not keep as typed is refused with a message naming the limit or the
// character; nothing is changed without a word.
#include "ConfigurationFile.h"
#include "FileMenu.h"
#include "MainWindowDriving.h"
#include "MenuChoice.h"

#include "host/frmMain.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using qel::test::driveModal;

// A person's pace: a key every half second, while the program's own timers (the poll) run.
constexpr int kKeyPause = 500;

class TextLimits : public hosttest::RealMainWindow {
protected:
    QLineEdit* labelEditor() const {
        for (QLineEdit* e : main->tvTreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // F2 on the selected node, the name typed over the old one, Enter; each key after pauseMs.
    // Back in the main window first when a dialog (the file dialog of Open) had the keyboard.
    void nameSelectedNode(const QString& name, int pauseMs = 0) {
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        main->tvTreeView->setFocus();
        QTest::keyClick(main->tvTreeView, Qt::Key_F2);
        ASSERT_NE(labelEditor(), nullptr) << "the editor opened";
        QTest::keyClick(labelEditor(), Qt::Key_A, Qt::ControlModifier);
        hosttest::typeText(name, pauseMs);
        QTest::qWait(pauseMs);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    std::string nodeName() const {
        return qel::FindByAttribute("Type", "Node", main->ConfigDoc->document_element())
            .attribute("Name")
            .value();
    }
    // The selected node's menu item of that text, chosen with the mouse.
    void chooseFromNodeMenu(const QString& text) {
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        hosttest::choose(*main, main->mnuCustom1, item);
    }
    // A node comes back from a file only with transactions of its own: a folder of them.
    void giveTheNodeTransactions() {
        mouseClick(nodeOfType("Node"));
        chooseFromNodeMenu("Add Transactions Folder");
        ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000));
        QTest::keyClick(labelEditor(), Qt::Key_Escape); // the folder keeps the name it was given
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    // File > Save As to the file, then File > Open of it.
    void saveAndOpen(const fs::path& file) {
        ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, file));
        hosttest::openFile(*main, file);
    }
    // File > Properties, the name window handled by act.
    void properties(const std::function<void(QWidget*)>& act) {
        driveModal("frmInputCfgName", act,
                   [&] { hosttest::choose(*main, main->mnuFile, main->mnuFileProperties); });
    }
    static void screenshot(QWidget* w, const char* name) {
        EXPECT_TRUE(
            w->grab().save(QString::fromStdString((qel::test::artifactDir() / name).string())));
    }

    qel::test::TempDir dir;
};

// A node's name of 49 characters typed in the tree is refused, naming the 18 the gateway keeps;
// the node keeps its name. One of 18 is taken, and Save + Open brings it back whole, with no
// warning on the way.
TEST_F(TextLimits, ANodeNameLongerThanTheGatewayKeepsIsRefusedAndTheNodeKeepsItsName) {
    giveTheNodeTransactions();
    mouseClick(nodeOfType("Node"));
    const std::string before = nodeName();
    ASSERT_FALSE(before.empty());
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The name \"Circulation pump of the north cooling tower no. 2\" "
                              "has 49 characters, but the gateway keeps a node's name of at "
                              "most 18. The node keeps the name \"" +
                              before + "\"");
        nameSelectedNode("Circulation pump of the north cooling tower no. 2");
        // The name goes in once the closed editor's queued work has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.seen().empty(); }, 5000));
        screenshot(main.get(), "node-name-refused.png");
    }
    EXPECT_EQ(nodeName(), before);
    EXPECT_EQ(main->tvTreeView->currentItem()->text(0).toStdString(), before);

    const std::string kept = "Cooling tower N. 2";
    {
        qel::ExpectPrompts none;
        nameSelectedNode(QString::fromStdString(kept));
        EXPECT_TRUE(QTest::qWaitFor([&] { return nodeName() == kept; }, 5000)) << nodeName();
    }
    saveAndOpen(dir.path() / "names.cfg");
    EXPECT_EQ(nodeName(), kept);
}

// F2 on a node, then on its folder, a name typed at a person's pace that shows nothing (blanks,
// no-break spaces, the numbering mark "####" that shows as a blank), Enter: it would show as none
// in the tree and on the menu bar, so it is no name, as an empty one, and without a word each
// element keeps its own, which Save + Open brings back.
TEST_F(TextLimits, ANameThatShowsNothingIsNoNameAndTheElementKeepsItsOwn) {
    giveTheNodeTransactions();
    for (const char* type : {"Node", "Transactions"}) {
        mouseClick(nodeOfType(type));
        const std::string before = selectedElement().attribute("Name").value();
        ASSERT_FALSE(before.empty());
        for (const char* typed : {"   ", "\u00A0", "\u00A0 \u00A0", "####", "#### ####"}) {
            SCOPED_TRACE(std::string(type) + " \"" + typed + "\"");
            {
                qel::ExpectPrompts none;
                nameSelectedNode(QString::fromUtf8(typed), kKeyPause);
                ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() == nullptr; }, 5000));
                // The name would go in once the closed editor's queued work has run.
                EXPECT_FALSE(QTest::qWaitFor(
                    [&] { return selectedElement().attribute("Name").value() != before; }, 2000))
                    << "named \"" << selectedElement().attribute("Name").value() << "\"";
            }
            EXPECT_EQ(main->tvTreeView->currentItem()->text(0).toStdString(), before);
        }
        EXPECT_FALSE(main->ConfigDoc->select_node("//*[@UserName='1']")) << "no user's name";
    }
    const std::string node = nodeName();
    saveAndOpen(dir.path() / "blanks.cfg");
    EXPECT_EQ(nodeName(), node);
    EXPECT_EQ(nodeOfType("Node")->text(0).toStdString(), node);
}

// F2 on a node, "VΩx" typed at a person's pace, Enter: the message names the "Ω" the gateway
// cannot keep, and the node keeps its name, which Save + Open brings back. "Pümpe€", all of it
// in the gateway's code page, is taken and comes back whole.
TEST_F(TextLimits, ANodeNameWithACharacterTheGatewayCannotKeepIsRefusedNamingIt) {
    giveTheNodeTransactions();
    mouseClick(nodeOfType("Node"));
    const std::string before = nodeName();
    ASSERT_FALSE(before.empty());
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The name \"VΩx\" holds the character \"Ω\", which the gateway "
                              "cannot keep in a node's name: it keeps names in code page 1252. "
                              "The node keeps the name \"" +
                              before + "\": give it a name without \"Ω\".");
        nameSelectedNode(QString::fromUtf8("VΩx"), kKeyPause);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.seen().empty(); }, 5000));
        screenshot(main.get(), "node-name-character-refused.png");
    }
    EXPECT_EQ(nodeName(), before);
    EXPECT_EQ(main->tvTreeView->currentItem()->text(0).toStdString(), before);
    saveAndOpen(dir.path() / "refused.cfg");
    EXPECT_EQ(nodeName(), before);

    const std::string kept = "Pümpe€";
    mouseClick(nodeOfType("Node"));
    {
        qel::ExpectPrompts none;
        nameSelectedNode(QString::fromStdString(kept), kKeyPause);
        EXPECT_TRUE(QTest::qWaitFor([&] { return nodeName() == kept; }, 5000)) << nodeName();
    }
    saveAndOpen(dir.path() / "kept.cfg");
    EXPECT_EQ(nodeName(), kept);
    EXPECT_EQ(nodeOfType("Node")->text(0).toStdString(), kept);
}

// File > Properties: a configuration name with "Ω" typed at a person's pace is refused by Enter
// with a message naming the character; the window stays open with the name selected, and
// "Pümpe€" typed over it is taken and comes back from Save + Open.
TEST_F(TextLimits, TheNameWindowRefusesACharacterTheGatewayCannotKeepNamingIt) {
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The name \"VΩx\" holds the character \"Ω\", which the gateway "
                              "cannot keep in the configuration's name: it keeps names in code "
                              "page 1252. Type the name without \"Ω\".");
        properties([&](QWidget* w) {
            auto* name = w->findChild<QLineEdit*>("Text1");
            ASSERT_NE(name, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }));
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            hosttest::typeText(QString::fromUtf8("VΩx"), kKeyPause);
            QTest::keyClick(name, Qt::Key_Return);
            ASSERT_TRUE(w->isVisible()) << "OK refused";
            EXPECT_EQ(QApplication::focusWidget(), name);
            EXPECT_EQ(name->selectedText(), name->text());
            screenshot(w, "configuration-name-refused.png");
            hosttest::typeText(QString::fromUtf8("Pümpe€"), kKeyPause);
            QTest::keyClick(name, Qt::Key_Return);
        });
        EXPECT_EQ(prompts.seen().size(), 1u);
    }
    saveAndOpen(dir.path() / "plant.cfg");
    std::string shown;
    properties([&](QWidget* w) {
        shown = w->findChild<QLineEdit*>("Text1")->text().toStdString();
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(shown, "Pümpe€");
}

// File > Properties: a download password of 10 characters is refused with a message naming the
// box and the 6 characters the gateway keeps; the window stays open with the password selected,
// and the one typed over it is stored.
TEST_F(TextLimits, APasswordLongerThanTheGatewayKeepsIsRefusedNamingTheLimit) {
    qel::ExpectPrompts prompts;
    prompts.expectMessage("Download Pass: the gateway keeps a password of at most 6 characters, "
                          "and this one has 10.");
    properties([&](QWidget* w) {
        auto* download = w->findChild<QLineEdit*>("Text2");
        ASSERT_NE(download, nullptr);
        QTest::mouseClick(download, Qt::LeftButton);
        QTest::keyClicks(download, "DLsecret42");
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        ASSERT_TRUE(w->isVisible()) << "OK refused";
        EXPECT_EQ(QApplication::focusWidget(), download);
        screenshot(w, "password-refused.png");
        QTest::keyClicks(download, "DLsec4");
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    EXPECT_EQ(prompts.seen().size(), 1u);
    std::string shown;
    properties([&](QWidget* w) {
        shown = w->findChild<QLineEdit*>("Text2")->text().toStdString();
        QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(shown, "DLsec4");
}

// A node's name the gateway would not keep as it stands, in a node file changed outside the
// program, is held to the rule of a name typed in the tree: Load Node from File inserts the node
// with the name the gateway gives back, and a message names the file, the name, why and the new
// name; a node without a name gets the standard one. F2 with a name the gateway cannot keep then
// leaves it that name, never an empty one, and Save + Open brings it back without a warning on the
// way.
struct NodeFileName {
    const char* name;
    const char* why; // what the message says after the name
    const char* given;
};

void PrintTo(const NodeFileName& c, std::ostream* out) {
    *out << c.name;
}

class NodeFileNames : public TextLimits, public ::testing::WithParamInterface<NodeFileName> {
protected:
    std::string selectedName() const { return selectedElement().attribute("Name").value(); }
};

TEST_P(NodeFileNames, ANodeFromAFileGetsANameTheGatewayKeepsWithAMessage) {
    giveTheNodeTransactions();
    const fs::path nodeFile = dir.path() / "pump.xml";
    mouseClick(nodeOfType("Node"));
    {
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::SaveFile, "",
                       qel::PromptAnswer{qel::mb::OK, nodeFile.string(), true});
        chooseFromNodeMenu("Save Node to File...");
    }
    pugi::xml_document changed;
    ASSERT_TRUE(changed.load_file(nodeFile.c_str()));
    pugi::xml_node saved = changed.select_node("//*[@Type='Node']").node();
    saved.attribute("Name").set_value(GetParam().name);
    if (!saved.attribute("UserName"))
        saved.append_attribute("UserName");
    saved.attribute("UserName").set_value("1"); // named by the user
    ASSERT_TRUE(changed.save_file(nodeFile.c_str()));
    // The file's node beside the one it was saved from, which moves to slave address 2.
    mouseClick(nodeOfType("Sub-network"));
    {
        qel::ExpectPrompts prompts;
        prompts.expect(qel::Prompt::Kind::OpenFile, "",
                       qel::PromptAnswer{qel::mb::OK, nodeFile.string(), true});
        // Quoted on one line: a tab shows as a blank.
        std::string quoted = GetParam().name;
        std::ranges::replace(quoted, '\t', ' ');
        prompts.expectMessage("The node in the file \"" + nodeFile.string() + "\" is named \"" +
                              quoted + "\", " + GetParam().why +
                              " The node is inserted with the name \"" + GetParam().given + "\"");
        chooseFromNodeMenu("Load Node from File...");
    }
    ASSERT_NE(nodeOfType("Node", 1), nullptr);
    mouseClick(nodeOfType("Node", 1));
    EXPECT_EQ(selectedName(), GetParam().given);
    EXPECT_EQ(nodeOfType("Node", 1)->text(0).toStdString(), GetParam().given);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage(std::string("The name \"Ωx\" holds the character \"Ω\", which the "
                                          "gateway cannot keep in a node's name: it keeps names "
                                          "in code page 1252. The node keeps the name \"") +
                              GetParam().given + "\"");
        nameSelectedNode(QString::fromUtf8("Ωx"), kKeyPause);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.seen().empty(); }, 5000));
    }
    EXPECT_EQ(selectedName(), GetParam().given);
    mouseClick(nodeOfType("Node"));
    typeIntoRow("Slave address", "2");

    saveAndOpen(dir.path() / "kept.cfg");
    ASSERT_NE(nodeOfType("Node", 1), nullptr);
    EXPECT_EQ(nodeOfType("Node", 1)->text(0).toStdString(), GetParam().given);
}

INSTANTIATE_TEST_SUITE_P(
    NameFaults, NodeFileNames,
    ::testing::Values(
        NodeFileName{"Ωmega",
                     "which holds the character \"Ω\" that the gateway cannot keep in a node's "
                     "name: it keeps names in code page 1252.",
                     "?mega"},
        NodeFileName{"Circulation pump of the north cooling tower no. 2",
                     "which has 49 characters, but the gateway keeps a node's name of at most 18.",
                     "Circulation pump o"},
        // As written by a program that let a refused rename empty the name.
        NodeFileName{"", "but a node always has a name.", "Node"},
        NodeFileName{"   ", "but a node always has a name.", "Node"},
        // Names that only look blank: a tab (written as a reference), a no-break space, a tab
        // between blanks, and a name that shows nothing once cut to what the gateway keeps.
        NodeFileName{"\t", "but a node always has a name.", "Node"},
        NodeFileName{"\u00A0", "but a node always has a name.", "Node"},
        NodeFileName{" \t ", "but a node always has a name.", "Node"},
        NodeFileName{"                    Pump",
                     "which has 24 characters, but the gateway keeps a node's name of at most 18.",
                     "Node"}));

} // namespace
