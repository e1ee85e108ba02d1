// What the main window does with the configuration as a whole, met as the user meets it with the
// real plug-in: a file read with values the program cannot use counts as changed until it is
// saved, and a new physical interface or sub-network protocol, which makes a new default
// configuration, is asked about first.
#include "ConfigurationFile.h"
#include "FileMenu.h"
#include "MainWindowDriving.h"

#include "common/ComboHook.h"
#include "common/XMLFunctions.h"
#include "grid/EditBox.h"
#include "grid/MyCombo.h"
#include "grid/Tabulon.h"
#include "host/frmMain.h"
#include "platform/Prompts.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using hosttest::choose;
using hosttest::readFile;
using PK = qel::Prompt::Kind;
namespace fs = std::filesystem;

constexpr size_t kFieldbusAddressOffset = 4; // byte offset of its word in the image

int wordAt(const std::string& image, size_t offset) {
    return static_cast<unsigned char>(image.at(offset)) * 256 +
           static_cast<unsigned char>(image.at(offset + 1));
}

void screenshot(QWidget& w, const std::string& name) {
    w.grab().save(QString::fromStdString((qel::test::artifactDir() / name).string()));
}

class WholeConfiguration : public hosttest::RealMainWindow {
protected:
    void SetUp() override {
        RealMainWindow::SetUp();
        if (!main)
            return;
        main->NoWizardInNewMenu = true;
        main->WarningOnUnsaved = true;
        main->PushHostSettings(false);
    }
    // File > Save As to path; the name window of a configuration without a name takes its
    // proposal.
    void saveAs(const fs::path& path) {
        ASSERT_NO_FATAL_FAILURE(hosttest::saveFileAs(*main, path));
        // What the window manager does when the name window has closed.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }
    void clickNode(const std::string& type) {
        QTreeWidgetItem* node = nodeOfType(type);
        ASSERT_NE(node, nullptr) << type;
        mouseClick(node);
        ASSERT_EQ(main->tvTreeView->currentItem(), node);
    }
    std::string gatewayValue(const char* property) const {
        const pugi::xml_node gateway =
            qel::FindByAttribute("Type", "GWY", main->ConfigDoc->document_element());
        return qel::FindByAttribute("Name", property, gateway).attribute("Value").value();
    }
    std::string caption() const { return main->windowTitle().toStdString(); }
    std::string band() const { return main->Label1->text().toStdString(); }

    qel::test::TempDir dir;
};

// The Fieldbus address takes 0 to 125; the file holds 39185 there. The check names both the
// value read and the one the program uses; closing and New ask to save; the saved file holds the
// value used and opens without a word.
TEST_F(WholeConfiguration, AFileValueOutOfRangeIsNamedWithTheValueUsedAndCountsAsAChange) {
    const fs::path file = dir.path() / "plant.cfg";
    saveAs(file);
    std::string image = readFile(file);
    ASSERT_EQ(wordAt(image, kFieldbusAddressOffset), 2) << "the default Fieldbus address";
    image[kFieldbusAddressOffset] = static_cast<char>(0x99);
    image[kFieldbusAddressOffset + 1] = static_cast<char>(0x11);
    hosttest::writeFile(file, image);

    std::vector<std::string> rows;
    {
        qel::ExpectPrompts prompts;
        prompts.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, file.string(), true});
        qel::test::driveModal(
            "frmErrorList",
            [&](QWidget* list) {
                auto* view = list->findChild<QTreeWidget*>("ListView1");
                for (int i = 0; i < view->topLevelItemCount(); ++i)
                    rows.push_back(view->topLevelItem(i)->text(0).toStdString());
                screenshot(*list, "frmErrorList_value_used_instead.png");
                list->findChild<QPushButton*>("Command1")->click();
            },
            [&] { choose(*main, main->mnuFile, main->mnuFileOpen); });
    }
    EXPECT_THAT(rows,
                ::testing::Contains(::testing::HasSubstr(
                    "The value 39185 of Fieldbus address is out of range; 2 is used instead.")));
    ASSERT_EQ(main->FilePath, file.string());
    clickNode("Fieldbus");
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "2");

    const std::string changed = "The configuration has been changed.";
    {
        SCOPED_TRACE("closing");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(changed, qel::mb::Cancel);
        EXPECT_FALSE(main->close());
    }
    {
        SCOPED_TRACE("File > New");
        qel::ExpectPrompts prompts;
        prompts.expectMessage(changed, qel::mb::Yes);
        hosttest::expectNoModal([&] { choose(*main, main->mnuFile, main->mnuFileNew); });
    }
    EXPECT_EQ(main->FilePath, "");
    EXPECT_EQ(wordAt(readFile(file), kFieldbusAddressOffset), 2) << "the value used is saved";

    {
        SCOPED_TRACE("opened again");
        qel::ExpectPrompts prompts;
        prompts.expect(PK::OpenFile, "", qel::PromptAnswer{qel::mb::OK, file.string(), true});
        hosttest::expectNoModal([&] { choose(*main, main->mnuFile, main->mnuFileOpen); });
    }
    clickNode("Fieldbus");
    EXPECT_EQ(main->tbTabulon->Value("Fieldbus address"), "2");
    hosttest::expectNoModal([&] {
        qel::ExpectPrompts none;
        EXPECT_TRUE(main->close());
    });
    main.reset();
}

// Another physical interface or sub-network protocol chosen in the gateway's row makes a new
// default configuration: a question says so first. Cancel keeps the configuration, its file and
// the row's value; OK goes on to the question about unsaved changes where there are some, and the
// caption then names no file.
TEST_F(WholeConfiguration, ANewInterfaceOrProtocolIsAskedAboutBeforeItReplacesTheConfiguration) {
    const struct {
        const char* row;
        const char* property;
        const char* shownBefore; // the row's list position
        const char* valueBefore;
        const char* chosen; // the entry below, taken from the row's open list
        const char* valueAfter;
        bool unsaved; // a change made before
    } cases[] = {
        {"Physical interface", "[PhysicalInterface]", "0", "1", "RS422", "2", true},
        {"Sub-network protocol", "[Protocol]", "0", "1", "Generic frames", "2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const fs::path file = dir.path() / (std::string(c.property) + ".cfg");
        saveAs(file);
        const std::string captionBefore = caption();
        ASSERT_THAT(captionBefore, ::testing::EndsWith(file.string()));
        if (c.unsaved) {
            clickNode("Fieldbus");
            typeIntoRow("Fieldbus address", "7");
        }
        clickNode("GWY");
        const std::string question = "Changing " + std::string(c.row) + " to " + c.chosen +
                                     " replaces the whole configuration";
        // The row clicked, its list opened with F4, the next entry taken with Down and Enter.
        auto chooseEntryBelow = [&] {
            clickRow(c.row);
            ASSERT_EQ(main->tbTabulon->SelectedName().toStdString(), c.row);
            ASSERT_EQ(main->tbTabulon->Value(c.row).toStdString(), c.shownBefore);
            ASSERT_NE(QApplication::focusWidget(), nullptr) << "no widget has the keyboard";
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            QWidget* list = main->tbTabulon->editBox()->myCombo()->combo()->view()->window();
            ASSERT_TRUE(list->isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        {
            SCOPED_TRACE("Cancel");
            qel::ExpectPrompts prompts;
            prompts.expectMessageStyled(
                question, qel::mb::OKCancel | qel::mb::Exclamation | qel::mb::DefaultButton2,
                qel::mb::Cancel);
            qel::ModalPrompts modal;
            chooseEntryBelow();
        }
        EXPECT_EQ(gatewayValue(c.property), c.valueBefore);
        EXPECT_EQ(main->tbTabulon->Value(c.row).toStdString(), c.shownBefore);
        EXPECT_EQ(caption(), captionBefore);
        EXPECT_EQ(main->FilePath, file.string());
        EXPECT_EQ(storedValue("Fieldbus address"), c.unsaved ? "7" : "2");
        {
            SCOPED_TRACE("OK");
            qel::ExpectPrompts prompts;
            prompts.expectMessage(question, qel::mb::OK);
            if (c.unsaved)
                prompts.expectMessage("The configuration has been changed.", qel::mb::No);
            qel::ModalPrompts modal;
            chooseEntryBelow();
        }
        EXPECT_EQ(gatewayValue(c.property), c.valueAfter);
        EXPECT_EQ(main->FilePath, "");
        EXPECT_THAT(caption(), ::testing::EndsWith(" - Untitled"));
        EXPECT_THAT(caption(), ::testing::Not(::testing::HasSubstr(file.filename().string())));
        EXPECT_THAT(band(), ::testing::Not(::testing::HasSubstr(file.stem().string())));
        EXPECT_EQ(storedValue("Fieldbus address"), "2") << "a new default configuration";
        screenshot(*main, std::string("frmMain_new_configuration_for_") +
                              (c.unsaved ? "interface" : "protocol") + ".png");
    }
}

} // namespace
