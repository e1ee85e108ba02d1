// The plug-in's actions that open the status and information windows and the about box, through
// the plug-in library as the host loads it (offline: no gateway is needed to open them).
#include "testing/ModalDriver.h"
#include "testing/PluginDriver.h"
#include "testing/TestEnvironment.h"
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

namespace {

TEST(StatusWindowActions, EachRowOpensItsWindowModallyWithTheProductData) {
    const qel::test::IsolatedUserDirs dirs;
    const qel::test::PluginFolder folder;
    qel::test::PluginDriver driver(folder.library());
    driver.start();
    struct Case {
        int32_t index;
        const char* window;
    };
    const Case cases[] = {{-27, "frmFBStatus"},
                          {56, "frmAboutSubNet"},
                          {-35, "frmKIVStatus"},
                          {55, "frmKIVModule"},
                          {-10, "frmAbout"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::string key;
        QString link;
        bool hasIcon = false;
        qel::test::driveModal(
            c.window,
            [&](QWidget* w) {
                hasIcon = !w->windowIcon().isNull();
                if (auto* label = w->findChild<QWidget*>("HyperLabel2")) {
                    link = label->findChild<QLabel*>("Label1")->text();
                }
                static_cast<QDialog*>(w)->reject();
            },
            [&] { driver.action(c.index, key); });
        EXPECT_TRUE(hasIcon);
        if (c.index == -10) {
            // The product data's vendor address (its default, no web address: shown only).
            EXPECT_EQ(link, "VendorURL");
        }
    }
}

} // namespace
