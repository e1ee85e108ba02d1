// The command list as the plug-in library opens it: inserting a command into a node of a new
// configuration shows the real list, and the chosen command's transactions are inserted.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "testing/ModalDriver.h"
#include "testing/PluginDriver.h"

namespace {

TEST(CommandListInPlugin, InsertingIntoANodeShowsTheRealList) {
    qel::test::IsolatedUserDirs dirs;
    qel::test::PluginFolder folder;
    qel::test::PluginDriver driver(folder.library());
    driver.start();
    int16_t device = qel::DevNewDocument;
    std::string path, language;
    driver.config = driver->Config(device, driver.options, path, language);
    ASSERT_TRUE(driver.config);
    driver.rekey();
    const auto count = [&] {
        return driver.config->select_nodes("//*[@Type='Transaction']").size();
    };
    const size_t before = count();

    int rows = 0;
    qel::test::driveModal(
        "frmCommands",
        [&](QWidget* w) {
            auto* list = w->findChild<QTreeWidget*>("List1");
            rows = list->topLevelItemCount();
            QTest::keyClick(list, Qt::Key_Escape);
        },
        [&] { return driver.nodeAction(17, driver.keyAt("//*[@Type='Node']")); });
    EXPECT_GT(rows, 0) << "the protocol's standard commands are listed";
    EXPECT_EQ(count(), before) << "cancelled: nothing inserted";

    qel::test::driveModal(
        "frmCommands",
        [&](QWidget* w) { QTest::keyClick(w->findChild<QTreeWidget*>("List1"), Qt::Key_Return); },
        [&] { return driver.nodeAction(17, driver.keyAt("//*[@Type='Node']")); });
    EXPECT_GT(count(), before) << "the chosen command's transactions are inserted";
}

} // namespace
