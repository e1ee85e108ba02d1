// The small dialogs as the user meets them (driven offscreen), the gateway information window on
// the simulated gateway, and the firmware file's version.
#include "FrontTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <fstream>

#include "GatewaySimulator.h"
#include "platform/AutomationError.h"
#include "platform/Twips.h"
#include "plugin/controls/HyperLabel.h"
#include "plugin/document/FirmwareChoice.h"
#include "plugin/document/OptionsDocument.h"
#include "plugin/front/FrontServices.h"
#include "plugin/front/frmConfirmPassword.h"
#include "plugin/front/frmInputCfgName.h"
#include "plugin/front/frmModule.h"
#include "plugin/front/frmVersionInfo.h"
#include "plugin/model/GatewayMemory.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace kivfront {
namespace {

namespace fs = std::filesystem;

// Puts small modal windows through their real widgets and checks what comes back to the caller. A
// dialog test hands driveModal the window's object name, a callback that works on the shown
// window, and a call that opens it; the result and the by-reference texts are compared after that
// call returns. The helpers find widgets by object name and end a window by button or close box,
// as the enum selects. The gateway window tests add a simulated gateway behind the same fixture
// and count the requests it receives. The remaining tests call the status and firmware version
// parsers directly, without a window.
enum class Close { OK, Cancel, CloseBox };

// Sends a real mouse click, so the button's own wiring is exercised. The ASSERT returns from this
// helper alone: with a missing button the failure is recorded, no click is sent, and the caller
// carries on.
void click(QWidget* form, const char* button) {
    auto* b = form->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// OK and Cancel go through their buttons, while the close box goes through QWidget::close, which
// delivers a close event. A form has to treat that event like Cancel without any button being
// pressed.
void finish(QWidget* form, Close how) {
    switch (how) {
    case Close::OK:
        click(form, "cmdOK");
        break;
    case Close::Cancel:
        click(form, "cmdCancel");
        break;
    case Close::CloseBox:
        form->close();
        break;
    }
}

// Gives null when the form has no line edit of that object name, so the names used in the tests
// must match the form's widgets exactly.
QLineEdit* box(QWidget* form, const char* name) {
    return form->findChild<QLineEdit*>(name);
}

// Renders the widget itself, so no visible screen is needed. A picture saved under a name already
// used replaces the earlier one.
void screenshot(QWidget* form, const std::string& name) {
    const fs::path file = qel::test::artifactDir() / name;
    EXPECT_TRUE(form->grab().save(QString::fromStdString(file.string()))) << file;
}

// Holds no data of its own: driver, object and state() come from the base fixture, and the gateway
// window's fixture builds on this one.
class SmallDialogs : public InProcessFixture {
protected:
    // A new configuration, made as the host makes one.
    void newConfiguration() {
        std::string startOptions; // -11 also opens the link library, which writes the file
        driver->action(-11, startOptions);
        // The device value asks Config for a new document, so path and language stay empty.
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        // In a helper an ASSERT ends only the helper. Callers therefore wrap the call in
        // ASSERT_NO_FATAL_FAILURE, so that a test does not go on without a configuration.
        ASSERT_TRUE(driver->config);
    }
};

// --- configuration name and passwords

TEST_F(SmallDialogs, NameWindowChangesTheTextsOnlyOnOk) {
    // The rows differ in how the window is ended and in whether the passwords are shown. The last
    // three columns are the texts expected in the caller's variables: the typed ones after OK, the
    // old ones after Cancel or the close box.
    struct Case {
        const char* what;
        Close how;
        bool noPassword;
        bool result;
        const char *name, *upload, *download; // afterwards
    } cases[] = {
        {"OK", Close::OK, false, true, "line 7", "up9", "down9"},
        {"Cancel after typing", Close::Cancel, false, false, "old", "uold", "dold"},
        {"close box after typing", Close::CloseBox, false, false, "old", "uold", "dold"},
        // The hidden boxes still hold what they were given.
        {"OK without passwords", Close::OK, true, true, "line 7", "uold", "dold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Three different texts make a mix-up visible. SelectName takes upload before download,
        // while Text2 holds the download password and Text3 the upload password.
        std::string name = "old", upload = "uold", download = "dold";
        kiv::frmInputCfgName form(state());
        const bool result = qel::test::driveModal(
            "frmInputCfgName",
            [&](QWidget* w) {
                EXPECT_EQ(box(w, "Text1")->text(), "old");
                EXPECT_EQ(box(w, "Text2")->text(), "dold");
                EXPECT_EQ(box(w, "Text3")->text(), "uold");
                // isVisible is true only while the window itself is shown, so this has to be
                // checked inside the callback and not before or after the call.
                EXPECT_EQ(box(w, "Text2")->isVisible(), !c.noPassword);
                EXPECT_EQ(box(w, "Text3")->isVisible(), !c.noPassword);
                EXPECT_EQ(w->findChild<QLabel*>("Label2")->isVisible(), !c.noPassword);
                box(w, "Text1")->setText("line 7");
                // Without passwords the hidden boxes are left alone, so that the last row can show
                // their initial texts coming back through OK.
                if (!c.noPassword) {
                    box(w, "Text2")->setText("down9");
                    box(w, "Text3")->setText("up9");
                }
                screenshot(w, c.noPassword ? "name-window-no-passwords.png" : "name-window.png");
                finish(w, c.how);
            },
            [&] { return form.SelectName(name, upload, download, c.noPassword); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(upload, c.upload);
        EXPECT_EQ(download, c.download);
    }
}

TEST_F(SmallDialogs, NameWindowWithoutPasswordsIsShorter) {
    std::string name, upload, download;
    // Carries the full height from the first pass to the second. The loop must therefore run with
    // passwords first; in the other order the comparison would be against 0.
    int full = 0;
    for (bool noPassword : {false, true}) {
        kiv::frmInputCfgName form(state());
        qel::test::driveModal(
            "frmInputCfgName",
            [&](QWidget* w) {
                auto* ok = w->findChild<QPushButton*>("cmdOK");
                // The button must still lie inside the window, so a shorter window may not simply
                // cut it off.
                EXPECT_LE(ok->geometry().bottom(), w->height());
                if (noPassword) {
                    EXPECT_LT(w->height(), full);
                    // Shows that OK moved up into the space of the hidden boxes: its top edge lies
                    // less than three box heights below the top of the name box.
                    EXPECT_LT(ok->y(), box(w, "Text1")->y() + 3 * box(w, "Text1")->height());
                } else {
                    full = w->height();
                }
                finish(w, Close::Cancel);
            },
            [&] { return form.SelectName(name, upload, download, noPassword); });
    }
}

// The name box holds no more than the image keeps of a name: 18 bytes. A masked box would hide
// characters dropped that way: the password boxes take what is typed, and OK refuses a password
// longer than the 6 characters the gateway keeps, naming the box, until it is mended.
TEST_F(SmallDialogs, BoxesRefuseCharactersBeyondTheirLength) {
    std::string name = "a name of 20 letters", upload, download;
    kiv::frmInputCfgName form(state());
    qel::ExpectPrompts prompts;
    // Two refusals are expected because both passwords are too long. The first OK stops at Text2
    // with 8 characters, the second at Text3 with 7, and the third is accepted.
    for (int i = 0; i < 2; ++i) // the texts the box names are the real program's
        prompts.expectMessageStyled(T(1355), qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
    qel::test::driveModal(
        "frmInputCfgName",
        [&](QWidget* w) {
            QLineEdit* n = box(w, "Text1");
            EXPECT_EQ(n->text(), "a name of 20 lette") << "a longer name handed in is cut";
            n->clear();
            // Types 26 letters into the emptied box; the first 18, up to "r", stay and the rest
            // are dropped.
            QTest::keyClicks(n, "abcdefghijklmnopqrstuvwxyz");
            EXPECT_EQ(n->text(), "abcdefghijklmnopqr");
            QTest::keyClicks(box(w, "Text2"), "12345678");
            QTest::keyClicks(box(w, "Text3"), "1234567");
            // The order of the names must follow the order in which the form checks its boxes,
            // since each pass mends the one box that the form has just refused.
            for (const char* name : {"Text2", "Text3"}) {
                QLineEdit* p = box(w, name);
                EXPECT_EQ(p->echoMode(), QLineEdit::Password) << name;
                // displayText holds the mask characters, so it differs from the text that was
                // typed.
                EXPECT_NE(p->displayText(), p->text()) << name;
                finish(w, Close::OK);
                ASSERT_TRUE(w->isVisible()) << "OK refused " << name;
                EXPECT_EQ(QApplication::focusWidget(), p);
                EXPECT_EQ(p->selectedText(), p->text()) << "typing replaces it";
                // The refused text is selected, so these keys replace it. If it were not, the six
                // digits would be added to the old ones and the next OK would refuse the same box
                // again.
                QTest::keyClicks(p, "123456");
            }
            // Both passwords now have exactly 6 characters, the longest length accepted, and the
            // window closes.
            finish(w, Close::OK);
        },
        [&] { return form.SelectName(name, upload, download, false); });
    EXPECT_EQ(name, "abcdefghijklmnopqr");
    EXPECT_EQ(upload, "123456");
    EXPECT_EQ(download, "123456");
}

// OK with a name that shows nothing, typed as the user types it, is refused with a message; the
// window stays with the name selected, and the name typed over it is the one taken. A blank among
// letters is part of a name.
TEST_F(SmallDialogs, NameWindowRefusesANameThatShowsNothing) {
    // Covers an empty text, plain blanks, a no-break space, and an ideographic space between
    // blanks, so a check for the ASCII blank alone would not pass.
    for (const char* typed : {"", "   ", "\u00A0", " \u3000 "}) {
        SCOPED_TRACE(typed);
        std::string name = "old", upload, download;
        kiv::frmInputCfgName form(state());
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(T(1741), qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        const bool taken = qel::test::driveModal(
            "frmInputCfgName",
            [&](QWidget* w) {
                QLineEdit* n = box(w, "Text1");
                // Empties the box by keys as a user would, which removes the "old" that was handed
                // in.
                QTest::keyClick(n, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(n, Qt::Key_Delete);
                // Each character as its key gives it: a key's code is its Latin-1 character's.
                for (const QChar c : QString::fromUtf8(typed)) {
                    // The text argument is what the box inserts, so U+3000 arrives correctly
                    // although its key code is not a Latin-1 one.
                    QTest::sendKeyEvent(QTest::Click, n, static_cast<Qt::Key>(c.unicode()),
                                        QString(c), Qt::NoModifier);
                }
                // Makes sure the characters really arrived; otherwise the refusal below might
                // concern an empty box instead of the text under test.
                EXPECT_EQ(n->text().toStdString(), typed);
                // Return has to act as OK while the name box has the focus; no button is clicked
                // in this test.
                QTest::keyClick(n, Qt::Key_Return);
                ASSERT_TRUE(w->isVisible()) << "OK refused";
                EXPECT_EQ(QApplication::focusWidget(), n);
                EXPECT_EQ(n->selectedText(), n->text()) << "typing replaces it";
                QTest::keyClicks(n, "Line 3");
                QTest::keyClick(n, Qt::Key_Return);
            },
            [&] { return form.SelectName(name, upload, download, true); });
        EXPECT_TRUE(taken);
        EXPECT_EQ(name, "Line 3");
    }
}

// A configuration's name that the code page of a language chosen later lacks is asked for again
// when the configuration is saved: the window shows it, OK refuses it naming the character, and
// the name typed over it is the one the file keeps.
TEST_F(SmallDialogs, ANameTheCodePageOfANewLanguageLacksIsAskedForAgainOnSave) {
    ASSERT_NO_FATAL_FAILURE(newConfiguration());
    qel::test::driveModal(
        "frmInputCfgName",
        [&](QWidget* w) {
            // This name is accepted here because the language has not been changed yet; the
            // conflict arises with the action further down.
            box(w, "Text1")->setText(QString::fromUtf8("Pümpe"));
            finish(w, Close::OK);
        },
        [&] {
            std::string key;
            // Action -26 opens the name window on its own, so the name reaches the state without a
            // save.
            driver->action(-26, key);
        });
    ASSERT_EQ(state().ConfigName, "Pümpe");
    std::string russian = "1049"; // Windows-1251, which has no "ü"
    // The action takes the language number as text. It leaves the stored name alone, which is why
    // the save below still finds the old spelling.
    driver->action(-49, russian);

    // Declared outside the inner block because the saved file is opened again after that block has
    // ended.
    const qel::test::TempDir dir;
    const fs::path file = dir.path() / "plant.cfg";
    {
        // The inner block limits the expected message to the save; opening the file later is not
        // covered by it.
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(T(1359), qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        qel::test::driveModal(
            "frmInputCfgName",
            [&](QWidget* w) {
                QLineEdit* name = box(w, "Text1");
                EXPECT_EQ(name->text().toStdString(), "Pümpe");
                finish(w, Close::OK);
                ASSERT_TRUE(w->isVisible()) << "OK refused";
                EXPECT_EQ(name->selectedText(), name->text()) << "typing replaces it";
                QTest::keyClicks(name, "Pumpe");
                finish(w, Close::OK);
            },
            [&] {
                // With the disk device Config saves to the path, and the name window opens in the
                // middle of that call. That is why the call is driven as a modal one.
                int16_t device = qel::DevDisk;
                std::string path = file.string();
                std::string language;
                (*driver)->Config(device, driver->options, path, language, driver->config);
            });
    }
    ASSERT_TRUE(fs::exists(file));
    // Cleared so that the name compared at the end can only have come from the file.
    state().ConfigName.clear();
    ASSERT_TRUE(open(file));
    EXPECT_EQ(state().ConfigName, "Pumpe");
}

// A configuration whose name shows nothing, as a file written elsewhere may hold it, is asked for
// a name when it is saved, as one without a name is: the window proposes the file's name.
TEST_F(SmallDialogs, AConfigurationNameThatShowsNothingIsAskedForOnSave) {
    ASSERT_NO_FATAL_FAILURE(newConfiguration());
    // Set directly in the state, because the window would refuse this name if it were typed.
    state().ConfigName = "\u00A0";
    const qel::test::TempDir dir;
    std::string proposed;
    qel::test::driveModal(
        "frmInputCfgName",
        [&](QWidget* w) {
            proposed = box(w, "Text1")->text().toStdString();
            // OK is pressed without typing, so the proposed text itself must be acceptable and
            // become the configuration's name.
            finish(w, Close::OK);
        },
        [&] {
            int16_t device = qel::DevDisk;
            std::string path = (dir.path() / "plant.cfg").string();
            std::string language;
            (*driver)->Config(device, driver->options, path, language, driver->config);
        });
    // The proposal is the file name without folder and extension: "plant.cfg" gives "plant".
    EXPECT_EQ(proposed, "plant");
    EXPECT_EQ(state().ConfigName, "plant");
    EXPECT_TRUE(fs::exists(dir.path() / "plant.cfg"));
}

// The expected captions are a "T" followed by the number of the text, so a text assigned to the
// wrong widget shows at once. The numbers of Label2 and Label3 run against the order of the
// labels.
TEST_F(SmallDialogs, NameWindowIsRelabelledFromItsTexts) {
    std::string name, upload, download;
    kiv::frmInputCfgName form(state());
    qel::test::driveModal(
        "frmInputCfgName",
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "T1115");
            EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "T1116");
            EXPECT_EQ(w->findChild<QLabel*>("Label2")->text(), "T1263");
            EXPECT_EQ(w->findChild<QLabel*>("Label3")->text(), "T1262");
            EXPECT_EQ(w->findChild<QPushButton*>("cmdOK")->text(), "T1000");
            EXPECT_EQ(w->findChild<QPushButton*>("cmdCancel")->text(), "T1202");
            finish(w, Close::Cancel);
        },
        [&] { return form.SelectName(name, upload, download, false); });
}

// --- password prompt

TEST_F(SmallDialogs, PasswordPromptStartsEmptyAndAnswersOnlyOnOk) {
    for (Close how : {Close::OK, Close::Cancel, Close::CloseBox}) {
        // The caller's text must neither appear in the box nor change unless OK is pressed, so it
        // starts with a value that differs from the typed one.
        std::string password = "before";
        kiv::frmConfirmPassword form(state());
        const bool result = qel::test::driveModal(
            "frmConfirmPassword",
            [&](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), "T1216");
                QLineEdit* p = box(w, "Text1");
                EXPECT_EQ(p->text(), "");
                // These six characters are exactly as many as the prompt accepts, so OK goes
                // through without a message.
                QTest::keyClicks(p, "secret");
                EXPECT_EQ(p->echoMode(), QLineEdit::Password);
                if (how == Close::OK) {
                    screenshot(w, "password-prompt.png");
                }
                finish(w, how);
            },
            [&] { return form.NewPassword(password); });
        EXPECT_EQ(result, how == Close::OK);
        EXPECT_EQ(password, how == Close::OK ? "secret" : "before");
    }
}

TEST_F(SmallDialogs, PasswordPromptRefusesMoreThanTheGatewayKeeps) {
    std::string password = "before";
    kiv::frmConfirmPassword form(state());
    qel::ExpectPrompts prompts;
    prompts.expectMessage(T(1355));
    const bool result = qel::test::driveModal(
        "frmConfirmPassword",
        [&](QWidget* w) {
            // Eight characters are two more than the prompt accepts, so the first OK brings the
            // message and the window stays open.
            QTest::keyClicks(box(w, "Text1"), "secret99");
            finish(w, Close::OK);
            ASSERT_TRUE(w->isVisible()) << "OK refused";
            // The final text is "up" alone, which shows that the refused password was selected and
            // replaced and not extended.
            QTest::keyClicks(box(w, "Text1"), "up");
            finish(w, Close::OK);
        },
        [&] { return form.NewPassword(password); });
    EXPECT_TRUE(result);
    EXPECT_EQ(password, "up");
}

// --- newer firmware warning

TEST_F(SmallDialogs, VersionWindowAnswersZeroOnlyOnOk) {
    for (Close how : {Close::OK, Close::Cancel, Close::CloseBox}) {
        kiv::frmVersionInfo form(state());
        // The link is filled in before ShowMe, since that call blocks until the window is closed.
        form.link().setCaption("https://vendor.example/firmware");
        form.link().setURL("https://vendor.example/firmware");
        const int16_t result = qel::test::driveModal(
            "frmVersionInfo",
            [&](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), "T1195");
                EXPECT_EQ(w->findChild<QLabel*>("Label1")->text(), "T1196");
                EXPECT_EQ(w->findChild<QLabel*>("Label2")->text(), "T1197");
                if (how == Close::OK) {
                    screenshot(w, "version-window.png");
                }
                finish(w, how);
            },
            [&] { return form.ShowMe(); });
        // Zero stands for OK. Cancel and the close box both give -1, so a caller cannot tell those
        // two apart.
        EXPECT_EQ(result, how == Close::OK ? 0 : -1);
    }
}

// The vendor address comes from the settings store: only a web address is ever opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name through the meta-object. It must stay a slot
    // named "open" in a Q_OBJECT class, and the moc file included at the end of this source is
    // needed for it.
    void open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(SmallDialogs, VersionWindowLinkOpensOnlyWebAddresses) {
    UrlRecorder recorder;
    // Also catches schemes that must not be opened: should the link let a file or javascript
    // address through, it would be recorded and counted here instead of being started.
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto"}) {
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {{"https://vendor.example/fw", true},
                 {"http://vendor.example/fw", true},
                 {"file:///etc/passwd", false},
                 {"/usr/bin/xterm", false},
                 {"javascript:alert(1)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The recorder is shared by the cases, so addresses from the case before must go.
        recorder.opened.clear();
        kiv::frmVersionInfo form(state());
        form.link().setCaption(c.url);
        form.link().setURL(c.url);
        qel::test::driveModal(
            "frmVersionInfo",
            [&](QWidget* w) {
                auto* link = w->findChild<kiv::HyperLabel*>("HyperLabel1");
                ASSERT_NE(link, nullptr);
                EXPECT_EQ(link->Caption(), c.url);
                // The click goes to the label inside the control, which is the widget that
                // receives the mouse. The window stays open and is then cancelled.
                QTest::mouseClick(&link->label(), Qt::LeftButton);
                finish(w, Close::Cancel);
            },
            [&] { return form.ShowMe(); });
        EXPECT_EQ(recorder.opened.size(), c.opens ? 1u : 0u);
    }
    // The handlers belong to the whole process and not to this test, so they are given back before
    // the recorder goes out of scope.
    for (const char* scheme : {"http", "https", "file", "javascript", "mailto"}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

// --- the windows as the document engine reaches them

TEST_F(SmallDialogs, FrontServicesShowTheWindowsWithThePluginsIcon) {
    // The second argument is a callable that yields the plug-in object. It captures this fixture,
    // so the services must not be used after the test ends.
    kiv::FrontServices services(state(), [this] { return object.query<qel::IUnknown>(); });

    qel::test::driveModal(
        "frmErrorList",
        [&](QWidget* w) {
            EXPECT_FALSE(w->windowIcon().isNull());
            auto* list = w->findChild<QTreeWidget*>("ListView1");
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->topLevelItem(0)->text(0), "first row");
            EXPECT_EQ(list->topLevelItem(1)->text(0), "second row");
            // The second row is given with 0 as its number and must still get an icon.
            EXPECT_FALSE(list->topLevelItem(1)->icon(0).isNull());
            screenshot(w, "error-list.png");
            // Closed through accept and not through a button; the cast relies on this window being
            // a QDialog.
            static_cast<QDialog*>(w)->accept();
        },
        [&] {
            services.ShowErrorList({{"first row", 1170}, {"second row", 0}});
        });

    // The single address passed in must turn up both as the link's caption and as its target.
    const int32_t version = qel::test::driveModal(
        "frmVersionInfo",
        [&](QWidget* w) {
            EXPECT_FALSE(w->windowIcon().isNull());
            auto* link = w->findChild<kiv::HyperLabel*>("HyperLabel1");
            EXPECT_EQ(link->Caption(), "https://vendor.example/fw");
            EXPECT_EQ(link->URL(), "https://vendor.example/fw");
            finish(w, Close::OK);
        },
        [&] { return services.ShowVersionInfo("https://vendor.example/fw"); });
    EXPECT_EQ(version, 0);

    std::string name = "a", upload = "u", download = "d";
    const bool named = qel::test::driveModal(
        "frmInputCfgName",
        [&](QWidget* w) {
            EXPECT_FALSE(w->windowIcon().isNull());
            // Only the name is changed here: the point is that the services pass the by-reference
            // texts and the result through, while the window's own rules are tested above.
            box(w, "Text1")->setText("b");
            finish(w, Close::OK);
        },
        [&] { return services.SelectName(name, upload, download, false); });
    EXPECT_TRUE(named);
    EXPECT_EQ(name, "b");

    std::string password = "x";
    const bool entered = qel::test::driveModal(
        "frmConfirmPassword",
        [&](QWidget* w) {
            EXPECT_FALSE(w->windowIcon().isNull());
            box(w, "Text1")->setText("y");
            finish(w, Close::OK);
        },
        [&] { return services.NewPassword(password); });
    EXPECT_TRUE(entered);
    EXPECT_EQ(password, "y");
}

// The password prompt as a download meets it: over the window the user works in, centred on it,
// the password typed into the focused box.
TEST_F(SmallDialogs, PasswordPromptComesUpCentredOnItsOwner) {
    kiv::FrontServices services(state(), [this] { return object.query<qel::IUnknown>(); });
    QWidget owner;
    owner.setGeometry(40, 60, 900, 700);
    owner.show();
    // NewPassword is given no owner. The prompt has to be centred on the window the user works in,
    // so this one must be active before the prompt opens, and the wait makes sure of it.
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    std::string password = "x";
    QSize size;
    QPoint centre;
    const bool entered = qel::test::driveModal(
        "frmConfirmPassword",
        [&](QWidget* w) {
            // Size and centre are taken while the prompt is open and compared after it has closed.
            size = w->size();
            centre = w->frameGeometry().center();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            // The keys go to whatever has the focus, not to a box looked up by name, so the test
            // fails if the prompt opens without its box focused.
            QTest::keyClicks(QApplication::focusWidget(), "abc");
            screenshot(w, "password-prompt-owned.png");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        },
        [&] { return services.NewPassword(password); });
    EXPECT_TRUE(entered);
    EXPECT_EQ(password, "abc");
    // The expected size is given in twips, 1440 to the inch. At 96 dpi, for example, that is 15 to
    // the pixel, which makes 296 by 126 pixels.
    EXPECT_EQ(size, QSize(qel::twipsToPixels(4440), qel::twipsToPixels(1890)));
    // The distance is the sum of the horizontal and vertical differences, so 2 leaves room for one
    // pixel of rounding in each direction.
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 2)
        << centre.x() << "," << centre.y();
}

// --- gateway information window

class ModuleWindow : public SmallDialogs {
protected:
    // The order matters: the simulator must be running before its device path can be offered as a
    // port, and the ports must be searched before one is chosen. The link is left offline, and a
    // test that needs the gateway goes online itself.
    void SetUp() override {
        useProtocol(1, 1);
        ASSERT_TRUE(sim.start()) << sim.errorText();
        kiv::gwycfgDecl& link = state().Link();
        // Replaces the search for serial ports by a list holding just the simulator, so ports of
        // the machine running the test play no part.
        link.setPortSource([this] {
            return std::vector<kiv::SerialPortEntry>{{sim.devicePath(), "gateway", "sim", 3}};
        });
        // The start options (-11) initialise the library and start offline.
        link.api().Init(nullptr, 0);
        link.SetOffline(true);

        link.FindPorts(false);
        link.setCurrentPort(sim.devicePath());
    }
    // Takes the link offline while the simulator still exists; as a member it is destroyed only
    // after this.
    void TearDown() override { state().Link().SetOffline(true); }

    // The window's nine values after it was shown.
    std::vector<std::string> show(bool shot = false) {
        std::vector<std::string> values;
        kiv::frmModule form(state());
        qel::test::driveModal(
            "frmModule",
            [&](QWidget* w) {
                auto* f = static_cast<kiv::frmModule*>(w);
                // The values are read from the open window, before it is closed.
                for (int i = 0; i < kiv::frmModule::kRows; ++i) {
                    values.push_back(f->value(i).toStdString());
                }
                if (shot) {
                    screenshot(w, "module-info.png");
                }
                w->close();
            },
            [&] {
                // The first six arguments fill the first six rows unchanged. The last three rows,
                // version, interface and protocol, depend on the gateway's answer and on the lists
                // in the options document.
                form.ShowInfo("Vendor", "17", "GWY", "1.0", "3", "2", object->Picture(),
                              driver->options->document_element());
            });
        return values;
    }
    std::string listName(const char* property, int16_t code) {
        return kiv::ListText(property, code, driver->options->document_element(), "T1125");
    }

    qel::sim::GatewaySimulator sim;
};

TEST_F(ModuleWindow, OnlineShowsTheGatewaysStatusRecord) {
    state().Link().SetOffline(false);
    ASSERT_FALSE(state().Link().IsOffline());
    {
        // The surrounding block releases the lock before the window sends its request to the
        // simulator.
        auto g = sim.lock();
        // The record has 16 bytes. Interface and protocol are two-byte numbers with the high byte
        // first, so 1 and 3 stand in bytes 11 and 13; bytes 14 and 15 give the version "2.16" in
        // decimal.
        g->statusRecord.assign(16, 0);
        g->statusRecord[11] = 1; // sub-network type 1
        g->statusRecord[13] = 3; // protocol 3
        g->statusRecord[14] = 2;
        g->statusRecord[15] = 16;
    }
    const auto values = show(true);
    EXPECT_EQ(sim.frameCount(0x30), 1u);
    const std::vector<std::string> expected{"Vendor",
                                            "17",
                                            "GWY",
                                            "1.0",
                                            "3",
                                            "2",
                                            "2.16",
                                            listName("[PhysicalInterface]", 1),
                                            listName("[Protocol]", 3)};
    EXPECT_EQ(values, expected);
    // Both names must be real list entries. If the lookup fell back to T1125, both sides of the
    // comparison above could agree without proving anything.
    EXPECT_NE(expected[7], "T1125");
    EXPECT_NE(expected[8], "T1125");
}

TEST_F(ModuleWindow, OfflineOrNoRealAnswerShowsUnknownAndCodeZero) {
    struct Case {
        const char* what;
        bool online;
        std::optional<qel::sim::Bytes> answer; // raw answer data of 0x30
    } cases[] = {{"offline", false, std::nullopt},
                 {"one byte", true, qel::sim::Bytes{0x07}},
                 {"error answer", true, std::nullopt}};
    // One simulator serves all cases, so faults and recorded frames are cleared before each;
    // otherwise the request count would include earlier cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearFaults();
        sim.clearFrames();
        state().Link().SetOffline(!c.online);
        if (c.answer) {
            // The frame itself is well formed and only its content is too short, so this case
            // tests the reading of the record and not the framing.
            sim.addFault({.command = 0x30, .rawAnswer = qel::sim::makeFrame(0x30, *c.answer)});
        } else if (c.online) {
            // Reached by the online case without answer data: the gateway replies with an error
            // code in place of a record.
            sim.addFault({.command = 0x30, .errorCode = 0x01});
        }
        const auto values = show();
        ASSERT_EQ(values.size(), 9u);
        EXPECT_EQ(values[6], "T1125");
        EXPECT_EQ(values[7], listName("[PhysicalInterface]", 0));
        EXPECT_EQ(values[8], listName("[Protocol]", 0));
        // Offline no request may go out at all, while a useless answer is not asked for a second
        // time.
        EXPECT_EQ(sim.frameCount(0x30), c.online ? 1u : 0u);
    }
}

TEST(ModuleStatusRecord, CodesAreUnsignedBigEndianWords) {
    // The codes are chosen with the top bit set: 0x80 and 0x01 make 0x8001, which would turn
    // negative in a signed 16-bit number. The version bytes 10 and 255 are written in decimal
    // without padding.
    qel::sim::Bytes answer(16, 0);
    answer[10] = 0x80;
    answer[11] = 0x01;
    answer[12] = 0xFF;
    answer[13] = 0xFE;
    answer[14] = 10;
    answer[15] = 255;
    const kiv::ModuleStatus s = kiv::ModuleStatus::fromBytes(answer);
    EXPECT_EQ(s.SubNetworkType, 0x8001);
    EXPECT_EQ(s.Protocol, 0xFFFE);
    EXPECT_EQ(s.FirmwareVersion, "10.255");
    // A short answer is padded with zero bytes.
    EXPECT_EQ(kiv::ModuleStatus::fromBytes({1, 2}).FirmwareVersion, "0.0");
    // Two bytes are padded to a full record and give "0.0", but a single byte gives an empty
    // version. The window shows the unknown text in that case.
    EXPECT_EQ(kiv::ModuleStatus::fromBytes({1}).FirmwareVersion, "");
}

// --- firmware file version

TEST(FirmwareFileVersion, ReadsTheHeaderAddressDigits) {
    qel::test::TempDir dir;
    // The version is read from the characters at index 4 to 7, two hexadecimal digits each.
    // "S0060A0B" holds "0A" and "0B", so 10 and 11; "S0060210" ends right after "10", which is 16.
    // One character less is a mismatch.
    struct Case {
        const char* what;
        std::optional<std::string> content; // none: no file
        int32_t major, minor;               // afterwards (both start at 7)
        bool mismatch;
    } cases[] = {
        {"S0 header 0A0B", "S0060A0B6677FF\n", 10, 11, false},
        {"lower case", "S0060a0b6677FF\n", 10, 11, false},
        {"minor above 99", "S00602FF0000FF\n", 2, 255, false},
        {"eight bytes are enough", "S0060210", 2, 16, false},
        {"missing file", std::nullopt, 7, 7, false},
        {"short file", "S006021", 7, 7, true},
        {"empty file", "", 7, 7, true},
        {"not hexadecimal", "S0060G10\n", 7, 7, true},
        {"blank among the digits", "S006 210\n", 7, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir.path() / "fw.a37";
        // The cases share one file name, so the file of the case before must be gone, above all
        // for the case that expects none.
        fs::remove(file);
        if (c.content) {
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before it is read. Binary mode keeps the line ends as given.
            std::ofstream(file, std::ios::binary) << *c.content;
        }
        // A start value that no valid case yields shows whether the numbers were left untouched,
        // as they must be after a missing file or a mismatch.
        int32_t major = 7, minor = 7;
        try {
            kiv::ReadFirmwareFileVersion(file.string(), major, minor);
            // Reached only when nothing was thrown. That includes the missing file, which is
            // passed over silently, unlike a file with unusable content.
            EXPECT_FALSE(c.mismatch);
        } catch (const qel::AutomationError& e) {
            EXPECT_TRUE(c.mismatch) << e.what();
            EXPECT_EQ(e.number(), qel::rterr::TypeMismatch);
        }
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
    }
}

} // namespace
} // namespace kivfront

#include "SmallDialogTest.moc"
