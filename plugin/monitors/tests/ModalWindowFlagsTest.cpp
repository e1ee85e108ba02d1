// Which modal windows offer a minimise button: only the monitors, whose minimise closes them and
// takes the main window down in their place. Any other modal window minimised on its own would
// leave the program blocked with nothing to bring it back by.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>

#include "plugin/controls/frmErrorList.h"
#include "plugin/editors/frame/frmTransaction.h"
#include "plugin/editors/mailbox/frmMBXCustomMessages.h"
#include "plugin/editors/mailbox/frmMailboxEdit.h"
#include "plugin/model/gwycfgDecl.h"
#include "plugin/monitors/frmAbout.h"
#include "plugin/monitors/frmAboutSubNet.h"
#include "plugin/monitors/frmChangeLogLength.h"
#include "plugin/monitors/frmFBStatus.h"
#include "plugin/monitors/frmKIVModule.h"
#include "plugin/monitors/frmKIVStatus.h"
#include "plugin/monitors/frmLogMode.h"
#include "plugin/monitors/frmLogMonitor.h"
#include "plugin/monitors/frmMonitorNode.h"
#include "plugin/monitors/frmNetworkMonitor.h"

using namespace kiv;

namespace {

// Each window is only constructed, not shown, so the check covers the flags a window has once its
// constructor returns. A new modal window belongs in the table, with true only if minimising it
// closes it and takes the main window down.
TEST(ModalWindowFlags, OnlyTheMonitorsOfferAMinimiseButton) {
    // The callback returns an empty string whatever number it gets. The makers below capture the
    // link by reference, so it has to be declared before the table and outlive every window built
    // from it.
    gwycfgDecl link([](int32_t) { return std::string(); });
    using Make = std::function<std::unique_ptr<QWidget>()>;
    const struct {
        const char* window;
        // A function rather than a finished window, so that a window comes into being only when
        // the loop reaches its row.
        Make make;
        bool minimiseButton;
    } cases[] = {
        {"frmMonitorNode",
         [&] { return std::make_unique<frmMonitorNode>(link, frmMonitorNode::CommandChooser()); },
         true},
        {"frmNetworkMonitor", [&] { return std::make_unique<frmNetworkMonitor>(link); }, true},
        {"frmFBStatus", [&] { return std::make_unique<frmFBStatus>(link); }, false},
        {"frmKIVStatus", [&] { return std::make_unique<frmKIVStatus>(link); }, false},
        {"frmAboutSubNet", [&] { return std::make_unique<frmAboutSubNet>(link); }, false},
        {"frmKIVModule", [&] { return std::make_unique<frmKIVModule>(link); }, false},
        {"frmAbout", [] { return std::make_unique<frmAbout>(); }, false},
        {"frmLogMonitor", [] { return std::make_unique<frmLogMonitor>(); }, false},
        {"frmLogMode", [] { return std::make_unique<frmLogMode>(); }, false},
        {"frmChangeLogLength", [] { return std::make_unique<frmChangeLogLength>(); }, false},
        {"frmErrorList", [] { return std::make_unique<frmErrorList>(); }, false},
        {"frmMailboxEdit", [] { return std::make_unique<frmMailboxEdit>(); }, false},
        {"frmMBXCustomMessages", [] { return std::make_unique<frmMBXCustomMessages>(); }, false},
        {"frmTransaction", [] { return std::make_unique<frmTransaction>(); }, false},
    };
    for (const auto& c : cases) {
        // The window is destroyed at the end of each pass, before the next one is built, so no two
        // of them exist together.
        const std::unique_ptr<QWidget> w = c.make();
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
        // name tells which window failed.
        EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), c.minimiseButton)
            << c.window;
    }
}

} // namespace
