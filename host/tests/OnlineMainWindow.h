#pragma once
// For the host's tests with a simulated gateway: the main window started with the real plug-in
// as the user starts it, then connected to a simulated gateway on a pseudo-terminal through the
// Ports menu and Connect. The poll timers are fired by hand only.
#include "MainWindowDriving.h"

#include "GatewaySimulator.h"
#include "testing/TestEnvironment.h"

#include <memory>

namespace hosttest {

class OnlineMainWindow : public RealMainWindow {
protected:
    void SetUp() override {
        startGateway();
        startProgram();
    }
    void TearDown() override {
        RealMainWindow::TearDown();
        // The program goes before the gateway it was connected to.
        main.reset();
    }

    // The gateway on its terminal, which the Ports menu lists.
    // Also after the gateway was stopped: a new terminal then.
    void startGateway() {
        ports.reset();
        ASSERT_TRUE(sim.start()) << sim.errorText();
        sim.clearFrames();
        ports = std::make_unique<qel::test::ScopedEnv>("QELCONFIG_EXTRA_PORTS", sim.devicePath());
    }

    // The program started afresh and connected.
    void startProgram() {
        RealMainWindow::SetUp();
        ASSERT_TRUE(main);
        for (host::HostTimer* t : {&main->Timer1, &main->PollTimer, &main->Timer2})
            t->setManual(true);
        main->NoWizardInNewMenu = true;
        main->mnuPorts_Click();
        main->Timer2.fire();
        QAction* port = nullptr;
        for (QAction* a : main->mnuPortsChild)
            if (a != nullptr && a->text().toStdString() == sim.devicePath())
                port = a;
        ASSERT_NE(port, nullptr) << "the Ports menu lists the simulator's terminal";
        port->trigger();
        constexpr int kConnect = 58;
        QAction* connect = main->optionButton(kConnect);
        ASSERT_NE(connect, nullptr) << "the options document offers Connect";
        expectNoModal([&] { main->tbToolBar_ButtonClick(connect); });
        ASSERT_TRUE(main->Online);
    }
    void restartProgram() {
        RealMainWindow::TearDown();
        main.reset();
        startProgram();
    }

    qel::sim::GatewaySimulator sim;
    std::unique_ptr<qel::test::ScopedEnv> ports;
};

} // namespace hosttest
