// Apply and Scan in the program with the real plug-in when the simulated gateway ends while one
// of their windows is open, the windows answered as the user answers them: once the user does
// not connect again, the command ends with one message, and nothing is asked about a gateway
// that is no longer there.
#include "OnlineMainWindow.h"
#include "TreeText.h"

#include "testing/ModalSteps.h"
#include "testing/TestFolders.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using hosttest::choose;

using qel::test::click;
using qel::test::ModalSteps;
using qel::test::typeInto;

void clickBox(QWidget* w, QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->button(button), nullptr);
    QTest::mouseClick(box->button(button), Qt::LeftButton);
}

const char* const kLost = "The connection to the gateway was lost.";
const char* const kConnectNow = "Do you want to connect to the gateway now?";
const char* const kKeepPasswords = "The gateway is protected with passwords";
const char* const kDownloadPasswordSet = "The configuration is protected with a download password";
const char* const kNotApplied =
    "The configuration was not applied: the connection to the gateway was lost, and the program "
    "is offline. The gateway keeps the configuration it had.\n\nConnect to the gateway, then "
    "apply the configuration again.";
const char* const kNotScanned =
    "The configuration could not be read from the gateway. Check the connection.";

using Step = ModalSteps::Step;

class CommandOnALostLink : public hosttest::OnlineMainWindow {
protected:
    // The gateway ends as its program ends: its terminal goes away.
    Step endGatewayThen(const std::string& window, std::function<void(QWidget*)> act) {
        return {window, [this, act = std::move(act)](QWidget* w) {
                    sim.stop();
                    act(w);
                }};
    }
    static Step nameWindow(const QString& name, const QString& download) {
        return {"frmInputCfgName", [=](QWidget* w) {
                    typeInto(w, "Text1", name);
                    typeInto(w, "Text2", download);
                    click(w, "cmdOK");
                }};
    }
    static Step answer(const std::string& text, QMessageBox::StandardButton button) {
        return {text, [=](QWidget* w) { clickBox(w, button); }};
    }
    // The program's error box: its text is kept, a screenshot saved, and it is closed.
    Step errorBox(std::string& shown, const std::string& screenshot) {
        return {"frmError", [&shown, screenshot](QWidget* w) {
                    shown = w->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString();
                    const auto file = qel::test::artifactDir() / screenshot;
                    EXPECT_TRUE(w->grab().save(QString::fromStdString(file.string()))) << file;
                    w->findChild<QPushButton*>("Command1")->click();
                }};
    }
    void setGatewayPasswords(const std::string& download, const std::string& upload) {
        auto g = sim.lock();
        g->downloadPassword.assign(6, 0);
        g->uploadPassword.assign(6, 0);
        std::copy(download.begin(), download.end(), g->downloadPassword.begin());
        std::copy(upload.begin(), upload.end(), g->uploadPassword.begin());
    }
};

// The gateway ends while a window of the Apply is open; the user closes the lost-link message and
// does not connect again. What comes then is the one message that the Apply did not happen.
TEST_F(CommandOnALostLink, ApplyEndsWithOneMessageWhenTheUserDoesNotConnectAgain) {
    struct Case {
        const char* name;
        std::string gatewayDownloadPassword;
        std::function<std::vector<Step>(std::string& shown)> steps;
    };
    const Case cases[] = {
        {"the name window", "",
         [this](std::string& shown) {
             return std::vector<Step>{endGatewayThen("frmInputCfgName",
                                                     [](QWidget* w) {
                                                         typeInto(w, "Text1", "line3");
                                                         click(w, "cmdOK");
                                                     }),
                                      answer(kLost, QMessageBox::Ok),
                                      answer(kConnectNow, QMessageBox::No),
                                      errorBox(shown, "frmError_apply_link_lost.png")};
         }},
        {"the question about the configuration's download password", "",
         [this](std::string& shown) {
             return std::vector<Step>{
                 nameWindow("line3", "dn"),
                 endGatewayThen(kDownloadPasswordSet,
                                [](QWidget* w) { clickBox(w, QMessageBox::Yes); }),
                 answer(kLost, QMessageBox::Ok), answer(kConnectNow, QMessageBox::No),
                 errorBox(shown, "frmError_apply_link_lost.png")};
         }},
        {"the question about the gateway's passwords", "dn",
         [this](std::string& shown) {
             return std::vector<Step>{
                 nameWindow("line3", ""),
                 endGatewayThen(kKeepPasswords, [](QWidget* w) { clickBox(w, QMessageBox::No); }),
                 answer(kLost, QMessageBox::Ok), answer(kConnectNow, QMessageBox::No),
                 errorBox(shown, "frmError_apply_link_lost.png")};
         }},
        {"the gateway's password window", "dn",
         [this](std::string& shown) {
             return std::vector<Step>{nameWindow("line3", "xx"),
                                      answer(kDownloadPasswordSet, QMessageBox::Yes),
                                      endGatewayThen("frmConfirmPassword",
                                                     [](QWidget* w) {
                                                         typeInto(w, "Text1", "dn");
                                                         click(w, "cmdOK");
                                                     }),
                                      answer(kLost, QMessageBox::Ok),
                                      answer(kConnectNow, QMessageBox::No),
                                      errorBox(shown, "frmError_apply_link_lost.png")};
         }},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            RealMainWindow::TearDown();
            main.reset();
            sim.stop();
            startGateway();
            startProgram();
        }
        first = false;
        setGatewayPasswords(c.gatewayDownloadPassword, "");
        hosttest::expectNoModal([&] { choose(*main, main->mnuFile, main->mnuFileNew); });
        std::string shown;
        {
            ModalSteps steps(c.steps(shown));
            choose(*main, main->mnuTools, main->mnuFileApply);
        }
        EXPECT_EQ(shown, kNotApplied);
        EXPECT_EQ(sim.frameCount(0x21), 0u) << "nothing went down";
    }
}

// The same for Scan: the gateway ends while its upload password is asked for; the user does not
// connect again, and one message says that nothing was read.
TEST_F(CommandOnALostLink, ScanEndsWithOneMessageWhenTheUserDoesNotConnectAgain) {
    setGatewayPasswords("", "up");
    const std::string treeBefore = hosttest::treeText(main->tvTreeView);
    std::string shown;
    {
        ModalSteps steps({endGatewayThen("frmConfirmPassword",
                                         [](QWidget* w) {
                                             typeInto(w, "Text1", "up");
                                             click(w, "cmdOK");
                                         }),
                          answer(kLost, QMessageBox::Ok), answer(kConnectNow, QMessageBox::No),
                          errorBox(shown, "frmError_scan_link_lost.png")});
        choose(*main, main->mnuTools, main->mnuFileScan);
    }
    EXPECT_EQ(shown, kNotScanned);
    EXPECT_EQ(sim.frameCount(0x20), 0u) << "nothing was read";
    EXPECT_EQ(hosttest::treeText(main->tvTreeView), treeBefore) << "the configuration stays";
}

} // namespace
