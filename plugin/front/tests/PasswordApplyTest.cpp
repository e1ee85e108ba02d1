// The gateway's passwords as a technician meets them: set in File > Properties, applied, a new
// configuration scanned back with the upload password, and applied again. The windows are the
// plug-in's own, typed into offscreen; the gateway is simulated on a pseudo-terminal behind the
// real link library.
#include "LinkTestSupport.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <fstream>

#include "testing/ModalSteps.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace kivfront {
namespace {

using qel::sim::Bytes;

using qel::test::click;
using qel::test::ModalSteps;

// Types into a box key by key, letters beyond ASCII too: such a key's code is its letter's
// upper case, as a keyboard of that language gives it.
void typeInto(QWidget* window, const char* box, const QString& text) {
    auto* edit = window->findChild<QLineEdit*>(box);
    ASSERT_NE(edit, nullptr) << box;
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(edit, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Click, edit, static_cast<Qt::Key>(c.toUpper().unicode()),
                                QString(c), Qt::NoModifier);
        }
    }
}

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

const char* const kLettersLacking = "XXXX: code page YYYY has no CCCC.";
const char* const kHeldLettersLacking = "A held password has CCCC, which YYYY has not.";

// The language files of the plug-in: English (code page 1252) and, of the same texts, Russian
// (code page 1251), which a session chooses by its locale.
void writeLanguages(const std::filesystem::path& pluginFolder) {
    writeLanguage(pluginFolder, {{1294, kKeepPasswords},
                                 {1216, "Password"},
                                 {1262, "Upload Pass"},
                                 {1263, "Download Pass"},
                                 {1355, kTooLong},
                                 {1364, kLettersLacking},
                                 {1365, kHeldLettersLacking}});
    const auto lang = pluginFolder / "lang";
    std::ifstream in(lang / "KIVVRNConfig_Test.lng", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string english = "Caption=Test\r\nLCIDs=1\r\nLCID1=0x409\r\n";
    ASSERT_NE(text.find(english), std::string::npos);
    text.replace(text.find(english), english.size(),
                 "Caption=Russian\r\nLCIDs=1\r\nLCID1=0x419\r\n");
    std::ofstream(lang / "KIVVRNConfig_Russian.lng", std::ios::binary) << text;
}

class PasswordApply : public LinkFixture {
protected:
    PasswordApply() {
        writeLanguages(folder.path());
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

// --- passwords and the code page of the session's language

class PasswordLanguages : public PasswordApply {
protected:
    // The language the host sets, as when the user chooses another one.
    void chooseLanguage(int32_t lcid) {
        driver->lcid = lcid;
        std::string key = std::to_string(lcid);
        driver->action(-49, key);
        ASSERT_EQ(state().Language().LCID(), lcid);
    }
    void properties(QString download, QString upload) {
        ModalSteps steps({nameWindow("line3", download, upload)});
        std::string key;
        driver->action(-26, key);
    }
    // Apply with the held download password confirmed; the description of the error it raised.
    std::string applyHeld(std::vector<ModalSteps::Step> more = {}) {
        std::vector<ModalSteps::Step> steps{answer("T1213", QMessageBox::Yes)};
        steps.insert(steps.end(), more.begin(), more.end());
        ModalSteps modal(steps);
        try {
            apply();
        } catch (const qel::AutomationError& e) {
            return e.description();
        }
        return {};
    }
    // The password prompt: `refused` typed first and refused with `why`, then `taken` typed.
    static ModalSteps::Step refusedThenTaken(QString refused, std::string why, QString taken) {
        return {"frmConfirmPassword", [=](QWidget* w) {
                    typeInto(w, "Text1", refused);
                    {
                        qel::ExpectPrompts prompts;
                        prompts.expectMessage(why);
                        click(w, "cmdOK");
                    }
                    EXPECT_TRUE(w->isVisible()) << "OK refused";
                    typeInto(w, "Text1", taken);
                    click(w, "cmdOK");
                }};
    }
};

// "äöß1" set in an English session holds the bytes E4 F6 DF 31, which a Russian session shows as
// "дцЯ1": typed so, it opens the gateway for Scan and for the service actions, while "äöß1" is
// refused there with the letters its code page lacks.
TEST_F(PasswordLanguages, APasswordSetInAnotherLanguageOpensWithTheLettersOfItsBytes) {
    newConfiguration();
    properties("äöß1", "äöß1");
    ASSERT_EQ(applyHeld(), "");
    const Bytes bytes{0xE4, 0xF6, 0xDF, '1', 0, 0};
    ASSERT_EQ(gatewayPassword(true), bytes);
    ASSERT_EQ(gatewayPassword(false), bytes);

    chooseLanguage(0x419);
    newConfiguration();
    gateway().sim.clearFrames();
    {
        ModalSteps steps({refusedThenTaken(
            "äöß1", "Password: code page 1251 has no \"ä\", \"ö\", \"ß\".", "дцЯ1")});
        ASSERT_TRUE(scan());
    }
    EXPECT_EQ(gateway().sim.frameCount(0x22), 2u) << "the held password, then the one typed";
    EXPECT_EQ(gateway().sim.frameCount(0x20), 65u) << "the whole image was read";
    {
        ModalSteps steps({passwordWindow("дцЯ1")});
        std::string key;
        driver->action(-30, key); // block the configuration: a service action behind the lock
    }
    EXPECT_EQ(gateway().sim.frameCount(0x50), 1u);
}

// Cyrillic passwords set in a Russian session go to the gateway in code page 1251; the held one
// opens the next Apply without asking, and the one typed at Scan's prompt opens the upload.
TEST_F(PasswordLanguages, CyrillicPasswordsOpenApplyAndScanInTheirLanguage) {
    chooseLanguage(0x419);
    newConfiguration();
    properties("пароль", "ключ");
    ASSERT_EQ(applyHeld(), "");
    ASSERT_EQ(gatewayPassword(false), (Bytes{0xEF, 0xE0, 0xF0, 0xEE, 0xEB, 0xFC}));
    ASSERT_EQ(gatewayPassword(true), (Bytes{0xEA, 0xEB, 0xFE, 0xF7, 0, 0}));

    gateway().sim.clearFrames();
    EXPECT_EQ(applyHeld(), "") << "no password window: the held password opens the gateway";
    EXPECT_EQ(downloadPackets(), 65u);

    newConfiguration();
    {
        ModalSteps steps({passwordWindow("ключ")});
        ASSERT_TRUE(scan());
    }
}

// A letter the session's code page lacks never becomes "?" in a password: File > Properties
// refuses it, naming the letters, and a password held from a language whose code page had them
// stops Apply before anything reaches the gateway.
TEST_F(PasswordLanguages, LettersTheCodePageLacksAreRefusedNeverSentAsQuestionMarks) {
    newConfiguration();
    {
        ModalSteps steps(
            {{"frmInputCfgName", [](QWidget* w) {
                  typeInto(w, "Text1", "line3");
                  typeInto(w, "Text2", "пароль");
                  {
                      qel::ExpectPrompts prompts;
                      prompts.expectMessage("Download Pass: code page 1252 has no \"п\", \"а\", "
                                            "\"р\", \"о\", \"л\", \"ь\".");
                      click(w, "cmdOK");
                  }
                  EXPECT_TRUE(w->isVisible()) << "OK refused";
                  const auto shot = qel::test::artifactDir() / "password-letters-refused.png";
                  EXPECT_TRUE(w->grab().save(QString::fromStdString(shot.string())));
                  typeInto(w, "Text2", "äöß1");
                  click(w, "cmdOK");
              }}});
        std::string key;
        driver->action(-26, key);
    }
    ASSERT_EQ(state().DownloadPassword, "äöß1");

    chooseLanguage(0x419);
    EXPECT_EQ(applyHeld(), "A held password has \"ä\", \"ö\", \"ß\", which 1251 has not.");
    EXPECT_EQ(downloadPackets(), 0u);
    EXPECT_EQ(gatewayPassword(false), Bytes(6, 0));
}

} // namespace
} // namespace kivfront
