// The main window with the real plug-in on a simulated gateway that answers slowly: what the user
// does while the plug-in waits.
#include "NoModal.h"
#include "RecordingPlugIn.h"

#include "GatewaySimulator.h"
#include "common/XMLFunctions.h"
#include "host/frmMain.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"

#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <sstream>

using host::frmMain;

// While the plug-in waits for a slow gateway and lets window events run, the user clicks another
// node and a menu command: the click fills the grid, the plug-in's Validate and online query run
// inside the action, the command itself is dropped, and the documents come out whole.
TEST(RealPlugInOnGateway, AClickWhileConnectingIsServedAndTheDocumentsStayWhole) {
    qel::sim::GatewaySimulator sim;
    ASSERT_TRUE(sim.start()) << sim.errorText();
    const qel::test::ScopedEnv ports("QELCONFIG_EXTRA_PORTS", sim.devicePath());
    qel::sim::FaultRule slow;
    slow.delay = std::chrono::milliseconds(400);
    sim.addFault(slow);

    frmMain main({}, qel::test::binDir());
    hosttest::expectNoModal([&] {
        main.Load();
        main.unloadSplash();
    });
    ASSERT_FALSE(main.StartAborted);
    auto* recorder = new hosttest::RecordingPlugIn(main.DeviceConfig);
    main.DeviceConfig = qel::ComPtr<qel::IQELGenericXMLConfig>(recorder);
    recorder->Release();
    int16_t device = qel::DevNewDocument;
    std::string path, language, startOptions;
    main.ConfigDoc = main.DeviceConfig->Config(device, main.OptionsDoc, path, language);
    main.LoadTree();
    main.show();
    qel::XmlDocument none;
    main.ExecuteAction(-11, none, main.OptionsDoc, startOptions);
    // The gateway's port is chosen while offline, which only remembers it.
    main.mnuPorts_Click();
    const pugi::xml_node item =
        qel::FindByAttribute("Name", sim.devicePath(), main.OptionsDoc->document_element());
    ASSERT_TRUE(item) << "the simulator's port is not in the Ports menu";
    main.RunNodeAction(static_cast<int32_t>(qel::ChildNumber("ActionIndex", item)));

    QTreeWidgetItem* first = main.tvTreeView->topLevelItem(0);
    QTreeWidgetItem* last = main.tvTreeView->topLevelItem(main.tvTreeView->topLevelItemCount() - 1);
    main.tvTreeView->setCurrentItem(last);
    std::ostringstream before;
    main.ConfigDoc->save(before);
    bool clickedDuringAction = false;
    QString shownDuringAction;
    int validatedDuringAction = 0;
    std::vector<int32_t> sentDuringAction;
    QTimer::singleShot(100, &main, [&] {
        clickedDuringAction = main.InAction;
        const int validations = recorder->validations;
        const size_t sent = recorder->actions.size();
        main.tvTreeView->setCurrentItem(first);
        shownDuringAction = main.findChild<QLabel*>("StatusText")->text();
        main.RunNodeAction(-15);
        validatedDuringAction = recorder->validations - validations;
        sentDuringAction.assign(recorder->actions.begin() + static_cast<std::ptrdiff_t>(sent),
                                recorder->actions.end());
    });
    hosttest::expectNoModal([&] { main.RunNodeAction(58); });
    EXPECT_TRUE(clickedDuringAction) << "the connection attempt let no window events run";
    EXPECT_EQ(shownDuringAction, first->text(0)) << "the click filled the grid at once";
    EXPECT_GE(validatedDuringAction, 2) << "the click and the dropped command validate";
    EXPECT_THAT(sentDuringAction, ::testing::Each(-42)) << "only the online query goes through";
    EXPECT_FALSE(sentDuringAction.empty());
    EXPECT_TRUE(main.Online);
    std::ostringstream after;
    main.ConfigDoc->save(after);
    EXPECT_EQ(before.str(), after.str());
    main.close();
}
