// The command list as the node monitor opens it, through the plug-in library online on the
// simulated gateway: a command edited there renames none of the configuration's elements named
// after it, as the tree's own lists do not.
#include "FrontTestSupport.h"
#include "LinkTestSupport.h"
#include "MonitorGateway.h"
#include "MonitorSteps.h"

#include "platform/Settings.h"
#include "plugin/model/CModbusCommands.h"
#include "plugin/model/COptReader.h"
#include "testing/ModalDriver.h"
#include "testing/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace kivfront {
// Named: the test programs compile their sources in batches, beside other monitor tests.
namespace monitorcommandnames {

namespace fs = std::filesystem;

constexpr int kWatchdogMs = 30000;
constexpr int32_t kPump = 0x41;

// The active modal window when it has that name; null otherwise.
QWidget* modal(const char* name) {
    QWidget* w = QApplication::activeModalWidget();
    return w != nullptr && w->objectName() == name ? w : nullptr;
}

// A toolbar button of a window, clicked with the mouse.
void clickButton(QWidget* window, const char* name) {
    auto* bar = window->findChild<QToolBar*>("Toolbar1");
    QTest::mouseClick(bar->widgetForAction(window->findChild<QAction*>(name)), Qt::LeftButton);
}

// An item of a window's menu bar chosen with the mouse.
void chooseFromMenu(QWidget* window, const char* menu, const char* item) {
    auto* bar = window->findChild<QMenuBar*>();
    auto* m = window->findChild<QMenu*>(menu);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
    QTest::mouseClick(m, Qt::LeftButton, {},
                      m->actionGeometry(window->findChild<QAction*>(item)).center());
}

// A box clicked, its text selected with Ctrl+A (as the X11 keyboard sends it) and typed over.
void typeOver(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

void screenshot(QWidget* w, const char* name) {
    EXPECT_TRUE(w->grab().save(QString::fromStdString((qel::test::artifactDir() / name).string())));
}

class NodeMonitorCommandNames : public LibraryFixture {
protected:
    NodeMonitorCommandNames() {
        extraPorts =
            std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", gateway.path());
        EXPECT_TRUE(qel::Settings::set(qel::Hive::CurrentUser, productKey("KIVVRNConfig\\1"),
                                       "ComPort", gateway.path()));
        writePump();
        create();
        driver->start();
        std::string none;
        driver->action(-11, none);
    }
    ~NodeMonitorCommandNames() override { driver.reset(); }

    // The user's broadcast command "Pump", as the command editor stores one made from the
    // protocol's frame: the ID in its ID column, everything else as the frame has it.
    void writePump() {
        for (const char* interfaceName : {"RS232", "RS422", "RS485"}) {
            const fs::path dir = folder.path() / interfaceName;
            kiv::COptReader opt;
            ASSERT_TRUE(opt.Load((dir / "Modbus.opt").string()));
            kiv::CModbusCommands c;
            c.setProductBase(folder.path());
            c.Load(opt, (dir / "Modbus.cmd").string(), std::string(interfaceName) + "\\", "Modbus");
            const auto withId = [&c](const kiv::CModbusTransaction& frame) {
                auto t = std::make_shared<kiv::CModbusTransaction>();
                for (int16_t j = 1; j <= frame.Count(); ++j) {
                    const bool id = j == c.CommandIDRef() + 1;
                    t->Add(frame.Name(j), frame.ID(j), id || frame.IsStatic(j), frame.Link(j),
                           id ? kPump : frame.Value(j), id ? 0 : frame.Master(j),
                           frame.EditMode(j));
                }
                return t;
            };
            c.AddCustomCommand("Pump", kPump, -1, withId(*c.Query(0)), withId(*c.Response(0)), 1);
            c.Save();
        }
    }

    // A new configuration online on the gateway: "Pump" in the node's first folder and in the
    // Broadcaster, a numbered folder after it.
    void buildConfiguration() {
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
        driver->rekey();
        driver->nodeAction(10000 + kPump, driver->keyAt(kNode));
        driver->nodeAction(kAddTransactionsFolder, driver->keyAt(kNode));
        driver->nodeAction(30, driver->keyAt(kSubNetwork));
        driver->nodeAction(10000 + kPump, driver->keyAt(kBroadcaster));
        replyOf(*driver, 58);
        ASSERT_EQ(resultOf(*driver, -42), "True");
    }

    // The names of the node's folders and of the Broadcaster's transactions.
    QStringList names() const {
        QStringList out;
        for (const char* xpath : {"//*[@Type='Node']/*[@Type='Transactions']",
                                  "//*[@Type='Broadcaster']/*[@Type='Transaction']"}) {
            for (const auto& e : driver->config->select_nodes(xpath))
                out << QString::fromUtf8(e.node().attribute("Name").value());
        }
        return out;
    }

    Gateway gateway;
    qel::sim::MonitorGateway node{gateway.sim};
    std::unique_ptr<qel::test::ScopedEnv> extraPorts;
};

// The Command button, "Pump" clicked and edited: its ID typed anew, OK clicked in the editor and
// in the list. The node's folders and the Broadcaster's transaction keep their names, and the
// numbered folder keeps its number.
TEST_F(NodeMonitorCommandNames, AnIdChangedInTheMonitorsListRenamesNothingNamedAfterTheCommand) {
    buildConfiguration();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList before = names();
    ASSERT_EQ(before.size(), 3) << before.join(", ").toStdString();
    ASSERT_EQ(before.front(), "Pump");
    ASSERT_EQ(before.back(), "Pump");
    const size_t transactions = driver->config->select_nodes("//*[@Type='Transaction']").size();

    bool listShown = false;
    bool editorShown = false;
    QString idShown;
    const std::string key = driver->keyAt(kNode);
    qel::test::driveModal(
        "frmMonitorNode",
        [&](QWidget* monitor) {
            runSteps(monitor,
                     {{[] { return true; }, [monitor] { clickButton(monitor, "Command"); }},
                      {[] { return modal("frmCommands") != nullptr; },
                       [&] {
                           listShown = true;
                           QWidget* list = modal("frmCommands");
                           auto* rows = list->findChild<QTreeWidget*>("List1");
                           const auto pump = rows->findItems("Pump", Qt::MatchExactly, 2);
                           ASSERT_EQ(pump.size(), 1);
                           rows->scrollToItem(pump.front());
                           QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                                             rows->visualItemRect(pump.front()).center());
                           clickButton(list, "Edit");
                       }},
                      {[] { return modal("frmCommandEditor") != nullptr; },
                       [&] {
                           editorShown = true;
                           QWidget* editor = modal("frmCommandEditor");
                           typeOver(editor->findChild<QLineEdit*>("txtCommandID"), "0x44");
                           screenshot(editor, "node-monitor-command-editor.png");
                           chooseFromMenu(editor, "mnuFile", "mnuExit");
                       }},
                      {[] { return modal("frmCommands") != nullptr; },
                       [&] {
                           QWidget* list = modal("frmCommands");
                           auto* rows = list->findChild<QTreeWidget*>("List1");
                           const auto pump = rows->findItems("Pump", Qt::MatchExactly, 2);
                           ASSERT_EQ(pump.size(), 1);
                           idShown = pump.front()->text(1);
                           screenshot(list, "node-monitor-command-list.png");
                           chooseFromMenu(list, "mnuFile", "mnuOK");
                       }},
                      {[monitor] { return QApplication::activeModalWidget() == monitor; },
                       [monitor] { screenshot(monitor, "node-monitor-pump-chosen.png"); }}});
        },
        [&] { driver->nodeAction(18, key); }, kWatchdogMs);
    ASSERT_TRUE(listShown);
    ASSERT_TRUE(editorShown);
    ASSERT_EQ(idShown, "0x44") << "the edit reached the list";
    EXPECT_EQ(names(), before) << "after: " << names().join(", ").toStdString();
    EXPECT_EQ(driver->config->select_nodes("//*[@Type='Transaction']").size(), transactions);
}

} // namespace monitorcommandnames
} // namespace kivfront
