// The main window with the real plug-in library of the build (KIVVRNConfig.so beside the
// program): a new configuration in tree and grid, an insert, grid edits and a custom row.
#include "MainWindowDriving.h"
#include "MenuChoice.h"
#include "TreeText.h"

#include "common/XMLFunctions.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <functional>
#include <sstream>

using host::frmMain;

namespace {

class RealPlugIn : public hosttest::RealMainWindow {
protected:
    void SetUp() override {
        hosttest::RealMainWindow::SetUp();
        if (main)
            main->FilePath = "/plant/a.cfg";
    }
    void click(QTreeWidgetItem* node) {
        ASSERT_NE(node, nullptr);
        main->tvTreeView->setCurrentItem(node);
    }
    std::string propertyValue(pugi::xml_node element, const char* name) const {
        return element.find_child_by_attribute("Property", "Name", name).attribute("Value").value();
    }
    // The option button of an action index, clicked with the mouse.
    void clickButton(int actionIndex) {
        QAction* button = main->optionButton(actionIndex);
        ASSERT_NE(button, nullptr) << actionIndex;
        ASSERT_TRUE(button->isEnabled()) << actionIndex;
        QTest::mouseClick(main->tbToolBar->widgetForAction(button), Qt::LeftButton);
    }
    // Opens the node menu from the menu bar and clicks its item of that text, all by mouse.
    void chooseFromNodeMenu(const QString& text) {
        QMenuBar* bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(main->mnuCustom1->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main->mnuCustom1));
        QAction* item = hosttest::visibleItem(main->mnuCustom1, text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        QTest::mouseClick(main->mnuCustom1, Qt::LeftButton, {},
                          main->mnuCustom1->actionGeometry(item).center());
    }
    // Lets the window's queued work run until the keyboard is in a widget of that kind (a few
    // seconds at most: a loaded machine is slower). The checks that follow tell what is missing.
    template <class W> static void waitForKeyboardIn() {
        static_cast<void>(QTest::qWaitFor(
            [] { return qobject_cast<W*>(QApplication::focusWidget()) != nullptr; }, 10000));
    }
    // The same until the selected element has that name.
    void waitForName(const std::string& name) const {
        static_cast<void>(QTest::qWaitFor(
            [&] { return selectedElement().attribute("Name").value() == name; }, 10000));
    }
    // The tree's open name editor; null when none.
    QLineEdit* labelEditor() const {
        for (QLineEdit* e : main->tvTreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    pugi::xml_node firstOfType(const char* type) const {
        return qel::FindByAttribute("Type", type, main->ConfigDoc->document_element());
    }
    // Types into a row of the selected element's grid, each key to the widget that has the focus
    // then, as the keyboard sends it; '\r' is the Enter key.
    void typeInto(const QString& row, const std::string& keys) {
        goToRow(row);
        hosttest::expectNoModal([&] { hosttest::typeKeys(keys); });
    }
    // A protocol whose node transactions the file keeps: in the Modbus files every transaction
    // carries an error type that sends it to the error handler when the file is read.
    void useAsciiLine() {
        click(nodeOfType("GWY"));
        goToRow("Sub-network protocol");
        chooseByFirstLetter('A');
        ASSERT_EQ(propertyValue(selectedElement(), "[Protocol]"), "3");
    }
    // Another protocol or interface chosen in the gateway's current list row by its first letter:
    // the new configuration it makes is agreed to.
    void chooseByFirstLetter(char letter) {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("replaces the whole configuration", qel::mb::OK);
        hosttest::expectNoModal([&] { QTest::keyClick(QApplication::focusWidget(), letter); });
    }
    // File > Save As to a path; nameWindow handles the name window that the first save opens.
    void saveAs(const std::string& path, const std::function<void(QWidget*)>& nameWindow) {
        qel::test::driveModal("frmInputCfgName", nameWindow, [&] {
            qel::ExpectPrompts prompts;
            qel::PromptAnswer answer;
            answer.text = path;
            prompts.expect(qel::Prompt::Kind::SaveFile, "", answer);
            main->mnuFileSaveAs_Click();
        });
    }
    // File > New, then File > Open of the path: the tree and grid show what the file holds.
    void reopen(const std::string& path) {
        main->NoWizardInNewMenu = true;
        hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
        qel::ExpectPrompts prompts;
        qel::PromptAnswer answer;
        answer.text = path;
        prompts.expect(qel::Prompt::Kind::OpenFile, "", answer);
        hosttest::expectNoModal([&] { main->mnuFileOpen_Click(); });
        ASSERT_EQ(main->FilePath, path);
    }
    // Renames the selected element as the user does: "Rename" from its context menu, the name
    // typed into the label editor, Enter.
    void renameSelected(const char* name) {
        hosttest::expectNoModal([&] {
            QTest::keyClick(main->tvTreeView, Qt::Key_Menu);
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_EQ(menu, main->mnuCustomRC);
            for (int i = 0;
                 i < 30 && (main->mnuCustomRC->activeAction() == nullptr ||
                            main->mnuCustomRC->activeAction()->text().remove('&') != "Rename");
                 ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            ASSERT_NE(main->mnuCustomRC->activeAction(), nullptr);
            QTest::keyClick(menu, Qt::Key_Return);
            static_cast<void>(QTest::qWaitFor([&] { return labelEditor() != nullptr; }, 10000));
            // The offscreen platform leaves the activation with the closed menu; a window manager
            // hands it back to the main window.
            QApplication::setActiveWindow(main.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr)
                << "the keyboard is in "
                << (editor != nullptr ? editor->metaObject()->className() : "nothing");
            QTest::keyClicks(editor, name);
            QTest::keyClick(editor, Qt::Key_Return);
            waitForName(name);
        });
    }
    // Save As to file, where the warning before the writing names `named`: Cancel writes nothing,
    // then OK (the name window confirmed) writes the file.
    void saveAsPastTheWarning(const std::string& file, const std::string& named) {
        {
            qel::ExpectPrompts prompts;
            qel::PromptAnswer answer;
            answer.text = file;
            prompts.expect(qel::Prompt::Kind::SaveFile, "", answer);
            prompts.expectMessageStyled(named, qel::mb::OKCancel | qel::mb::Exclamation,
                                        qel::mb::Cancel);
            hosttest::expectNoModal([&] { main->mnuFileSaveAs_Click(); });
        }
        EXPECT_FALSE(std::filesystem::exists(file)) << "nothing written";
        qel::test::driveModal(
            "frmInputCfgName", [](QWidget* w) { w->findChild<QPushButton*>("cmdOK")->click(); },
            [&] {
                qel::ExpectPrompts prompts;
                qel::PromptAnswer answer;
                answer.text = file;
                prompts.expect(qel::Prompt::Kind::SaveFile, "", answer);
                prompts.expectMessage(named, qel::mb::OK);
                main->mnuFileSaveAs_Click();
            });
    }
    std::string treeText() const { return hosttest::treeText(main->tvTreeView); }
    // A new Transactions folder under the first node, chosen from its menu; the name editor that
    // opens on it ended with key, the offered name left as it is.
    void addFolder(Qt::Key key) {
        mouseClick(nodeOfType("Node"));
        hosttest::expectNoModal([&] {
            chooseFromNodeMenu("Add Transactions Folder");
            waitForKeyboardIn<QLineEdit>();
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
            QTest::keyClick(editor, key);
            ASSERT_TRUE(QTest::qWaitFor([&] { return labelEditor() == nullptr; }, 10000));
            // What the editor handed over is taken once the window's queued work has run.
            QTest::qWait(300);
        });
    }
    // The Transactions folders of the configuration, in document order.
    std::vector<pugi::xml_node> folders() const {
        std::vector<pugi::xml_node> out;
        for (const pugi::xpath_node& n : main->ConfigDoc->select_nodes("//*[@Type='Transactions']"))
            out.push_back(n.node());
        return out;
    }
    // The text the tree shows for an element.
    std::string shownText(pugi::xml_node element) const {
        const QTreeWidgetItem* node = main->nodeByKey(element.attribute("NodeKey").value());
        return node != nullptr ? node->text(0).toStdString() : "<no node>";
    }
};

std::string textOf(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

// A copied node pasted onto the Sub-network would bring the configuration past the protocol's
// transaction limit (a file or download would then lose the second node on reading back): the
// Sub-network's menus no longer offer the paste, and Ctrl+V changes nothing.
TEST_F(RealPlugIn, ANodeCopyPastTheTransactionLimitIsNotPasted) {
    useAsciiLine();
    click(nodeOfType("Node"));
    const pugi::xml_node node = selectedElement();
    for (int i = 0; i < 40; ++i) {
        hosttest::expectNoModal([&] { main->RunNodeAction(4); });
        click(nodeOfType("Node"));
    }
    ASSERT_EQ(main->ConfigDoc->select_nodes("//*[@Type='Transaction']").size(), 40u);
    ASSERT_EQ(selectedElement(), node);
    // The context menu's commands as the user walks them with the menu key and Down.
    const auto contextMenu = [&](const QString& choose) {
        QStringList seen;
        QTest::keyClick(main->tvTreeView, Qt::Key_Menu);
        QWidget* menu = QApplication::activePopupWidget();
        EXPECT_EQ(menu, main->mnuCustomRC);
        for (int i = 0; menu != nullptr && i < 30; ++i) {
            QTest::keyClick(menu, Qt::Key_Down);
            const QAction* at = main->mnuCustomRC->activeAction();
            if (at == nullptr || seen.contains(at->text().remove('&')))
                break;
            seen << at->text().remove('&');
            if (seen.back() == choose) {
                QTest::keyClick(menu, Qt::Key_Return);
                return seen;
            }
        }
        if (menu != nullptr && menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
        return seen;
    };
    hosttest::expectNoModal([&] { EXPECT_TRUE(contextMenu("Copy").contains("Copy")); });
    click(nodeOfType("Sub-network"));
    const std::string before = textOf(*main->ConfigDoc);
    hosttest::expectNoModal([&] {
        const QStringList offered = contextMenu("");
        EXPECT_TRUE(offered.contains("Add Node")) << offered.join(", ").toStdString();
        EXPECT_FALSE(offered.contains("Paste")) << offered.join(", ").toStdString();
        QTest::keyClick(main->tvTreeView, Qt::Key_V, Qt::ControlModifier);
    });
    EXPECT_EQ(textOf(*main->ConfigDoc), before) << "nothing pasted";
    EXPECT_EQ(main->ConfigDoc->select_nodes("//*[@Type='Node']").size(), 1u);
}

} // namespace

TEST_F(RealPlugIn, AddingATransactionSelectsExpandsAndRenamesTheNewLastChild) {
    QTreeWidgetItem* node = nodeOfType("Node");
    click(node);
    const int before = node->childCount();
    hosttest::expectNoModal(
        [&] { EXPECT_THAT(main->RunNodeAction(4), ::testing::HasSubstr("LastChild")); });
    QTreeWidgetItem* selected = main->tvTreeView->currentItem();
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(selected->parent(), nullptr);
    EXPECT_EQ(selected->parent()->childCount(), before + 1);
    EXPECT_EQ(selected->parent()->indexOfChild(selected), before) << "the last child";
    EXPECT_STREQ(selectedElement().attribute("Type").value(), "Transaction");
    EXPECT_TRUE(selected->isExpanded());
    EXPECT_TRUE(selected->parent()->isExpanded());
    QApplication::processEvents();
    bool editing = false;
    for (QLineEdit* e : main->tvTreeView->findChildren<QLineEdit*>())
        editing = editing || e->isVisible();
    EXPECT_TRUE(editing) << "renaming in place starts";
    EXPECT_EQ(selected->text(0),
              QString::fromUtf8(selectedElement().attribute("Name").value()).replace("####", " "));
    main->tvTreeView->grab().save(QString::fromStdString(
        (qel::test::artifactDir() / "frmMain_new_transaction_tree.png").string()));
}

TEST_F(RealPlugIn, GridEditsWriteThePropertyAndTellThePlugIn) {
    // A new protocol chosen in the gateway's list row: the plug-in answers the change with a new
    // configuration, which the host shows with the gateway selected again.
    click(nodeOfType("GWY"));
    const std::string gateway = main->tvTreeView->currentItem()->text(0).toStdString();
    goToRow("Sub-network protocol");
    chooseByFirstLetter('A');
    EXPECT_EQ(propertyValue(selectedElement(), "[Protocol]"), "3");
    EXPECT_STREQ(selectedElement().attribute("Type").value(), "GWY");
    EXPECT_EQ(main->tvTreeView->currentItem()->text(0).toStdString(), gateway);
    EXPECT_EQ(main->FilePath, "") << "the new configuration has no file";
    EXPECT_EQ(main->tbTabulon->Value("Sub-network protocol"), "2");

    // A number typed into the node's address row lands in its Property child.
    click(nodeOfType("Node"));
    goToRow("Slave address");
    hosttest::expectNoModal([&] {
        for (const char c : {'1', '7'})
            QTest::keyClick(QApplication::focusWidget(), c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(propertyValue(selectedElement(), "[SlaveAddress]"), "17");

    main->grab().save(
        QString::fromStdString((qel::test::artifactDir() / "frmMain_configuration.png").string()));
}

TEST_F(RealPlugIn, ACustomRowRunsItsActionAndChangesNothing) {
    // A custom row on the node type whose action saves the node as a node file.
    pugi::xml_node def = qel::FindByAttribute("Type", "Node", main->OptionsDoc->document_element())
                             .append_child("Property");
    def.append_attribute("Type") = "Property";
    def.append_attribute("Name") = "[SaveNode]";
    def.append_child("DisplayName").text() = "Save node";
    def.append_child("Type").text() = "Custom";
    def.append_child("Default").text() = "27.9";
    click(nodeOfType("Node"));
    goToRow("Save node");
    const std::string before = textOf(*main->ConfigDoc);
    const qel::test::TempDir dir;
    const std::string file = (dir.path() / "node.xml").string();
    {
        qel::ExpectPrompts prompts;
        qel::PromptAnswer answer;
        answer.text = file;
        prompts.expect(qel::Prompt::Kind::SaveFile, "", answer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_THAT(hosttest::readFile(file),
                ::testing::HasSubstr(selectedElement().attribute("Name").value()));
    EXPECT_EQ(textOf(*main->ConfigDoc), before) << "the row itself changes nothing";
}

// Save As hands the configuration to the plug-in, which asks for its name first; opening the file
// shows the same tree and the edit, and the document read back saves again to the same bytes.
TEST_F(RealPlugIn, SaveAsThenOpenGivesTheSameTreeAndFile) {
    const pugi::xml_node fieldbus =
        qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element());
    ASSERT_TRUE(fieldbus);
    qel::SetPropertyValue("[FieldbusAddress]", fieldbus, 77);
    const qel::test::TempDir dir;
    const std::string first = (dir.path() / "plant.cfg").string();
    const std::string second = (dir.path() / "again.cfg").string();
    auto saveAs = [&](const std::string& path) {
        qel::ExpectPrompts prompts;
        qel::PromptAnswer answer;
        answer.text = path;
        prompts.expect(qel::Prompt::Kind::SaveFile, "", answer);
        main->mnuFileSaveAs_Click();
    };
    qel::test::driveModal(
        "frmInputCfgName",
        [](QWidget* w) {
            w->findChild<QLineEdit*>("Text1")->setText("Plant");
            w->findChild<QPushButton*>("cmdOK")->click();
        },
        [&] { saveAs(first); });
    ASSERT_EQ(main->FilePath, first);
    // The error handler comes back without transactions too: no menu could add it again.
    const std::string tree = treeText();
    ASSERT_NE(tree.find("  Error Handler\n"), std::string::npos) << tree;
    const std::string document = textOf(*main->ConfigDoc);

    main->NoWizardInNewMenu = true;
    hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
    ASSERT_NE(textOf(*main->ConfigDoc), document);
    {
        qel::ExpectPrompts prompts;
        qel::PromptAnswer answer;
        answer.text = first;
        prompts.expect(qel::Prompt::Kind::OpenFile, "", answer);
        hosttest::expectNoModal([&] { main->mnuFileOpen_Click(); });
    }
    EXPECT_EQ(main->FilePath, first);
    EXPECT_EQ(treeText(), tree);
    EXPECT_EQ(
        propertyValue(qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element()),
                      "[FieldbusAddress]"),
        "77");
    hosttest::expectNoModal([&] { saveAs(second); });
    EXPECT_EQ(hosttest::readFile(second), hosttest::readFile(first));
}

// ---- naming a new element in place ---------------------------------------------------------

// Add Node and Add Transactions Folder answer with a rebuild that opens the name editor on the
// new element. Typing goes into that editor and Enter names the element, also when the window
// lost the keyboard for a moment meanwhile (a menu or a tool window holding it).
TEST_F(RealPlugIn, ANewElementIsNamedByTypingIntoTheEditorThatOpens) {
    const struct {
        const char* command;
        const char* parentType;
        int actionIndex;
        bool byMenu;
        bool keyboardAwayMeanwhile;
    } cases[] = {
        {"Add Node by button", "Sub-network", 2, false, false},
        {"Add Node by menu", "Sub-network", 2, true, false},
        {"Add Transactions Folder by button", "Node", 15, false, false},
        {"Add Transactions Folder by menu", "Node", 15, true, false},
        {"Add Node by button, keyboard away", "Sub-network", 2, false, true},
        {"Add Transactions Folder by menu, keyboard away", "Node", 15, true, true},
    };
    QWidget tool;
    tool.setObjectName("ToolWindow");
    tool.resize(200, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        mouseClick(nodeOfType(c.parentType));
        const std::string parentKey = frmMain::keyOf(main->tvTreeView->currentItem());
        const std::string typed = std::string("Pump ") + std::to_string(c.actionIndex);
        hosttest::expectNoModal([&] {
            QAction* button = main->optionButton(c.actionIndex);
            ASSERT_NE(button, nullptr);
            if (c.byMenu)
                chooseFromNodeMenu(button->text());
            else
                clickButton(c.actionIndex);
            waitForKeyboardIn<QLineEdit>();
            if (c.keyboardAwayMeanwhile) {
                tool.show();
                QApplication::setActiveWindow(&tool);
                QTest::qWait(20);
                QApplication::setActiveWindow(main.get());
                ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
            }
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr)
                << "the keyboard is in "
                << (editor != nullptr ? editor->metaObject()->className() : "nothing");
            main->grab().save(QString::fromStdString(
                (qel::test::artifactDir() / "frmMain_naming_new_element.png").string()));
            QTest::keyClicks(editor, QString::fromStdString(typed));
            QTest::keyClick(editor, Qt::Key_Return);
            waitForName(typed);
        });
        const pugi::xml_node added = selectedElement();
        EXPECT_EQ(added.attribute("Name").value(), typed);
        EXPECT_EQ(main->tvTreeView->currentItem()->text(0).toStdString(), typed);
        EXPECT_EQ(added.parent().attribute("NodeKey").value(), parentKey);
        tool.hide();
    }
}

// A right click while a new folder's name is still being typed, on another node or on the folder
// itself: the name goes in, and the node under the pointer is selected and offers its own menu,
// whose Delete asks about that node.
TEST_F(RealPlugIn, ARightClickWhileNamingOpensTheMenuOfTheNodeUnderThePointer) {
    main->WarningOnDelete = true;
    auto nameTheNewElement = [&](const char* command, const char* name, bool enter) {
        chooseFromNodeMenu(command);
        waitForKeyboardIn<QLineEdit>();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << command;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, name);
        if (enter) {
            QTest::keyClick(editor, Qt::Key_Return);
            waitForName(name);
        }
    };
    // A second node, so that a node may be deleted.
    mouseClick(nodeOfType("Sub-network"));
    hosttest::expectNoModal([&] { nameTheNewElement("Add Node", "Valve", true); });
    const pugi::xml_node root = main->ConfigDoc->document_element();
    const struct {
        const char* typed;
        // The node right-clicked; none: the folder being named.
        const char* clicked;
    } cases[] = {{"Flow", "Valve"}, {"Return", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A folder of the first node, its name typed without Enter.
        mouseClick(nodeOfType("Node"));
        ASSERT_STRNE(selectedElement().attribute("Name").value(), "Valve");
        hosttest::expectNoModal(
            [&] { nameTheNewElement("Add Transactions Folder", c.typed, false); });
        ASSERT_NE(labelEditor(), nullptr);
        QTreeWidgetItem* clicked =
            c.clicked != nullptr ? nodeOfType("Node", 1) : main->tvTreeView->currentItem();
        ASSERT_NE(clicked, nullptr);
        const std::string expected = c.clicked != nullptr ? c.clicked : c.typed;
        main->tvTreeView->scrollToItem(clicked);
        QTest::mouseClick(main->tvTreeView->viewport(), Qt::RightButton, {},
                          main->tvTreeView->visualItemRect(clicked).center());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return qel::FindByAttribute("Name", c.typed, root); }, 10000))
            << "the name typed went in";
        EXPECT_EQ(labelEditor(), nullptr);
        ASSERT_NE(main->tvTreeView->currentItem(), nullptr);
        EXPECT_EQ(main->tvTreeView->currentItem()->text(0).toStdString(), expected);
        EXPECT_EQ(selectedElement().attribute("Name").value(), expected);
        ASSERT_TRUE(main->mnuCustomRC->isVisible());
        main->grab().save(QString::fromStdString(
            (qel::test::artifactDir() / "frmMain_right_click_while_naming.png").string()));
        main->mnuCustomRC->grab().save(QString::fromStdString(
            (qel::test::artifactDir() / "frmMain_right_click_while_naming_menu.png").string()));
        QAction* remove = hosttest::visibleItem(main->mnuCustomRC, "Delete");
        ASSERT_NE(remove, nullptr);
        {
            qel::ExpectPrompts prompts;
            prompts.expectMessage("Do you really want to delete " + expected + "?", qel::mb::No);
            QTest::mouseClick(main->mnuCustomRC, Qt::LeftButton, {},
                              main->mnuCustomRC->actionGeometry(remove).center());
        }
        EXPECT_TRUE(qel::FindByAttribute("Name", "Valve", root));
        EXPECT_TRUE(qel::FindByAttribute("Name", c.typed, root));
    }
}

// A new node is named "Node" until its name goes in: a right click then on the node of that name
// already there finds that node and opens its menu, though the two were alike at the press.
TEST_F(RealPlugIn, ARightClickWhileANewNodeIsNamedOpensTheMenuOfTheNodeItsDefaultNameShares) {
    const pugi::xml_node root = main->ConfigDoc->document_element();
    ASSERT_STREQ(firstOfType("Node").attribute("Name").value(), "Node");
    mouseClick(nodeOfType("Sub-network"));
    hosttest::expectNoModal([&] {
        chooseFromNodeMenu("Add Node");
        waitForKeyboardIn<QLineEdit>();
    });
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Gear");
    QTreeWidgetItem* first = nodeOfType("Node");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, main->tvTreeView->currentItem());
    QTest::mouseClick(main->tvTreeView->viewport(), Qt::RightButton, {},
                      main->tvTreeView->visualItemRect(first).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return qel::FindByAttribute("Name", "Gear", root); }, 10000))
        << "the name typed went in";
    EXPECT_EQ(labelEditor(), nullptr);
    EXPECT_STREQ(selectedElement().attribute("Name").value(), "Node");
    EXPECT_TRUE(main->mnuCustomRC->isVisible());
    main->mnuCustomRC->close();
}

// Three folders of a node; F2 on the first, a new name typed at a person's pace while the poll
// runs, then a right press on the second. The name goes in and the folders after it are numbered
// again by place, the second now "Transactions 1": the folder that was under the pointer at the
// press is the one selected, with its menu open, and the renamed folder shows its new name.
TEST_F(RealPlugIn, ARightPressWhileNamingOpensTheMenuOfTheFolderUnderThePointerAtThePress) {
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(addFolder(Qt::Key_Escape));
    const std::vector<pugi::xml_node> made = folders();
    ASSERT_EQ(made.size(), 3u);
    for (size_t i = 0; i < made.size(); ++i)
        ASSERT_EQ(shownText(made[i]), "Transactions " + std::to_string(i + 1));
    main->PollTime = 1000;
    main->StartPolling();
    mouseClick(main->nodeByKey(made[0].attribute("NodeKey").value()));
    QTest::keyClick(main->tvTreeView, Qt::Key_F2);
    waitForKeyboardIn<QLineEdit>();
    ASSERT_NE(labelEditor(), nullptr);
    QTest::keyClick(labelEditor(), Qt::Key_A, Qt::ControlModifier);
    for (const char c : std::string("Alpha")) {
        QTest::qWait(400);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), c);
    }
    QTest::qWait(400);
    QTreeWidgetItem* second = main->nodeByKey(made[1].attribute("NodeKey").value());
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(main->tvTreeView->viewport(), Qt::RightButton, {},
                      main->tvTreeView->visualItemRect(second).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownText(made[0]) == "Alpha"; }, 10000))
        << "the renamed folder shows " << shownText(made[0]);
    EXPECT_STREQ(made[0].attribute("Name").value(), "Alpha");
    EXPECT_EQ(selectedElement(), made[1]) << "selected: " << shownText(selectedElement());
    EXPECT_EQ(shownText(made[1]), "Transactions 1");
    EXPECT_EQ(shownText(made[2]), "Transactions 2");
    EXPECT_TRUE(main->mnuCustomRC->isVisible());
    main->grab().save(QString::fromStdString(
        (qel::test::artifactDir() / "frmMain_right_press_while_naming_renumbered.png").string()));
    main->mnuCustomRC->close();
}

// Enter on the name offered for a new Transactions folder leaves it as offered, as Escape does:
// the folder stays named by the program, and the next one is numbered after it.
TEST_F(RealPlugIn, EnterOnTheOfferedNameOfANewFolderKeepsTheProgramsName) {
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(addFolder(Qt::Key_Return));
    const std::vector<pugi::xml_node> made = folders();
    ASSERT_EQ(made.size(), 3u);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string name = "Transactions " + std::to_string(i + 1);
        EXPECT_EQ(made[i].attribute("Name").value(), name);
        EXPECT_EQ(shownText(made[i]), name);
        EXPECT_STRNE(made[i].attribute("UserName").value(), "1") << "named by the user";
    }
}

// Rename chosen with the keys from the node menu that the menu key opens: the reply comes as the
// menu closes, and the editor has the keyboard once the window has it back.
TEST_F(RealPlugIn, RenameFromTheMenuKeysMenuNamesTheSelectedNode) {
    mouseClick(nodeOfType("Node"));
    const std::string key = frmMain::keyOf(main->tvTreeView->currentItem());
    renameSelected("Boiler");
    EXPECT_EQ(frmMain::keyOf(main->tvTreeView->currentItem()), key);
    EXPECT_STREQ(selectedElement().attribute("Name").value(), "Boiler");
}

// A fieldbus edit other than the fieldbus type is offered for saving before New replaces it.
TEST_F(RealPlugIn, FieldbusEditsAreOfferedForSaving) {
    // The option as it ships (an earlier test's closing may have stored it off).
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    click(nodeOfType("Fieldbus"));
    typeInto("Fieldbus address", "20\r");
    ASSERT_EQ(propertyValue(firstOfType("Fieldbus"), "[FieldbusAddress]"), "20");
    main->NoWizardInNewMenu = true;
    qel::ExpectPrompts prompts;
    prompts.expectMessage("has been changed", qel::mb::Cancel);
    hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
    EXPECT_EQ(propertyValue(firstOfType("Fieldbus"), "[FieldbusAddress]"), "20")
        << "Cancel keeps the edited configuration";
    prompts.expectMessage("has been changed", qel::mb::No);
    hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
    EXPECT_EQ(propertyValue(firstOfType("Fieldbus"), "[FieldbusAddress]"), "2");
}

// The transactions of a node go to the gateway with the node's slave address: their grid shows it,
// an edit there is the node's, and the file keeps what the grid showed.
TEST_F(RealPlugIn, ANodesSlaveAddressIsOneValueForItsTransactions) {
    useAsciiLine();
    click(nodeOfType("Node"));
    hosttest::expectNoModal([&] { main->RunNodeAction(4); });
    click(nodeOfType("Node"));
    typeInto("Slave address", "7\r");
    EXPECT_EQ(main->tbTabulon->Value("Slave address"), "7");

    click(nodeOfType("Transaction"));
    EXPECT_EQ(main->tbTabulon->Value("Slave address"), "7") << "the transaction shows the node's";
    typeInto("Slave address", "5\r");
    click(nodeOfType("Node"));
    EXPECT_EQ(main->tbTabulon->Value("Slave address"), "5") << "the edit is the node's";

    // Escape leaves an edit without storing anything.
    click(nodeOfType("Transaction"));
    typeInto("Slave address", "9");
    hosttest::expectNoModal([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); });
    EXPECT_EQ(main->tbTabulon->Value("Slave address"), "5");
    click(nodeOfType("Node"));
    EXPECT_EQ(main->tbTabulon->Value("Slave address"), "5");
    main->grab().save(QString::fromStdString(
        (qel::test::artifactDir() / "frmMain_node_slave_address.png").string()));

    const qel::test::TempDir dir;
    const std::string file = (dir.path() / "line.cfg").string();
    saveAs(file, [](QWidget* w) { w->findChild<QPushButton*>("cmdOK")->click(); });
    reopen(file);
    for (const char* type : {"Node", "Transaction"}) {
        SCOPED_TRACE(type);
        click(nodeOfType(type));
        EXPECT_EQ(main->tbTabulon->Value("Slave address"), "5");
    }
}

// The file keeps a node only through its transactions: saving names the nodes it would lose, before
// anything is written, and Cancel writes nothing.
TEST_F(RealPlugIn, SavingNamesTheNodesTheFileCannotKeep) {
    useAsciiLine();
    click(nodeOfType("Node"));
    hosttest::expectNoModal([&] { main->RunNodeAction(22); });
    ASSERT_EQ(main->ConfigDoc->select_nodes("//*[@Type='Node']").size(), 2u);
    // The first node gets a transaction; the one after it, with an address of its own, stays
    // without.
    click(nodeOfType("Node"));
    hosttest::expectNoModal([&] { main->RunNodeAction(4); });
    pugi::xml_node lost = main->ConfigDoc->select_node("(//*[@Type='Node'])[2]").node();
    for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
        if (frmMain::keyOf(*it) == lost.attribute("NodeKey").value())
            click(*it);
    ASSERT_EQ(selectedElement(), lost);
    typeInto("Slave address", "2\r");
    lost = main->ConfigDoc->select_node("(//*[@Type='Node'])[2]").node();
    ASSERT_FALSE(lost.child("Transaction"));
    const std::string lostName =
        QString::fromUtf8(lost.attribute("Name").value()).replace("####", " ").toStdString();
    const std::string keptName =
        main->ConfigDoc->select_node("(//*[@Type='Node'])[1]").node().attribute("Name").value();

    const qel::test::TempDir dir;
    const std::string file = (dir.path() / "line.cfg").string();
    saveAsPastTheWarning(file, lostName);
    ASSERT_TRUE(std::filesystem::exists(file));
    reopen(file);
    const pugi::xpath_node_set nodes = main->ConfigDoc->select_nodes("//*[@Type='Node']");
    ASSERT_EQ(nodes.size(), 1u) << "the named node is the one that did not come back";
    EXPECT_EQ(nodes.first().node().attribute("Name").value(), keptName);
}

// A node that the file would bring back under another name and address: New, the node renamed
// "Pump 9" and given slave address 5, Save As. Before anything is written the warning names the
// node by both; Cancel writes nothing, OK saves, and opening the file shows what it said.
TEST_F(RealPlugIn, SavingNamesANodeThatWouldComeBackAsAnother) {
    mouseClick(nodeOfType("Node"));
    renameSelected("Pump 9");
    ASSERT_STREQ(selectedElement().attribute("Name").value(), "Pump 9");
    typeInto("Slave address", "5\r");
    ASSERT_EQ(propertyValue(selectedElement(), "[SlaveAddress]"), "5");

    const qel::test::TempDir dir;
    const std::string file = (dir.path() / "pump.cfg").string();
    const std::string named = "Pump 9 (slave address 5)";
    saveAsPastTheWarning(file, named);
    ASSERT_TRUE(std::filesystem::exists(file));
    reopen(file);
    const pugi::xpath_node_set nodes = main->ConfigDoc->select_nodes("//*[@Type='Node']");
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_STRNE(nodes.first().node().attribute("Name").value(), "Pump 9");
    EXPECT_NE(propertyValue(nodes.first().node(), "[SlaveAddress]"), "5");
}

// The name window takes no more than the file keeps of the name: 18 bytes in the image's code
// page, where letters such as "ü" and "é" take one byte each.
TEST_F(RealPlugIn, TheConfigurationNameKeepsWhatTheWindowTook) {
    const QString typed = QString::fromUtf8("S\xC3\xBC"
                                            "d-Halle-\xC3\xA9-Pumpe-12");
    ASSERT_EQ(typed.size(), 20);
    const QString kept = typed.left(18);
    const qel::test::TempDir dir;
    const std::string file = (dir.path() / "plant.cfg").string();
    saveAs(file, [&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("Text1");
        // The window gives the name box the focus once the window system has activated it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }));
        hosttest::typeText(typed);
        EXPECT_EQ(name->text(), kept);
        auto* prompt = w->findChild<QLabel*>("Label1");
        EXPECT_GE(prompt->width(), prompt->sizeHint().width()) << "the prompt shows whole";
        w->grab().save(QString::fromStdString(
            (qel::test::artifactDir() / "frmInputCfgName_long.png").string()));
        QTest::mouseClick(w->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    reopen(file);
    QString shown;
    qel::test::driveModal(
        "frmInputCfgName",
        [&](QWidget* w) {
            shown = w->findChild<QLineEdit*>("Text1")->text();
            QTest::mouseClick(w->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        },
        [&] { main->mnuFileProperties_Click(); });
    EXPECT_EQ(shown, kept);
}

// At the program's default size the grid's rows pane and its description pane end inside the
// window, so their right edges show; the status bar lies whole at the window's bottom.
TEST_F(RealPlugIn, TheGridsPanesAndTheStatusBarShowWholeInsideTheWindow) {
    main->resize(834, 520);
    click(nodeOfType("GWY"));
    QTest::qWait(20);
    const QRect window = main->rect();
    auto inWindow = [&](const QWidget* w) {
        return QRect(w->mapTo(main.get(), QPoint(0, 0)), w->size());
    };
    const qel::Tabulon* grid = main->tbTabulon;
    for (const char* name : {"Picture1", "Picture2"}) {
        const auto* pane = grid->findChild<QWidget*>(name);
        ASSERT_NE(pane, nullptr) << name;
        ASSERT_TRUE(pane->isVisible()) << name;
        EXPECT_LT(inWindow(pane).right(), window.right()) << name << " ends on the last column";
    }
    // The rows inside their pane, their last line its right edge.
    const auto* rows = grid->findChild<QWidget*>("MSFlexGrid1");
    ASSERT_NE(rows, nullptr);
    EXPECT_LE(inWindow(rows).right(), inWindow(rows->parentWidget()).right());
    const QRect status = inWindow(main->sbStatusBar);
    EXPECT_TRUE(window.contains(status)) << status.y() << "+" << status.height();
    EXPECT_GE(status.height(), main->sbStatusBar->sizeHint().height());
    EXPECT_EQ(status.bottom(), window.bottom());
    main->grab().save(
        QString::fromStdString((qel::test::artifactDir() / "frmMain_right_edges.png").string()));
}

// The width a window has when it begins to show, before anything reacting to the show (the
// window's own show handler included) may change it: under a window manager it is the width the
// window is mapped with, and every later change is seen as the window jumping.
class FirstShowWidth : public QObject {
public:
    explicit FirstShowWidth(const QWidget* window) : window_(window) {
        QApplication::instance()->installEventFilter(this);
    }
    ~FirstShowWidth() override { QApplication::instance()->removeEventFilter(this); }
    int width = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && width == 0)
            width = window_->width();
        return false;
    }

private:
    const QWidget* window_;
};

TEST(RealPlugInStart, TheToolbarShowsWholeAtTheWidthTheWindowFirstShowsWith) {
    frmMain main(std::vector<std::string>{}, qel::test::binDir());
    FirstShowWidth first(&main);
    hosttest::expectNoModal([&] {
        main.Load();
        main.unloadSplash();
    });
    ASSERT_FALSE(main.StartAborted);
    ASSERT_TRUE(main.isVisible());
    ASSERT_GT(first.width, 0);
    QToolBar* bar = main.tbToolBar;
    for (QAction* a : bar->actions())
        if (QWidget* w = bar->widgetForAction(a); w != nullptr && w->isVisible())
            QTest::mouseMove(w);
    // The first poll finds no gateway: the plug-in asks for its commands to be built again.
    hosttest::expectNoModal([&] {
        main.Timer1.fire();
        for (int i = 0; i < 10 && main.PollTimer.interval() > 0; ++i)
            main.PollTimer.fire();
    });
    QTest::qWait(50);
    main.grab().save(
        QString::fromStdString((qel::test::artifactDir() / "frmMain_first_show.png").string()));
    EXPECT_EQ(main.width(), first.width);
    int commands = 0;
    for (QAction* a : bar->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        ++commands;
        const QWidget* w = bar->widgetForAction(a);
        ASSERT_NE(w, nullptr) << a->objectName().toStdString();
        EXPECT_TRUE(w->isVisible() && bar->rect().contains(w->geometry()))
            << a->objectName().toStdString() << " is behind the toolbar's extension";
    }
    EXPECT_GT(commands, 11) << "the option commands are on the toolbar";
    main.WarningOnUnsaved = false;
    main.PushHostSettings(false);
    hosttest::expectNoModal([&] { EXPECT_TRUE(main.close()); });
}
