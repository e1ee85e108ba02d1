// The plug-in's options page: opened and closed by -40 and -41 as the host's options dialog does,
// the log length it edits, and the service commands it sends back to its owner.
#include "FrontTestSupport.h"

#include "plugin/front/OptionsWindow.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/ModalDriver.h"
#include "testing/PromptExpectations.h"
#include "testing/QuietPlugIn.h"
#include "testing/TestFolders.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace kivfront {
namespace {

// The host's options dialog as far as the page sees it: the page goes onto a panel of it.
struct HostDialog {
    QDialog dialog;
    // The dialog owns the panel as its Qt parent, so whatever still sits on the panel is deleted
    // when this struct goes out of scope.
    QWidget* panel = new QWidget(&dialog);
    HostDialog() {
        dialog.setObjectName("hostOptions");
        dialog.resize(380, 340);
        panel->setGeometry(8, 8, 364, 324);
    }
    // Reparenting hides a widget, so the page needs its own show() afterwards. Passing Qt::Widget
    // drops the window flags, which makes the page a child on the panel instead of a top-level
    // window.
    void adopt(QWidget* page) {
        page->setParent(panel, Qt::Widget);
        page->setGeometry(panel->rect());
        page->show();
    }
};

// A missing button is reported here but does not stop the test; the null pointer goes back to the
// caller.
QPushButton* button(QWidget* page, const char* name) {
    auto* b = page->findChild<QPushButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// setText emits textChanged as typing does, but not textEdited.
void enterLength(QWidget* page, const char* text) {
    page->findChild<QLineEdit*>("Text1")->setText(text);
}

// Counts over the whole application, hidden widgets included, so a page left behind by an earlier
// open would show up too.
int pagesAlive() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        n += w->objectName() == "OptionsWindow1" ? 1 : 0;
    }
    return n;
}

class OptionsPage : public InProcessFixture {
protected:
    // -40: the page the answered handle names.
    QWidget* open() {
        std::string key;
        // The answer is the window handle in decimal. QWidget::find turns it back into the widget,
        // which works because plug-in and test share one process; stoull throws if the answer is
        // not a number.
        const std::string handle = driver->action(-40, key);
        QWidget* page = QWidget::find(static_cast<WId>(std::stoull(handle)));
        EXPECT_NE(page, nullptr) << handle;
        return page;
    }
    void close() {
        std::string key;
        EXPECT_EQ(driver->action(-41, key), "");
    }
};

TEST_F(OptionsPage, LengthAppliedOnThePageReachesThePluginWhenTheDialogCloses) {
    state().LogLength = 77;
    close();
    EXPECT_EQ(state().LogLength, 77) << "closing without a page changes nothing";

    // QPointer turns null when the page is deleted, which is how the unloading is seen further
    // down.
    QPointer<QWidget> page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(open(), page.data()) << "a second open gives the same page";
    EXPECT_EQ(pagesAlive(), 1);
    EXPECT_EQ(page->findChild<QLineEdit*>("Text1")->text().toStdString(), "77");
    EXPECT_EQ(button(page, "Command3")->text().toStdString(), T(1252));
    {
        HostDialog host;
        // The page's parent before the host takes it. It has to be back there before this block
        // ends, or the dialog's destructor would delete the page along with the panel.
        QWidget* home = page->parentWidget();
        host.adopt(page);
        host.dialog.show();
        enterLength(page, "300");
        button(page, "Command1")->click();
        // 12 is a valid length, so ending with 300 shows that the click on Command1 decides and
        // not the text left in the box.
        enterLength(page, "12"); // not applied
        EXPECT_TRUE(host.dialog.grab().save(
            QString::fromStdString((qel::test::artifactDir() / "options-page.png").string())));
        // The host gives the page back before it closes it, whether OK or Cancel was chosen.
        page->setParent(home);
    }
    close();
    EXPECT_EQ(state().LogLength, 300);
    EXPECT_FALSE(page) << "closing unloads the page";
    close();
    EXPECT_EQ(state().LogLength, 300);
}

TEST_F(OptionsPage, LinkStateWhenOpenedDecidesTheLinkButtons) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        // Set before the page opens. The close() ending each round matters as well: a second open
        // would otherwise return the page built for the previous state.
        state().Link().SetOffline(offline);
        QWidget* page = open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(button(page, "Command6")->isEnabled(), !offline) << "firmware download";
        EXPECT_EQ(button(page, "Command4")->isEnabled(), !offline) << "block configuration";
        EXPECT_TRUE(button(page, "Command3")->isEnabled()) << "factory restore";
        EXPECT_TRUE(button(page, "Command5")->isEnabled()) << "fatal-event log";
        close();
    }
}

// An owner that records the actions the page sends, and fails one of them.
class RecordingOwner final : public qel::test::QuietPlugIn {
public:
    explicit RecordingOwner(qel::ModuleCounter* module) : QuietPlugIn(module) {}
    // One call as the page made it. The documents are shared pointers, so comparing them later
    // tests for the same document, not for equal content.
    struct Sent {
        int32_t index;
        qel::XmlDocument config;
        qel::XmlDocument options;
        std::string key;
        // Taken during the call, since the page may enable the dialog again once the action
        // returns.
        bool dialogEnabled;
    };
    std::vector<Sent> sent;
    // The action index that throws; 0 matches none of the commands sent here, so by default
    // nothing fails.
    int32_t failing = 0;
    QPointer<QWidget> dialog;

    std::string Name() override { return "Owner"; }
    std::string Action(int32_t& ActionIndex, qel::XmlDocument& CurrentConfig,
                       qel::XmlDocument& CurrentOptions, std::string& NodeKey) override {
        // Recorded before the throw, so a failed command still counts as sent.
        sent.push_back(
            {ActionIndex, CurrentConfig, CurrentOptions, NodeKey, dialog && dialog->isEnabled()});
        if (ActionIndex == failing) {
            throw qel::AutomationError(qel::kErrAbort, "Action", "The gateway did not answer");
        }
        return "ignored";
    }
};

// Builds the page directly instead of through action -40, so that its commands reach the recording
// owner and not the real plug-in.
class OptionsPageCommands : public InProcessFixture {
protected:
    OptionsPageCommands() {
        owner = qel::makeObject<RecordingOwner>(nullptr);
        owner->dialog = &host.dialog;
        config = std::make_shared<pugi::xml_document>();
        options = std::make_shared<pugi::xml_document>();
        // Held as a raw pointer because adopt() gives it a Qt parent, and the host dialog then
        // deletes it.
        page = new kiv::OptionsWindow(state().Language(), state().Link());
        // 100 is the starting log length, the value Killme hands back when nothing was applied.
        page->hWnd(options, config, owner.get(), 100);
        host.adopt(page);
        host.dialog.show();
    }

    HostDialog host;
    qel::ComPtr<RecordingOwner> owner;
    qel::XmlDocument config;
    qel::XmlDocument options;
    kiv::OptionsWindow* page = nullptr;
};

TEST_F(OptionsPageCommands, ApplyIsEnabledOnlyForLengthsFrom1To512) {
    // Both edges are tried from either side: 0 and 513 fail, 1 and 512 pass. The last number does
    // not fit in 32 bits and must be refused, not wrapped into the range.
    const std::pair<const char*, bool> cases[] = {
        {"0", false}, {"513", false}, {"abc", false}, {"", false},           {"-5", false},
        {"1", true},  {"512", true},  {"300", true},  {"99999999999", false}};
    for (const auto& [text, enabled] : cases) {
        enterLength(page, text);
        EXPECT_EQ(button(page, "Command1")->isEnabled(), enabled) << '"' << text << '"';
    }
    // Starts at 0 so that the 100 below can only have been written by Killme.
    int32_t length = 0;
    page->Killme(length);
    EXPECT_EQ(length, 100) << "nothing was applied";
}

TEST_F(OptionsPageCommands, CommandsGoToTheOwnerWithTheKeptDocuments) {
    button(page, "Command4")->click();
    button(page, "Command5")->click();
    {
        qel::ExpectPrompts prompts;
        // The answers are used in order, No for the first click and Yes for the second, so five
        // clicks give four commands.
        prompts.expectMessageStyled(T(1264), qel::mb::YesNo | qel::mb::Question, qel::mb::No);
        prompts.expectMessageStyled(T(1264), qel::mb::YesNo | qel::mb::Question, qel::mb::Yes);
        button(page, "Command6")->click(); // No: nothing sent
        button(page, "Command6")->click();
    }
    button(page, "Command3")->click();
    ASSERT_EQ(owner->sent.size(), 4u);
    // In click order: Command4, Command5, Command6 after Yes, Command3.
    const int32_t expected[] = {-30, -31, -34, -28};
    // The block and fatal-event commands leave the dialog enabled; the downloads disable it.
    const bool enabledDuring[] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(owner->sent[i].index, expected[i]);
        EXPECT_EQ(owner->sent[i].config, config);
        EXPECT_EQ(owner->sent[i].options, options);
        EXPECT_EQ(owner->sent[i].key, "");
        EXPECT_EQ(owner->sent[i].dialogEnabled, enabledDuring[i]);
    }
    EXPECT_TRUE(host.dialog.isEnabled());
}

TEST_F(OptionsPageCommands, FailingFactoryRestoreShowsTheErrorAndEnablesTheDialog) {
    owner->failing = -28;
    std::string shown;
    // The click that fails runs inside driveModal because the error box is modal: the click
    // returns only after the first function has read the box and closed it with its own Command1.
    qel::test::driveModal(
        "frmError",
        [&shown](QWidget* box) {
            shown = box->findChild<QPlainTextEdit*>("Text1")->toPlainText().toStdString();
            EXPECT_EQ(box->windowTitle().toStdString(), T(1079));
            box->findChild<QPushButton*>("Command1")->click();
        },
        [&] { button(page, "Command3")->click(); });
    EXPECT_EQ(shown, "The gateway did not answer");
    ASSERT_EQ(owner->sent.size(), 1u);
    EXPECT_FALSE(owner->sent[0].dialogEnabled);
    // The dialog was disabled for the download, so this shows that the error path enables it again
    // too.
    EXPECT_TRUE(host.dialog.isEnabled());
}

} // namespace
} // namespace kivfront
