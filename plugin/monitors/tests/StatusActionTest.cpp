// The plug-in's actions that open the status and information windows and the about box, through
// the plug-in library as the host loads it (offline: no gateway is needed to open them); the bare
// about box the plug-in's controls show, and the vendor link that opens web addresses only.
#include "WindowSizing.h"
#include "testing/ModalDriver.h"
#include "testing/PluginDriver.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <optional>

#include "platform/Settings.h"

namespace {

QString labelText(QWidget* window, const char* name) {
    auto* label = window->findChild<QLabel*>(name);
    return label != nullptr ? label->text() : "(missing " + QString(name) + ")";
}

void click(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Records the addresses the desktop was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSchemes[] = {"http", "https", "file", "javascript", "mailto"};
    UrlCatcher() {
        for (const char* scheme : kSchemes) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    ~UrlCatcher() override {
        for (const char* scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

// The plug-in library loaded as the host loads it and started offline, in user folders of its own.
struct StartedPlugin {
    const qel::test::IsolatedUserDirs dirs;
    const qel::test::PluginFolder folder;
    qel::test::PluginDriver driver{folder.library()};
    StartedPlugin() { driver.start(); }
};

// The plug-in's status and information windows: the action's row and the window it opens.
struct StatusWindow {
    int32_t index;
    const char* window;
};
constexpr StatusWindow kStatusWindows[] = {{-27, "frmFBStatus"},
                                           {56, "frmAboutSubNet"},
                                           {-35, "frmKIVStatus"},
                                           {55, "frmKIVModule"},
                                           {-10, "frmAbout"}};

TEST(StatusWindowActions, EachRowOpensItsWindowModallyWithTheProductData) {
    StartedPlugin plugin;
    for (const StatusWindow& c : kStatusWindows) {
        SCOPED_TRACE(c.window);
        std::string key;
        QString link = "(none)";
        bool visitShown = true;
        bool hasIcon = false;
        qel::test::driveModal(
            c.window,
            [&](QWidget* w) {
                hasIcon = !w->windowIcon().isNull();
                if (auto* label = w->findChild<QWidget*>("HyperLabel2")) {
                    link = label->findChild<QLabel*>("Label1")->text();
                    visitShown =
                        label->isVisibleTo(w) || w->findChild<QLabel*>("lblVisit")->isVisibleTo(w);
                    w->grab().save(QString::fromStdString(
                        (qel::test::artifactDir() / "frmAbout-no-vendor.png").string()));
                }
                static_cast<QDialog*>(w)->reject();
            },
            [&] { plugin.driver.action(c.index, key); });
        EXPECT_TRUE(hasIcon);
        if (c.index == -10) {
            // Product data without a vendor address: no invitation to visit nowhere.
            EXPECT_EQ(link, "");
            EXPECT_FALSE(visitShown);
        }
    }
}

// The status windows have no minimise button; minimised all the same (a window manager may), the
// main window goes down with the window, and coming back it brings the window back: never a main
// window left blocked by a window out of sight. Closed, the window leaves the main window free.
TEST(StatusWindowActions, MinimisedTheyGoDownAndComeBackWithTheMainWindow) {
    StartedPlugin plugin;
    for (const StatusWindow& c : kStatusWindows) {
        SCOPED_TRACE(c.window);
        kivmontest::MainWindowStandIn main;
        std::string key;
        bool minimiseButton = true;
        bool mainWentDown = false;
        bool cameBack = false;
        qel::test::driveModal(
            c.window,
            [&](QWidget* w) {
                minimiseButton = w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint);
                kivmontest::kMinimiseWays[1].second(w);
                mainWentDown = main.waitMinimised();
                main.window().showNormal();
                cameBack = QTest::qWaitFor(
                    [w] {
                        return w->isVisible() && !w->isMinimized() &&
                               QApplication::activeModalWidget() == w;
                    },
                    2000);
                static_cast<QDialog*>(w)->reject();
            },
            [&] { plugin.driver.action(c.index, key); });
        EXPECT_FALSE(minimiseButton);
        EXPECT_TRUE(mainWentDown);
        EXPECT_TRUE(cameBack);
        EXPECT_TRUE(main.restoredTakesAClick());
    }
}

// The hyperlink label of the plug-in's own about box asks for the about box: a new, bare one
// (no product data, no gateway values, the build's version) comes up over it and closes with its
// button, leaving the first one open.
TEST(StatusWindowActions, TheLinkLabelShowsTheBareAboutBoxThePluginRegisters) {
    StartedPlugin plugin;
    const QString version =
        QString("%1.%2").arg(QEL_VERSION_MAJOR).arg(QEL_VERSION_MINOR, 2, 10, QChar('0'));
    bool bareShown = false;
    std::string key;
    qel::test::driveModal(
        "frmAbout",
        [&](QWidget* about) {
            QWidget* link = about->findChild<QWidget*>("HyperLabel2");
            ASSERT_NE(link, nullptr);
            qel::test::driveModal(
                "frmAbout",
                [&](QWidget* bare) {
                    bareShown = bare != about;
                    EXPECT_EQ(labelText(bare, "lblProductName"), "Product Name");
                    EXPECT_EQ(labelText(bare, "lblTotalVersion"), "Complete version");
                    EXPECT_EQ(labelText(bare, "lblPluginVersion"), version);
                    EXPECT_EQ(labelText(bare, "lblRevision"),
                              QString("(Revision %1)").arg(QEL_VERSION_PATCH));
                    EXPECT_EQ(labelText(bare, "lblPluginVersionName"), "Plug-in version");
                    EXPECT_EQ(labelText(bare, "lblFirmware"), "Unknown");
                    EXPECT_EQ(bare->findChild<QWidget*>("HyperLabel2")
                                  ->findChild<QLabel*>("Label1")
                                  ->text(),
                              "");
                    click(bare->findChild<QPushButton*>("cmdClose"));
                },
                [&] { EXPECT_TRUE(QMetaObject::invokeMethod(link, "About")); });
            EXPECT_TRUE(about->isVisible());
            static_cast<QDialog*>(about)->reject();
        },
        [&] { plugin.driver.action(-10, key); });
    EXPECT_TRUE(bareShown);
}

// The vendor address from the product data is shown as it is; a click opens it only when it is
// an http or https address.
TEST(StatusWindowActions, TheVendorLinkOpensOnlyWebAddresses) {
    struct Case {
        std::optional<std::string> url; // none: not in the product data
        bool opened;
    };
    const Case cases[] = {{"https://vendor.example/", true},
                          {"http://vendor.example/support", true},
                          {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false},
                          {"mailto:sales@vendor.example", false},
                          {"/usr/bin/xterm", false},
                          {std::nullopt, false}};
    UrlCatcher catcher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.value_or("(default)"));
        const qel::test::IsolatedUserDirs dirs;
        if (c.url) {
            ASSERT_TRUE(qel::Settings::set(qel::Hive::LocalMachine,
                                           "Software\\KIVVRNConfig\\1\\ProductData", "VendorURL",
                                           *c.url));
        }
        const qel::test::PluginFolder folder;
        qel::test::PluginDriver driver(folder.library());
        driver.start();
        catcher.opened.clear();
        QString shown;
        bool visible = false;
        std::string key;
        qel::test::driveModal(
            "frmAbout",
            [&](QWidget* about) {
                auto* label =
                    about->findChild<QWidget*>("HyperLabel2")->findChild<QLabel*>("Label1");
                shown = label->text();
                visible = label->isVisibleTo(about);
                if (visible) {
                    click(label);
                }
                static_cast<QDialog*>(about)->reject();
            },
            [&] { driver.action(-10, key); });
        const QString url = QString::fromStdString(c.url.value_or(""));
        EXPECT_EQ(shown, url);
        EXPECT_EQ(visible, c.url.has_value());
        EXPECT_EQ(catcher.opened, c.opened ? QStringList{url} : QStringList{});
    }
}

} // namespace

#include "StatusActionTest.moc"
