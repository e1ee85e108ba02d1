// The property grid of the main window with the real plug-in: values typed into the grid's cells
// as a user types them, what the configuration then holds, and what a saved file gives back.
#include "FileMenu.h"
#include "MainWindowDriving.h"
#include "ScriptedPlugIn.h"

#include "common/ComboHook.h"
#include "common/FlexGrid.h"
#include "common/XMLFunctions.h"
#include "grid/EditBox.h"
#include "grid/MyCombo.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using host::frmMain;

namespace {

class HostGrid : public hosttest::RealMainWindow {
protected:
    void selectNode(const QString& text) {
        for (QTreeWidgetItemIterator it(main->tvTreeView); *it != nullptr; ++it)
            if ((*it)->text(0) == text) {
                main->tvTreeView->setCurrentItem(*it);
                return;
            }
        FAIL() << "no node " << text.toStdString();
    }
    // The fieldbus module that takes IP addresses, chosen in the grid.
    void chooseModbusTcp() {
        selectNode("Fieldbus interface");
        hosttest::expectNoModal([&] {
            goToRow("Fieldbus type");
            QTest::keyClicks(QApplication::focusWidget(), "M");
        });
        selectNode("Fieldbus interface");
    }
    std::string shown(const QString& row) const {
        qel::Tabulon* grid = main->tbTabulon;
        for (int r = 0; r < grid->grid()->Rows(); ++r)
            if (grid->grid()->text(r, 1) == row)
                return grid->grid()->text(r, 2).toStdString();
        return "(no row " + row.toStdString() + ")";
    }
};

// A value the grid refuses is worded once, however the edit ends, and the row keeps its value.
TEST_F(HostGrid, ARefusedValueGivesOneMessageHoweverTheEditEnds) {
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"Enter", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"a click on the tree",
         [this] {
             QTreeWidget* tree = main->tvTreeView;
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                               tree->visualItemRect(tree->currentItem()).center());
         }},
        // Another window only lends the keyboard: the edit goes on, and Enter ends it.
        {"Enter after another window took the keyboard",
         [this] {
             QWidget other;
             other.resize(200, 100);
             other.show();
             QApplication::setActiveWindow(&other);
             other.close();
             QApplication::setActiveWindow(main.get());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }},
    };
    selectNode("Node");
    const std::string before = main->tbTabulon->Value("Slave address").toStdString();
    for (const auto& [how, end] : endings) {
        SCOPED_TRACE(how);
        goToRow("Slave address");
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The value xyz is not valid for Slave address.");
        const qel::ModalPrompts modal;
        hosttest::typeKeys("xyz");
        end();
        EXPECT_EQ(main->tbTabulon->Value("Slave address").toStdString(), before);
        EXPECT_EQ(shown("Slave address"), before);
    }
}

// Escape and the line-edit shortcuts in the node's address row, with the window's node menu items
// on Ctrl+X, Ctrl+C and Ctrl+V: Escape puts the shown value back, the shortcuts edit the value,
// and no key ends up as a character in it.
TEST_F(HostGrid, EscapeAndShortcutsInTheAddressRow) {
    selectNode("Node");
    goToRow("Slave address");
    const std::string before = shown("Slave address");
    qel::ExpectPrompts noPrompt;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    goToRow("Misc");
    goToRow("Slave address");
    hosttest::typeKeys("7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    goToRow("Misc");
    goToRow("Slave address");
    EXPECT_EQ(shown("Slave address"), before);
    EXPECT_EQ(main->tbTabulon->Value("Slave address").toStdString(), before);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    hosttest::typeKeys("12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const pugi::xml_node address =
        qel::FindByAttribute("Name", "[SlaveAddress]", main->selectedElement());
    EXPECT_STREQ(address.attribute("Value").value(), "12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12") << "the grid, not the node menu";
}

// An address the gateway cannot take is refused when it is typed, with the plain message of a
// refused value naming it, the form wanted and the value put back (the one typed before, or the
// default where none was), not the error box; the configuration keeps the address it had, and a
// refused value leaves nothing to save.
TEST_F(HostGrid, AnIPAddressThatIsNoAddressIsRefused) {
    chooseModbusTcp();
    hosttest::expectNoModal([&] { typeIntoRow("IP address", "10.20.30.40"); });
    const qel::test::TempDir dir;
    hosttest::saveFileAs(*main, dir.path() / "plant.cfg");
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    // The window manager gives the activation back when the name and file windows close.
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    struct Case {
        const char* row;
        const char* typed;
        const char* kept;
    };
    for (const Case& c :
         {Case{"IP address", "256.1.1.1", "10.20.30.40"},
          Case{"IP address", "10.20.30", "10.20.30.40"},
          Case{"IP address", "1.2.3.4.5", "10.20.30.40"},
          Case{"IP address", "10.0.0.x", "10.20.30.40"},
          Case{"IP address", "10..0.1", "10.20.30.40"}, Case{"IP address", "", "10.20.30.40"},
          Case{"Subnet mask", "255.255.0", "255.255.255.0"}}) {
        SCOPED_TRACE(std::string(c.row) + " " + c.typed);
        qel::ExpectPrompts prompts;
        // An empty value is named as such, not left as a gap.
        const std::string named = *c.typed == '\0' ? "(empty)" : c.typed;
        prompts.expectMessage("The value " + named + " is not valid for " + c.row +
                              ". Enter an IP address: four numbers from 0 to 255 separated by "
                              "points, such as 192.168.0.10. The value has been reset to " +
                              c.kept + ".");
        hosttest::expectNoModal([&] {
            goToRow(c.row);
            if (*c.typed == '\0') {
                hosttest::typeKeys("a");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            } else {
                hosttest::typeKeys(c.typed);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(prompts.seen().size(), 1u);
        EXPECT_EQ(storedValue(c.row), c.kept);
        EXPECT_EQ(shown(c.row), c.kept);
    }
    main->grab().save(QString::fromStdString(
        (qel::test::artifactDir() / "frmMain_ip_address_refused.png").string()));
    // Nothing changed: a new configuration asks nothing about saving.
    main->NoWizardInNewMenu = true;
    qel::ExpectPrompts none;
    hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
}

// A good address is kept, and the saved file opens with the address that was shown.
TEST_F(HostGrid, AnIPAddressComesBackFromTheFileAsShown) {
    chooseModbusTcp();
    hosttest::expectNoModal([&] {
        typeIntoRow("IP address", "10.0.0.7");
        typeIntoRow("Subnet mask", "255.255.0.0");
    });
    EXPECT_EQ(storedValue("IP address"), "10.0.0.7");
    EXPECT_EQ(shown("IP address"), "10.0.0.7");

    const qel::test::TempDir dir;
    const std::string file = (dir.path() / "plant.cfg").string();
    qel::test::driveModal(
        "frmInputCfgName",
        [](QWidget* w) {
            w->findChild<QLineEdit*>("Text1")->setText("Plant");
            w->findChild<QPushButton*>("cmdOK")->click();
        },
        [&] {
            qel::ExpectPrompts prompts;
            qel::PromptAnswer answer;
            answer.text = file;
            prompts.expect(qel::Prompt::Kind::SaveFile, "", answer);
            main->mnuFileSaveAs_Click();
        });
    main->NoWizardInNewMenu = true;
    hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
    {
        qel::ExpectPrompts prompts;
        qel::PromptAnswer answer;
        answer.text = file;
        prompts.expect(qel::Prompt::Kind::OpenFile, "", answer);
        hosttest::expectNoModal([&] { main->mnuFileOpen_Click(); });
    }
    selectNode("Fieldbus interface");
    EXPECT_EQ(shown("IP address"), "10.0.0.7");
    EXPECT_EQ(shown("Subnet mask"), "255.255.0.0");
    EXPECT_EQ(storedValue("IP address"), "10.0.0.7");
}

// A list value chosen from the keyboard in its open list: F4 opens it at the row's item, Down and
// Enter take the next item, and the configuration holds it as after a choice by mouse.
TEST_F(HostGrid, F4OpensARowsListAndEnterTakesTheItem) {
    main->WarningOnUnsaved = true;
    main->PushHostSettings(false);
    main->NoWizardInNewMenu = true;
    selectNode("Sub-network interface");
    const pugi::xml_node line = main->selectedElement();
    const pugi::xml_node definition =
        qel::FindByAttribute("Type", line.attribute("Type").value(),
                             main->OptionsDoc->document_element())
            .find_child([](pugi::xml_node d) {
                return std::string("Parity") == d.child("DisplayName").text().get();
            });
    ASSERT_TRUE(definition);
    const std::string name = definition.attribute("Name").value();
    goToRow("Parity");
    qel::Tabulon* grid = main->tbTabulon;
    const QString before = grid->Value("Parity");
    ASSERT_EQ(before, "0");
    auto* combo = grid->editBox()->myCombo()->combo();
    QWidget* list = combo->view()->window();

    hosttest::expectNoModal([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4); });
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(combo->view()->currentIndex().row(), 0);
    QPixmap shot = main->grab();
    {
        QPainter painter(&shot);
        painter.drawPixmap(list->mapToGlobal(QPoint(0, 0)) - main->mapToGlobal(QPoint(0, 0)),
                           list->grab());
    }
    shot.save(
        QString::fromStdString((qel::test::artifactDir() / "frmMain_grid_open_list.png").string()));
    const QString second = combo->itemText(1);
    hosttest::expectNoModal([&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(grid->Value("Parity"), "1");
    EXPECT_EQ(grid->editBox()->Text(), second);
    EXPECT_EQ(main->selectedElement()
                  .find_child_by_attribute("Property", "Name", name.c_str())
                  .attribute("Value")
                  .as_string(),
              std::string("1"));

    // The configuration is marked changed: a new one first asks about saving it.
    qel::ExpectPrompts prompts;
    prompts.expectMessage("has been changed", qel::mb::Cancel);
    hosttest::expectNoModal([&] { main->mnuFileNew_Click(); });
}

// A pump type whose two properties are shown under one name, Speed: [A] up to 100 and [B] up to
// 10, the pump holding 1 in both.
class AlikeDefinitions : public ::testing::Test {
protected:
    void SetUp() override {
        h.main.ConfigDoc = hosttest::parseXml(
            "<Configuration Name=\"Start\"><Device Type=\"Pump\" Name=\"P\" "
            "NodeKey=\"K1\"><Property Name=\"[A]\" Value=\"1\"/><Property Name=\"[B]\" "
            "Value=\"1\"/></Device></Configuration>");
        h.main.resize(700, 400);
        h.main.LoadTree();
        h.main.show();
        QApplication::setActiveWindow(&h.main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&h.main));
        for (QTreeWidgetItemIterator it(h.main.tvTreeView); *it != nullptr; ++it)
            if ((*it)->text(0) == "P")
                h.main.tvTreeView->setCurrentItem(*it);
        ASSERT_EQ(speedRows().size(), 2u);
    }
    void TearDown() override { h.main.WarningOnUnsaved = false; }

    std::vector<int> speedRows() const {
        std::vector<int> rows;
        const qel::FlexGrid* g = h.main.tbTabulon->grid();
        for (int r = 0; r < g->Rows(); ++r)
            if (g->text(r, 1) == "Speed")
                rows.push_back(r);
        return rows;
    }
    // Types into the nth Speed row, reached with a click on its value, and ends with Enter.
    void typeIntoSpeed(size_t nth, const std::string& text) {
        const std::vector<int> rows = speedRows();
        ASSERT_LT(nth, rows.size());
        qel::FlexGrid* g = h.main.tbTabulon->grid();
        QTest::mouseClick(g, Qt::LeftButton, {},
                          QPoint(g->colPos(2) + g->colWidth(2) / 2,
                                 rows[nth] * g->rowHeight() + g->rowHeight() / 2));
        hosttest::typeKeys(text + '\r');
    }
    std::string stored(const char* name) const {
        const pugi::xml_node pump =
            qel::FindByAttribute("Name", "P", h.main.ConfigDoc->document_element());
        return qel::FindByAttribute("Name", name, pump).attribute("Value").value();
    }

    hosttest::ScriptedHost h{
        "<Options><FileType>cfg</FileType><Node Type=\"Pump\">"
        "<Property Type=\"Property\" Name=\"[A]\"><DisplayName>Speed</DisplayName>"
        "<Type>Numeric</Type><Min>0</Min><Max>100</Max></Property>"
        "<Property Type=\"Property\" Name=\"[B]\"><DisplayName>Speed</DisplayName>"
        "<Type>Numeric</Type><Min>0</Min><Max>10</Max></Property></Node></Options>"};
};

// Each row's value goes into its own property alone, with one -12; the second value goes into
// the configuration that the plug-in put in the place of the first's on its -12.
TEST_F(AlikeDefinitions, EachRowIsWrittenIntoItsOwnProperty) {
    h.plugIn->during = [this](int32_t index) {
        if (index != -12)
            return;
        auto copy = std::make_shared<pugi::xml_document>();
        copy->reset(*h.main.ConfigDoc);
        h.main.ConfigDoc = copy;
    };
    h.plugIn->take();
    hosttest::expectNoModal([&] { typeIntoSpeed(1, "7"); });
    EXPECT_EQ(stored("[B]"), "7");
    EXPECT_EQ(stored("[A]"), "1");
    std::vector<std::string> calls = h.plugIn->take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "-12"), 1);
    EXPECT_EQ(h.main.tbTabulon->grid()->row(), speedRows()[1]) << "the row stays current";

    hosttest::expectNoModal([&] { typeIntoSpeed(0, "42"); });
    EXPECT_EQ(stored("[A]"), "42");
    EXPECT_EQ(stored("[B]"), "7");
    calls = h.plugIn->take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "-12"), 1);
}

// A value refused in the second row names the limits of its own property.
TEST_F(AlikeDefinitions, ARefusedValueNamesTheLimitsOfItsOwnRow) {
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessage("The value 50 is not valid for Speed. Enter a value from 0 to 10.");
        typeIntoSpeed(1, "50");
    }
    EXPECT_EQ(stored("[B]"), "1");
    EXPECT_EQ(stored("[A]"), "1");
}

} // namespace
