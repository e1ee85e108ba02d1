// The gateway's passwords as a technician meets them: set in File > Properties, applied, a new
// configuration scanned back with the upload password, and applied again. The windows are the
// plug-in's own, typed into offscreen; the gateway is simulated on a pseudo-terminal behind the
// real link library.
#include "LinkTestSupport.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "testing/ModalSteps.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace kivfront {
namespace {

using qel::sim::Bytes;

using qel::test::click;
using qel::test::ModalSteps;
using qel::test::typeInto;

// The name window: name, download and upload password typed, then OK.
ModalSteps::Step nameWindow(QString name, QString download, QString upload) {
    return {"frmInputCfgName", [=](QWidget* w) {
                typeInto(w, "Text1", name);
                typeInto(w, "Text2", download);
                typeInto(w, "Text3", upload);
                click(w, "cmdOK");
            }};
}

ModalSteps::Step passwordWindow(QString password) {
    return {"frmConfirmPassword", [=](QWidget* w) {
                typeInto(w, "Text1", password);
                click(w, "cmdOK");
            }};
}

ModalSteps::Step answer(const std::string& textPart, QMessageBox::StandardButton button,
                        const char* screenshot = nullptr) {
    return {textPart, [=](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (screenshot != nullptr) {
                    const auto file = qel::test::artifactDir() / screenshot;
                    EXPECT_TRUE(w->grab().save(QString::fromStdString(file.string()))) << file;
                }
                QTest::mouseClick(box->button(button), Qt::LeftButton);
            }};
}

const char* const kKeepPasswords =
    "The gateway is protected with passwords that this configuration does not hold. Do you "
    "want to keep the protection? Yes: enter the passwords to keep. No: the download removes "
    "the gateway's passwords.";

const char* const kTooLong =
    "XXXX: the gateway keeps a password of at most YYYY characters, and this one has ZZZZ.";

class PasswordApply : public LinkFixture {
protected:
    PasswordApply() {
        writeLanguage(folder.path(),
                      {{1294, kKeepPasswords}, {1216, "Password"}, {1355, kTooLong}});
        driver->start();
        state().Link().setCurrentPort(gateway().path());
        startLink();
        goOnline();
    }
    void newConfiguration() {
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(driver->config);
    }
    bool scan() {
        int16_t device = qel::DevModule;
        std::string path, language;
        qel::XmlDocument config = (*driver)->Config(device, driver->options, path, language);
        if (config) {
            driver->config = config;
        }
        return static_cast<bool>(config);
    }
    void apply() {
        int16_t device = qel::DevModule;
        std::string path, language;
        (*driver)->Config(device, driver->options, path, language, driver->config);
    }
    Bytes gatewayPassword(bool upload) {
        auto g = gateway().sim.lock();
        return upload ? g->uploadPassword : g->downloadPassword;
    }
    size_t downloadPackets() { return gateway().sim.frameCount(0x21); }

    // Passwords set in File > Properties and applied; then New and a Scan with the upload
    // password: the scanned configuration holds no password.
    void protectAndScan() {
        newConfiguration();
        {
            ModalSteps steps({nameWindow("line3", "dn", "up")});
            std::string key;
            driver->action(-26, key);
        }
        {
            ModalSteps steps({answer("T1213", QMessageBox::Yes)});
            apply();
        }
        ASSERT_EQ(gatewayPassword(true), (Bytes{'u', 'p', 0, 0, 0, 0}));
        ASSERT_EQ(gatewayPassword(false), (Bytes{'d', 'n', 0, 0, 0, 0}));
        newConfiguration();
        {
            ModalSteps steps({passwordWindow("up")});
            ASSERT_TRUE(scan());
        }
        EXPECT_EQ(state().UploadPassword, "");
        EXPECT_EQ(state().DownloadPassword, "");
        gateway().sim.clearFrames();
    }
};

TEST_F(PasswordApply, RemovingTheProtectionIsAskedAndDoneOnlyOnNo) {
    protectAndScan();
    {
        ModalSteps steps({answer(kKeepPasswords, QMessageBox::Cancel, "keep-passwords.png")});
        apply();
    }
    EXPECT_EQ(downloadPackets(), 0u);
    EXPECT_EQ(gatewayPassword(true), (Bytes{'u', 'p', 0, 0, 0, 0}));

    {
        ModalSteps steps({answer(kKeepPasswords, QMessageBox::No), passwordWindow("dn")});
        apply();
    }
    EXPECT_EQ(downloadPackets(), 65u);
    EXPECT_EQ(gatewayPassword(true), Bytes(6, 0));
    EXPECT_EQ(gatewayPassword(false), Bytes(6, 0));
    // The next Scan asks no password, as the user chose.
    ModalSteps none({});
    EXPECT_TRUE(scan());
}

TEST_F(PasswordApply, KeepingTheProtectionTakesThePasswordsTyped) {
    protectAndScan();
    {
        ModalSteps steps(
            {answer(kKeepPasswords, QMessageBox::Yes), nameWindow("line3", "dn", "up")});
        apply();
    }
    EXPECT_EQ(downloadPackets(), 65u);
    EXPECT_EQ(gatewayPassword(true), (Bytes{'u', 'p', 0, 0, 0, 0}));
    EXPECT_EQ(gatewayPassword(false), (Bytes{'d', 'n', 0, 0, 0, 0}));
    EXPECT_EQ(state().UploadPassword, "up");
    EXPECT_EQ(state().DownloadPassword, "dn");
}

// Files hold no passwords: a file opened after passwords were set in File > Properties comes
// without them, so Properties shows none and Apply gives the gateway none.
TEST_F(PasswordApply, AFileOpenedAfterPasswordsWereSetBringsNone) {
    newConfiguration();
    {
        ModalSteps steps({nameWindow("line3", "dn", "up")});
        std::string key;
        driver->action(-26, key);
    }
    ASSERT_EQ(state().DownloadPassword, "dn");
    const std::string file = (folder.path() / "plain.cfg").string();
    {
        ModalSteps none({});
        int16_t device = qel::DevDisk;
        std::string path = file, language;
        (*driver)->Config(device, driver->options, path, language, driver->config);
    }
    {
        ModalSteps none({});
        int16_t device = qel::DevDisk;
        std::string path = file, language;
        qel::XmlDocument opened = (*driver)->Config(device, driver->options, path, language);
        ASSERT_TRUE(opened);
        driver->config = opened;
    }
    {
        ModalSteps steps({{"frmInputCfgName", [](QWidget* w) {
                               for (const char* box : {"Text2", "Text3"}) {
                                   auto* edit = w->findChild<QLineEdit*>(box);
                                   ASSERT_NE(edit, nullptr) << box;
                                   EXPECT_EQ(edit->text(), "") << box;
                               }
                               click(w, "cmdCancel");
                           }}});
        std::string key;
        driver->action(-26, key);
    }
    {
        ModalSteps none({}); // no question about a download password
        apply();
    }
    EXPECT_EQ(downloadPackets(), 65u);
    EXPECT_EQ(gatewayPassword(true), Bytes(6, 0));
    EXPECT_EQ(gatewayPassword(false), Bytes(6, 0));
}

// The password prompt of a Scan from a protected gateway: a password longer than the 6 characters
// the gateway keeps is refused with a message naming the limit, and no cut password is tried; the
// one typed over it opens the gateway.
TEST_F(PasswordApply, ThePasswordPromptRefusesMoreThanTheGatewayKeeps) {
    newConfiguration();
    {
        ModalSteps steps({nameWindow("line3", "dn", "upsecr")});
        std::string key;
        driver->action(-26, key);
    }
    {
        ModalSteps steps({answer("T1213", QMessageBox::Yes)});
        apply();
    }
    ASSERT_EQ(gatewayPassword(true), (Bytes{'u', 'p', 's', 'e', 'c', 'r'}));
    newConfiguration();
    {
        ModalSteps steps(
            {{"frmConfirmPassword", [](QWidget* w) {
                  typeInto(w, "Text1", "upsecret99");
                  {
                      qel::ExpectPrompts prompts;
                      prompts.expectMessage("Password: the gateway keeps a password of at most 6 "
                                            "characters, and this one has 10.");
                      click(w, "cmdOK");
                  }
                  EXPECT_TRUE(w->isVisible()) << "OK refused";
                  const auto shot = qel::test::artifactDir() / "password-prompt-refused.png";
                  EXPECT_TRUE(w->grab().save(QString::fromStdString(shot.string())));
                  typeInto(w, "Text1", "upsecr");
                  click(w, "cmdOK");
              }}});
        ASSERT_TRUE(scan());
    }
}

} // namespace
} // namespace kivfront
