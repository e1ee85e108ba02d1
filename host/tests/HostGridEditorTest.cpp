// The grid's editor in the main window with the real plug-in, driven by real keys and clicks: the
// move after a refused value, and a value committed while another action runs.
#include "MainWindowDriving.h"
#include "RecordingPlugIn.h"

#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/EditBox.h"
#include "grid/MyText.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <sstream>

using host::frmMain;

namespace {

class GridEditor : public hosttest::RealMainWindow {
protected:
    void clickNode(const QString& text) {
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
            if ((*it)->text(0) == text) {
                mouseClick(*it);
                ASSERT_EQ(main->tvTreeView->currentItem(), *it);
                return;
            }
        FAIL() << "no node " << text.toStdString();
    }
    // The fieldbus module whose mailbox brings the "Connection timeout" row.
    void chooseModbusTcp() {
        clickNode("Fieldbus interface");
        hosttest::expectNoModal([&] {
            goToRow("Fieldbus type");
            QTest::keyClicks(QApplication::focusWidget(), "M");
        });
        ASSERT_EQ(storedValue("Fieldbus type"), "5");
    }
    QString currentRow() const { return main->tbTabulon->SelectedName(); }
    // Types into the row, ending with Enter, where the refusal's message shows as a real box.
    void typeRefused(const QString& row, const std::string& text, const char* message) {
        clickRow(row);
        ASSERT_EQ(currentRow(), row);
        qel::ExpectPrompts prompts;
        prompts.expectMessage(message);
        const qel::ModalPrompts modal;
        hosttest::typeKeys(text + '\r');
    }
};

// Fieldbus address takes 0 to 125: 200 is refused on Enter and the row shows 2 again. The next
// click, Tab or Down goes where the user sends it, and what is typed next lands there.
TEST_F(GridEditor, AfterARefusalOnEnterTheNextMoveGoesWhereTheUserSendsIt) {
    chooseModbusTcp();
    qel::FlexGrid* g = main->tbTabulon->grid();
    auto rowBelow = [g](const QString& name) {
        for (int r = 0; r + 1 < g->Rows(); ++r)
            if (g->text(r, 1) == name)
                return g->text(r + 1, 1);
        return QString();
    };
    const QString belowAddress = rowBelow("Fieldbus address");
    ASSERT_FALSE(belowAddress.isEmpty());
    const struct {
        const char* how;
        std::function<void()> move;
        QString lands;
    } moves[] = {
        {"a click on Connection timeout", [this] { clickRow("Connection timeout"); },
         "Connection timeout"},
        {"Tab away, then a click on Connection timeout",
         [this] {
             QWidget* before = QApplication::focusWidget();
             QTest::keyClick(before, Qt::Key_Tab);
             EXPECT_NE(QApplication::focusWidget(), before) << "Tab moves the keyboard on";
             clickRow("Connection timeout");
         },
         "Connection timeout"},
        {"Down", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }, belowAddress},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.how);
        typeRefused("Fieldbus address", "200",
                    "The value 200 is not valid for Fieldbus address. Enter a value from 0 to "
                    "125. The value has been reset to 2.");
        EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "2");
        hosttest::expectNoModal([&] { m.move(); });
        EXPECT_EQ(currentRow().toStdString(), m.lands.toStdString());
        EXPECT_EQ(storedValue("Fieldbus address"), "2");
    }
    // As the user met it: what is typed after the click belongs to the row clicked.
    typeRefused("Fieldbus address", "200", "The value 200 is not valid for Fieldbus address.");
    clickRow("Connection timeout");
    hosttest::expectNoModal([&] { hosttest::typeKeys("100\r"); });
    EXPECT_EQ(storedValue("Connection timeout"), "100");
    EXPECT_EQ(storedValue("Fieldbus address"), "2");
}

// A refusal on leaving the row still brings the user back to it.
TEST_F(GridEditor, ARefusalOnLeavingTheRowReturnsToIt) {
    chooseModbusTcp();
    clickRow("Fieldbus address");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The value 200 is not valid for Fieldbus address.");
        const qel::ModalPrompts modal;
        hosttest::typeKeys("200");
        clickRow("Connection timeout");
    }
    EXPECT_EQ(currentRow(), "Fieldbus address");
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "2");
    hosttest::expectNoModal([&] { hosttest::typeKeys("100\r"); });
    EXPECT_EQ(storedValue("Fieldbus address"), "100");
    EXPECT_EQ(storedValue("Connection timeout"), "60");
}

// A value refused as the user clicks another node in the tree: once the message is answered, the
// tree highlights the node it stands on, and the status bar and the grid show that node.
TEST_F(GridEditor, AfterAValueRefusedOnAClickOnAnotherNodeTheWindowStandsOnOneNode) {
    clickNode("Node");
    clickRow("Slave address");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The value 300 is not valid for Slave address.");
        const qel::ModalPrompts modal;
        hosttest::typeKeys("300");
        mouseClick(nodeOfType("GWY"));
    }
    QTest::qWait(100);
    QTreeWidgetItem* current = main->tvTreeView->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(main->tvTreeView->selectedItems(), QList<QTreeWidgetItem*>{current});
    EXPECT_EQ(main->findChild<QLabel*>("StatusText")->text(), current->text(0));
    std::vector<std::string> rows;
    for (int i = 0; i < main->tbTabulon->RowCount(); ++i)
        rows.push_back(main->tbTabulon->row(i).Name.toStdString());
    EXPECT_EQ(std::ranges::count(rows, "Slave address"), current == nodeOfType("Node") ? 1 : 0);
}

// The poll starts while a value is typed, and the user clicks another row while the plug-in
// works: the value the click commits reaches the plug-in once the poll's action has ended, and
// closing asks to save it.
TEST_F(GridEditor, AValueCommittedWhileAnActionRunsReachesThePlugInAfterIt) {
    auto* watch = hosttest::recordCalls(main->DeviceConfig);
    clickNode("Fieldbus interface");
    clickRow("Fieldbus address");
    hosttest::typeKeys("12");
    watch->actions.clear();
    watch->during = [&](int32_t index) {
        EXPECT_EQ(index, -18);
        clickRow("Fieldbus type");
    };
    hosttest::expectNoModal([&] {
        main->Timer1_Timer();
        static_cast<void>(
            QTest::qWaitFor([&] { return std::ranges::count(watch->actions, -12) > 0; }, 2000));
    });
    const auto poll = std::ranges::find(watch->actions, -18);
    ASSERT_NE(poll, watch->actions.end());
    EXPECT_THAT(std::vector<int32_t>(poll, watch->actions.end()), ::testing::Contains(-12))
        << "told of the value after the poll's action";
    EXPECT_EQ(storedValue("Fieldbus address"), "12");
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "12");

    closeDecliningToSave();
}

// The list of a row is opened with a click on its button and left open while the user looks at
// it, across the poll's answer; the item then clicked is the row's value, as it would be at once.
TEST_F(GridEditor, AnItemPickedFromAListLeftOpenAcrossAPollIsTaken) {
    clickNode("Sub-network interface");
    pickFromAListOpenAcrossAPoll("Parity", "Even", "2");
    EXPECT_EQ(main->tbTabulon->Value("Parity"), "2");
    closeDecliningToSave();
}

// A click on the row that is current already brings the keyboard into its value with all of it
// selected: what is typed replaces it.
TEST_F(GridEditor, TypingAfterASecondClickOnTheCurrentRowReplacesItsValue) {
    clickNode("Fieldbus interface");
    clickRow("Fieldbus address");
    ASSERT_EQ(currentRow(), "Fieldbus address");
    QTest::qWait(800);
    clickRowOnTop("Fieldbus address");
    QLineEdit* editor = main->tbTabulon->editBox()->myText()->textBox();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->selectedText(), editor->text());
    hosttest::expectNoModal([&] { hosttest::typeKeys("7\r"); });
    EXPECT_EQ(storedValue("Fieldbus address"), "7");
    closeDecliningToSave();
}

// A value cleared and entered is refused, and its message names the empty value as empty rather
// than leaving a gap where the value stands.
TEST_F(GridEditor, AClearedValueIsNamedAsEmptyInItsRefusal) {
    clickNode("Fieldbus interface");
    clickRow("Fieldbus address");
    QTest::qWait(800);
    clickRowOnTop("Fieldbus address");
    QLineEdit* editor = main->tbTabulon->editBox()->myText()->textBox();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    ASSERT_EQ(editor->selectedText(), "2");
    QTest::keyClick(editor, Qt::Key_Backspace);
    ASSERT_EQ(editor->text(), "");
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The value (empty) is not valid for Fieldbus address. Enter a value "
                              "from 0 to 125. The value has been reset to 2.");
        const qel::ModalPrompts modal;
        hosttest::typeKeys("\r");
    }
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "2");
    EXPECT_EQ(storedValue("Fieldbus address"), "2");
}

// A value committed as it stood is no change: the configuration is not offered for saving.
TEST_F(GridEditor, AValueCommittedUnchangedIsNoChange) {
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    main->NoWizardInNewMenu = true;
    clickNode("Fieldbus interface");
    const std::string before = storedValue("Fieldbus address");
    ASSERT_EQ(before, "2");
    for (const char* typed : {"02", "2.0", "2"}) {
        SCOPED_TRACE(typed);
        clickRow("Fieldbus address");
        hosttest::expectNoModal([&] { hosttest::typeKeys(std::string(typed) + "\r"); });
        EXPECT_EQ(storedValue("Fieldbus address"), before);
    }
    clickNode("Sub-network interface");
    clickRow("Parity");
    QAbstractItemView* list = openListByMouse();
    ASSERT_NE(list, nullptr);
    hosttest::expectNoModal([&] { clickListItem(list, "None"); });
    EXPECT_EQ(main->tbTabulon->Value("Parity"), "0");
    // New asks nothing and makes a new configuration at once.
    const auto old = main->ConfigDoc;
    hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
    EXPECT_NE(main->ConfigDoc, old);
}

// A transaction of the Broadcaster goes to every slave: its Slave address follows the broadcast
// address, and a value typed there is refused with a message saying so, the row showing 0 again.
TEST_F(GridEditor, ATypedSlaveAddressOfABroadcastTransactionIsRefusedNamingWhatItFollows) {
    clickNode("Sub-network interface");
    hosttest::expectNoModal([&] { main->RunNodeAction(30); });
    mouseClick(nodeOfType("Broadcaster"));
    // Node > New Command > Read Coils.
    hosttest::expectNoModal([&] { main->RunNodeAction(10001); });
    mouseClick(nodeOfType("Transaction"));
    ASSERT_TRUE(selectedElement().parent().attribute("Type").as_string() ==
                std::string("Broadcaster"));
    ASSERT_EQ(main->tbTabulon->Value("Slave address"), "0");
    clickRow("Slave address");
    const std::string message = hosttest::expectErrorBox([&] { hosttest::typeKeys("3\r"); });
    EXPECT_THAT(message, ::testing::HasSubstr("follows the broadcast address"));
    EXPECT_THAT(message, ::testing::HasSubstr("always 0"));
    EXPECT_EQ(selectedValue("Slave address"), "0");
    EXPECT_EQ(main->tbTabulon->Value("Slave address"), "0");
}

// A value typed into the Fieldbus address, no Enter, when the grid is filled with another node's
// rows (as the plug-in's answer to a command selects another node): the value goes into the row
// it was typed in, as Enter would put it, or is refused there with the plain message; the other
// node is left as it was.
TEST_F(GridEditor, AValueTypedForOneNodeGoesIntoItsOwnRowWhenAnotherNodeIsShown) {
    const struct {
        const char* typed;
        const char* message;
        const char* stored;
    } cases[] = {
        {"12", nullptr, "12"},
        {"200",
         "The value 200 is not valid for Fieldbus address. Enter a value from 0 to 125. The value "
         "has been reset to 2.",
         "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        clickNode("Fieldbus interface");
        clickRow("Fieldbus address");
        hosttest::expectNoModal([&] { hosttest::typeKeys("2\r"); });
        ASSERT_EQ(storedValue("Fieldbus address"), "2");
        clickRow("Fieldbus address");
        hosttest::typeKeys(c.typed);
        const pugi::xml_node subNetwork =
            qel::FindByAttribute("Type", "Sub-network", main->ConfigDoc->document_element());
        ASSERT_TRUE(subNetwork);
        std::ostringstream before;
        subNetwork.print(before);
        {
            qel::ExpectPrompts prompts;
            if (c.message != nullptr)
                prompts.expectMessage(c.message);
            main->ShowNodeProperties(subNetwork.attribute("NodeKey").value());
            EXPECT_TRUE(main->tbTabulon->Exist("Parity")) << "the other node's rows";
            QTest::qWait(500);
        }
        EXPECT_EQ(storedValue("Fieldbus address"), c.stored);
        std::ostringstream after;
        subNetwork.print(after);
        EXPECT_EQ(after.str(), before.str());
    }
}

// A value typed into the Fieldbus address, no Enter, when the tree moves to another node and the
// grid takes that node's rows (as a click on the node does once a refusal has given the row the
// keyboard back): the value goes into its own row after the refill, and the window then stands on
// the node the person went to, the tree and the grid alike.
TEST_F(GridEditor, AValueDeliveredAfterARefillLeavesTheWindowOnTheNodeChosen) {
    clickNode("Fieldbus interface");
    clickRow("Fieldbus address");
    hosttest::typeKeys("12");
    QTreeWidgetItem* gwy = nodeOfType("GWY");
    ASSERT_NE(gwy, nullptr);
    {
        const QSignalBlocker quiet(main->tvTreeView);
        main->tvTreeView->setCurrentItem(gwy);
    }
    hosttest::expectNoModal([&] {
        main->ShowNodeProperties(frmMain::keyOf(gwy));
        QTest::qWait(500);
    });
    EXPECT_EQ(storedValue("Fieldbus address"), "12");
    // The answer to the value built the tree anew: its items are looked up again.
    QTreeWidgetItem* current = main->tvTreeView->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_STREQ(selectedElement().attribute("Type").value(), "GWY");
    EXPECT_EQ(main->tvTreeView->selectedItems(), QList<QTreeWidgetItem*>{current});
    EXPECT_FALSE(main->tbTabulon->Exist("Fieldbus address")) << "the grid shows GWY's rows";
    EXPECT_EQ(main->findChild<QLabel*>("StatusText")->text(), current->text(0));
}

// A value typed into the Fieldbus address, no Enter, when the grid is filled again with the same
// node's rows and the row no longer takes a value (the answer to a command locked it): the value
// is not stored, and the person is told so, naming it and the row.
TEST_F(GridEditor, AValueTypedIntoARowThatNoLongerTakesOneAfterARefillIsReported) {
    clickNode("Fieldbus interface");
    clickRow("Fieldbus address");
    hosttest::expectNoModal([&] { hosttest::typeKeys("2\r"); });
    clickRow("Fieldbus address");
    hosttest::typeKeys("12");
    const pugi::xml_node fieldbus =
        qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element());
    ASSERT_TRUE(fieldbus);
    pugi::xml_node address = qel::FindByAttribute("Name", "[FieldbusAddress]", fieldbus);
    ASSERT_TRUE(address);
    address.append_attribute("Static") = "-1";
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("12 was typed for Fieldbus address and was not stored");
        main->ShowNodeProperties(fieldbus.attribute("NodeKey").value());
    }
    EXPECT_EQ(storedValue("Fieldbus address"), "2");
}

} // namespace

// The grid holds a Slave address being typed for the last of three nodes, no Enter, when the tree
// is built again after the configuration changed under it (as after a command answered while the
// value was typed): another fieldbus type, whose six mailbox messages go in before the nodes, so
// that every node's key is handed out anew, the typed node taken away, or the whole configuration
// replaced by another (an equal copy, keys and all). With Enter the value goes into the node it
// was typed for, and no other node takes it; with its node or its configuration gone, a message
// names the value, its row and its node, and says why.
TEST_F(GridEditor, AValueBeingTypedFollowsItsNodeAcrossARebuildOfTheTree) {
    enum class Gone { Nothing, Node, Configuration };
    const struct {
        const char* change;
        Gone gone;
        std::string typed;
    } cases[] = {
        {"another fieldbus type, whose messages come before the nodes", Gone::Nothing, "77"},
        {"the node taken away", Gone::Node, "55"},
        {"the configuration replaced", Gone::Configuration, "66"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        while (nodeOfType("Node", 2) == nullptr) {
            mouseClick(nodeOfType("Sub-network"));
            hosttest::expectNoModal([&] { main->RunNodeAction(2); });
        }
        // Named apart, as the tree finds the selected node again by its path.
        for (int n : {0, 1, 2}) {
            mouseClick(nodeOfType("Node", n));
            bool cancel = false;
            std::string name = "N" + std::to_string(n + 1);
            hosttest::expectNoModal([&] { main->tvTreeView_AfterLabelEdit(cancel, name); });
        }
        mouseClick(nodeOfType("Node", 2));
        ASSERT_NE(main->tvTreeView->currentItem(), nullptr);
        pugi::xml_node typed = selectedElement();
        const std::string typedName = main->tvTreeView->currentItem()->text(0).toStdString();
        std::vector<pugi::xml_node> others;
        for (int n : {0, 1})
            others.push_back(qel::FindByAttribute("NodeKey", frmMain::keyOf(nodeOfType("Node", n)),
                                                  main->ConfigDoc->document_element()));
        clickRow("Slave address");
        hosttest::typeKeys(c.typed);
        pugi::xml_node holder = typed.parent();
        const qel::XmlDocument typedInto = main->ConfigDoc;
        if (c.gone == Gone::Node) {
            holder.remove_child(typed);
            typed = pugi::xml_node();
        } else if (c.gone == Gone::Configuration) {
            auto copy = std::make_shared<pugi::xml_document>();
            copy->reset(*main->ConfigDoc);
            main->ConfigDoc = copy;
        } else {
            // Its messages go in under the Fieldbus element, before the nodes.
            const pugi::xml_node fieldbus =
                qel::FindByAttribute("Type", "Fieldbus", main->ConfigDoc->document_element());
            qel::FindByAttribute("Name", "[FieldbusType]", fieldbus)
                .attribute("Value")
                .set_value("5");
            std::string key = fieldbus.attribute("NodeKey").value();
            hosttest::expectNoModal(
                [&] { main->ExecuteAction(-12, main->ConfigDoc, main->OptionsDoc, key); });
            ASSERT_THAT(key, ::testing::HasSubstr("Rebuild"));
        }
        {
            qel::ExpectPrompts prompts;
            const std::string notStored = c.typed + " was entered for Slave address of " +
                                          typedName + " and was not stored: ";
            if (c.gone == Gone::Node)
                prompts.expectMessage(notStored + typedName +
                                      " is no longer in the configuration.");
            else if (c.gone == Gone::Configuration)
                prompts.expectMessage(notStored +
                                      "the configuration it was typed into has been closed.");
            main->RebuildTree(main->ConfigDoc->document_element(), false);
            if (c.gone == Gone::Nothing) {
                ASSERT_NE(main->tvTreeView->currentItem(), nullptr);
                EXPECT_EQ(main->tvTreeView->currentItem()->text(0).toStdString(), typedName);
                EXPECT_EQ(main->tbTabulon->editBox()->myText()->Text().toStdString(), c.typed)
                    << "still being typed";
            }
            hosttest::typeKeys("\r");
            QTest::qWait(300);
        }
        for (pugi::xml_node other : others) {
            pugi::xpath_variable_set value;
            value.set("v", c.typed.c_str());
            EXPECT_TRUE(other.select_nodes(".//Property[@Value = $v]", &value).empty())
                << other.attribute("Name").value();
        }
        if (c.gone == Gone::Configuration) {
            // Neither the closed configuration nor the one put in its place takes it.
            for (const qel::XmlDocument& config : {typedInto, main->ConfigDoc}) {
                pugi::xpath_variable_set value;
                value.set("v", c.typed.c_str());
                EXPECT_TRUE(config->select_nodes("//Property[@Value = $v]", &value).empty());
            }
        } else if (typed) {
            EXPECT_EQ(
                qel::FindByAttribute("Name", "[SlaveAddress]", typed).attribute("Value").value(),
                c.typed);
        }
    }
}

// A value being typed, without Enter, when a toolbar button that moves the tree is clicked: the
// value goes into the node it was typed for, once and without a word, and the button then acts.
// Cut and Paste bring the node back with the value (the cut node was not told to have lost it);
// Up One Level shows the node above, selected in the tree and shown in the grid alike (the value
// was not taken a second time, which selected its node again under the grid of the one above).
TEST_F(GridEditor, AValueBeingTypedGoesInBeforeAToolbarButtonMovesTheTree) {
    auto clickButton = [&](const char* text) {
        for (QAction* a : main->tbToolBar->actions())
            if (a->text().remove('&') == text) {
                QWidget* button = main->tbToolBar->widgetForAction(a);
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled()) << text;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        FAIL() << "no button " << text;
    };
    while (nodeOfType("Node", 1) == nullptr) {
        mouseClick(nodeOfType("Sub-network"));
        hosttest::expectNoModal([&] {
            main->RunNodeAction(2);
            // The new node is named at once: its name is taken as it stands.
            QTest::qWait(50);
            hosttest::typeKeys("\r");
        });
    }
    const struct {
        const char* button;
        std::string typed;
    } cases[] = {{"Cut", "99"}, {"Up", "51"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A click on the node already selected would begin naming it.
        if (main->tvTreeView->currentItem() == nodeOfType("Node", 1))
            mouseClick(nodeOfType("Sub-network"));
        mouseClick(nodeOfType("Node", 1));
        const pugi::xml_node typed = selectedElement();
        {
            bool cancel = false;
            std::string name = "Pump";
            hosttest::expectNoModal([&] { main->tvTreeView_AfterLabelEdit(cancel, name); });
        }
        clickRow("Slave address");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        hosttest::typeKeys(c.typed);
        hosttest::expectNoModal([&] { clickButton(c.button); });
        QTest::qWait(100);
        QTreeWidgetItem* current = main->tvTreeView->currentItem();
        ASSERT_NE(current, nullptr);
        if (std::string(c.button) == "Cut") {
            EXPECT_EQ(nodeOfType("Node", 1), nullptr) << "cut";
            if (main->tvTreeView->currentItem() != nodeOfType("Sub-network"))
                mouseClick(nodeOfType("Sub-network"));
            hosttest::expectNoModal([&] { clickButton("Paste"); });
            ASSERT_NE(nodeOfType("Node", 1), nullptr) << "pasted";
            mouseClick(nodeOfType("Node", 1));
            EXPECT_EQ(main->tbTabulon->Value("Slave address").toStdString(), c.typed);
        } else {
            EXPECT_EQ(
                qel::FindByAttribute("Name", "[SlaveAddress]", typed).attribute("Value").value(),
                c.typed);
            EXPECT_EQ(current, nodeOfType("Sub-network"));
            QStringList rows;
            for (int n : main->tbTabulon->DisplayOrder())
                rows << main->tbTabulon->row(n).Name;
            EXPECT_FALSE(rows.contains("Slave address")) << "the grid shows the node above";
            EXPECT_EQ(selectedElement().attribute("Type").value(), std::string("Sub-network"));
        }
    }
}
