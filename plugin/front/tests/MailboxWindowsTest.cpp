// The mailbox windows as the plug-in library opens them: a new message through the real message
// editor, a new field through the real field list, and both in the mailbox file written after.
#include "FrontTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/FlexGrid.h"
#include "platform/Paths.h"
#include "plugin/editors/CmbxHandler.h"
#include "testing/ModalDriver.h"
#include "testing/ModalPrompts.h"
#include "testing/PromptExpectations.h"
#include "testing/TestFolders.h"

namespace kivfront {
namespace {

using qel::test::driveModal;

class MailboxWindows : public LibraryFixture {
protected:
    MailboxWindows() {
        writeLanguage(folder.path(),
                      {{1325, "XXXX is used by:%nYYYY"}, {1420, "XXXX of YYYY: LLLL to HHHH"}});
        create();
        driver->start();
        int16_t device = qel::DevNewDocument;
        std::string path, language;
        driver->config = (*driver)->Config(device, driver->options, path, language);
        driver->rekey();
    }
    size_t mailboxes() const { return driver->config->select_nodes("//*[@Type='Mailbox']").size(); }
    std::string fieldbus() const { return driver->keyAt("//*[@Type='Fieldbus']"); }
    // A key pressed and released on a control, as the keyboard sends it.
    static void key(QWidget* target, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // Writes the mailbox file (action 31) and reads it back; none when no file was written.
    std::unique_ptr<kiv::CmbxHandler> writtenMailboxFile() {
        driver->nodeAction(31, fieldbus());
        std::filesystem::path written;
        for (const auto& entry :
             std::filesystem::directory_iterator(qel::userDataDir() / "Mailbox"))
            written = entry.path();
        if (written.empty())
            return nullptr;
        auto file = std::make_unique<kiv::CmbxHandler>(kiv::TextLookup{}, folder.path());
        file->Load(std::stoi(written.stem().string(), nullptr, 16), false);
        return file;
    }
    // The last message of the mailbox file written (action 31); none when no file was written.
    std::optional<kiv::MbxMessageRecord> lastWrittenMessage() {
        const std::unique_ptr<kiv::CmbxHandler> file = writtenMailboxFile();
        if (!file)
            return std::nullopt;
        return file->GetMessageRecord(file->Count());
    }
    // Brings the window to the front and waits until the keyboard is in it.
    static bool activated(QWidget* w) {
        w->activateWindow();
        return QTest::qWaitFor([w] {
            const QWidget* f = QApplication::focusWidget();
            return f != nullptr && f->window() == w;
        });
    }
    // The value editor's text box of a window's editor.
    static QLineEdit* textBox(QWidget* window, const char* editor) {
        return window->findChild<QWidget*>(editor)->findChild<QLineEdit*>("Text1");
    }
    // The text box a window's editor shows: its own, or that of its editable list; none while it
    // is closed.
    static QLineEdit* valueBox(QWidget* window, const char* editor) {
        for (QLineEdit* box : window->findChild<QWidget*>(editor)->findChildren<QLineEdit*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }
    // Clicks where a row of a grid ("picHeaderGrid", "picMessageGrid") shows its value, on what
    // the user meets there: the open value box over the row, or the cell.
    static void clickValue(QWidget* window, const char* grid, int row) {
        const auto* g = window->findChild<qel::FlexGrid*>(grid);
        const QPoint at = g->mapTo(
            window, QPoint(g->colPos(1) + g->colWidth(1) / 2, g->rowPos(row) + g->rowHeight() / 2));
        QWidget* hit = window->childAt(at);
        ASSERT_NE(hit, nullptr);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
    }
    // The value editors open in the window, "HeaderEditor" or "MessageEditor" (joined by "+"
    // when both are), and where the keys are when they are not in the one open.
    static std::string openEditors(QWidget* window) {
        std::string open;
        const QWidget* only = nullptr;
        for (const char* name : {"HeaderEditor", "MessageEditor"}) {
            const QWidget* editor = window->findChild<QWidget*>(name);
            if (editor->isVisible()) {
                open += (open.empty() ? "" : "+") + std::string(name);
                only = only == nullptr && open == name ? editor : nullptr;
            }
        }
        const QWidget* keys = QApplication::focusWidget();
        if (only != nullptr && keys != nullptr && only->isAncestorOf(keys))
            return open;
        const std::string keysIn = keys == nullptr
                                       ? "nowhere"
                                       : keys->objectName().toStdString() + " of " +
                                             keys->parentWidget()->objectName().toStdString();
        return (open.empty() ? "none" : open) + ", the keys in " + keysIn;
    }
};

TEST_F(MailboxWindows, NewMessageAndFieldReachTheMailboxFile) {
    ASSERT_TRUE(driver->config);
    const size_t before = mailboxes();
    qel::test::PluginDriver::Reply reply;
    driveModal(
        "frmMailboxEdit",
        [](QWidget* w) {
            QLineEdit* header = textBox(w, "HeaderEditor");
            for (int i = 0; i < 3; ++i) // down to "Data size"
                key(header, Qt::Key_Down);
            header->selectAll();
            key(header, Qt::Key_2, "2");
            key(header, Qt::Key_Return);
            w->findChild<QAction*>("mnuOK")->trigger();
        },
        [&] { reply = driver->nodeAction(20, fieldbus()); });
    EXPECT_EQ(mailboxes(), before + 1);
    EXPECT_NE(reply.nodeKey.find("Rebuild"), std::string::npos) << reply.nodeKey;

    driveModal(
        "frmMBXCustomMessages",
        [](QWidget* list) {
            driveModal(
                "frmIPInput",
                [](QWidget* d) {
                    d->findChild<QLineEdit*>("txtName")->setText("Gateway");
                    d->findChild<QLineEdit*>("txtValue")->setText("192.168.0.1");
                    d->findChild<QPushButton*>("cmdOK")->click();
                },
                [&] { list->findChild<QAction*>("bmuIP")->trigger(); });
            key(list->findChild<QTreeWidget*>("ListView1"), Qt::Key_Escape);
        },
        [&] { driver->nodeAction(59, fieldbus()); });

    const std::unique_ptr<kiv::CmbxHandler> written = writtenMailboxFile();
    ASSERT_TRUE(written);
    const kiv::CmbxHandler& file = *written;
    ASSERT_EQ(static_cast<size_t>(file.Count()), mailboxes());
    const kiv::MbxMessageRecord added = file.GetMessageRecord(file.Count());
    EXPECT_EQ(added.DataSize(), 2);
    EXPECT_EQ(added.Header[kiv::mbxword::MessageInformation], 16386);
    const kiv::CmbxCustomFields& fields = file.CustomMessages();
    const int32_t gateway = fields.Index("Gateway");
    ASSERT_GT(gateway, 0);
    EXPECT_EQ(fields.iType(gateway), kiv::mbxgroup::IPAddress);
    EXPECT_EQ(fields.Value(gateway), 3232235521.0);
}

// Custom fields live in the plug-in until the mailbox file is written: before the host opens
// another configuration (or makes a new one, or closes) the user is asked to write them.
TEST_F(MailboxWindows, ChangedFieldsAreOfferedForWritingBeforeAnotherConfiguration) {
    const auto mailboxFiles = [] {
        size_t n = 0;
        const auto dir = qel::userDataDir() / "Mailbox";
        if (std::filesystem::exists(dir))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir))
                ++n;
        return n;
    };
    driveModal(
        "frmMBXCustomMessages",
        [](QWidget* list) {
            driveModal(
                "frmIPInput",
                [](QWidget* d) {
                    QLineEdit* name = d->findChild<QLineEdit*>("txtName");
                    name->setFocus();
                    QTest::keyClicks(name, "Gateway");
                    QLineEdit* value = d->findChild<QLineEdit*>("txtValue");
                    value->setFocus();
                    value->selectAll();
                    QTest::keyClicks(value, "10.0.0.1");
                    QTest::keyClick(value, Qt::Key_Return);
                },
                [&] { list->findChild<QAction*>("bmuIP")->trigger(); });
            key(list->findChild<QTreeWidget*>("ListView1"), Qt::Key_Escape);
        },
        [&] { driver->nodeAction(59, fieldbus()); });

    {
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(T(1303), qel::mb::YesNoCancel | qel::mb::Question,
                                    qel::mb::Cancel);
        std::string reply;
        driver->action(-2, reply);
        EXPECT_EQ(reply, "Cancel") << "the open is stopped";
    }
    EXPECT_EQ(mailboxFiles(), 0u);
    {
        qel::ExpectPrompts prompts;
        prompts.expectMessageStyled(T(1303), qel::mb::YesNoCancel | qel::mb::Question,
                                    qel::mb::Yes);
        std::string reply;
        driver->action(-2, reply);
        EXPECT_NE(reply, "Cancel");
    }
    ASSERT_EQ(mailboxFiles(), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(qel::userDataDir() / "Mailbox")) {
        kiv::CmbxHandler file({}, folder.path());
        file.Load(std::stoi(entry.path().stem().string(), nullptr, 16), false);
        const int32_t gateway = file.CustomMessages().Index("Gateway");
        ASSERT_GT(gateway, 0);
        EXPECT_EQ(file.CustomMessages().Value(gateway), 167772161.0);
    }
    {
        qel::ExpectPrompts none;
        std::string reply;
        driver->action(-7, reply);
        EXPECT_EQ(reply, "") << "written: nothing more to ask";
    }
}

// A field that a message of the configuration refers to cannot be deleted: the message would
// carry nothing in its place. The box names the message, and the field stays in the file.
TEST_F(MailboxWindows, AFieldThatAMessageUsesIsNotDeleted) {
    std::string mode = "mbxedit"; // where messages refer to fields
    driver->action(-11, mode);
    const auto newField = [this](const char* name) {
        driveModal(
            "frmMBXCustomMessages",
            [name](QWidget* list) {
                driveModal(
                    "frmValueInput",
                    [name](QWidget* d) {
                        QLineEdit* box = d->findChild<QLineEdit*>("txtName");
                        box->setFocus();
                        QTest::keyClicks(box, name);
                        QTest::mouseClick(d->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
                    },
                    [&] { list->findChild<QAction*>("bmuValue")->trigger(); });
                key(list->findChild<QTreeWidget*>("ListView1"), Qt::Key_Escape);
            },
            [&] { driver->nodeAction(59, fieldbus()); });
    };
    newField("Speed");
    newField("Spare");
    const size_t before = mailboxes();
    driveModal(
        "frmMailboxEdit",
        [](QWidget* w) {
            QLineEdit* header = textBox(w, "HeaderEditor");
            for (int i = 0; i < 3; ++i) // down to "Data size"
                key(header, Qt::Key_Down);
            header->selectAll();
            key(header, Qt::Key_1, "1");
            key(header, Qt::Key_Return);
            // The first data byte takes the field, chosen by its caption.
            QWidget* grid = w->findChild<QWidget*>("picMessageGrid");
            QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(4, 4));
            auto* list = w->findChild<QWidget*>("MessageEditor")->findChild<QComboBox*>("Combo2");
            ASSERT_TRUE(list && list->isVisible()) << "references are offered";
            QLineEdit* value = list->lineEdit();
            ASSERT_NE(value, nullptr);
            value->setFocus();
            value->selectAll();
            QTest::keyClicks(value, "Speed");
            QTest::keyClick(value, Qt::Key_Return);
            // The user knows the message by the name given here, not by the tree's name.
            QLineEdit* name = w->findChild<QLineEdit*>("txtName");
            QTest::mouseClick(name, Qt::LeftButton);
            name->selectAll();
            QTest::keyClicks(name, "TCP/IP settings");
            w->findChild<QAction*>("mnuOK")->trigger();
        },
        [&] { driver->nodeAction(20, fieldbus()); });
    ASSERT_EQ(mailboxes(), before + 1);

    qel::ExpectPrompts prompts;
    prompts.expectMessage("Speed is used by:\nTCP/IP settings");
    driveModal(
        "frmMBXCustomMessages",
        [](QWidget* list) {
            auto* rows = list->findChild<QTreeWidget*>("ListView1");
            for (int row : {0, 1}) { // "Speed" stays, "Spare" goes
                const QRect r = rows->visualItemRect(rows->topLevelItem(row));
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseClick(list->findChild<QToolBar*>("Toolbar1")
                                      ->widgetForAction(list->findChild<QAction*>("Delete")),
                                  Qt::LeftButton);
            }
            EXPECT_EQ(rows->topLevelItemCount(), 1);
            key(rows, Qt::Key_Escape);
        },
        [&] { driver->nodeAction(59, fieldbus()); });

    const std::unique_ptr<kiv::CmbxHandler> written = writtenMailboxFile();
    ASSERT_TRUE(written);
    const kiv::CmbxHandler& file = *written;
    const kiv::CmbxCustomFields& fields = file.CustomMessages();
    ASSERT_EQ(fields.Count(), 1);
    EXPECT_EQ(fields.Caption(1), "Speed");
    const kiv::MbxMessageRecord added = file.GetMessageRecord(file.Count());
    EXPECT_EQ(added.Entries[0], fields.iType(1));
}

// The header words of a new message typed as the user types them. The editor opens on its value
// selected, so typing replaces it; a value the word cannot take ("0x1FFFF" for the 16-bit
// Command) is refused on Enter with a message naming it, the text staying to mend; after the
// data size and Enter the keyboard stays in the header, and a data byte clicked takes the typed
// byte in place of its value.
TEST_F(MailboxWindows, HeaderValuesAreTypedOverAndOneNotTakenIsRefusedNamingIt) {
    qel::ExpectPrompts prompts;
    prompts.expectMessageStyled("0x1FFFF of Command: 0 (0x0000) to 65535 (0xFFFF)",
                                qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
    driveModal(
        "frmMailboxEdit",
        [&](QWidget* w) {
            ASSERT_TRUE(activated(w)) << "the editor never got the keyboard";
            QLineEdit* header = textBox(w, "HeaderEditor");
            ASSERT_EQ(QApplication::focusWidget(), header) << "the Message ID's value has the keys";
            QTest::keyClicks(header, "0x0042");
            QTest::keyClick(header, Qt::Key_Return);
            EXPECT_EQ(header->text(), "0x0042") << "typing replaced the value shown";
            QTest::keyClick(header, Qt::Key_Down);
            QTest::keyClick(header, Qt::Key_Down); // Command
            QTest::keyClicks(header, "0x1FFFF");
            {
                const qel::ModalPrompts modal;
                QTest::keyClick(header, Qt::Key_Return);
            }
            EXPECT_EQ(prompts.seen().size(), 1u) << "Enter refused the value";
            EXPECT_EQ(header->text(), "0x1FFFF") << "what was typed stays to be mended";
            EXPECT_EQ(QApplication::focusWidget(), header);
            QTest::keyClicks(header, "0x0010");
            QTest::keyClick(header, Qt::Key_Return);
            EXPECT_EQ(header->text(), "0x0010");
            QTest::keyClick(header, Qt::Key_Down); // Data size
            QTest::keyClicks(header, "2");
            QTest::keyClick(header, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), header) << "the keyboard stays in the header";
            auto* grid = w->findChild<qel::FlexGrid*>("picMessageGrid");
            ASSERT_EQ(grid->Rows(), 2);
            for (const auto& [row, typed] : {std::pair{0, "0x12"}, std::pair{1, "0x34"}}) {
                QTest::mouseClick(grid, Qt::LeftButton, {},
                                  QPoint(4, grid->rowPos(row) + grid->rowHeight() / 2));
                QTest::keyClicks(QApplication::focusWidget(), typed);
            }
            QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(4, grid->rowHeight() / 2));
            EXPECT_TRUE(w->grab().save(QString::fromStdString(
                (qel::test::artifactDir() / "mailbox-editor-typed.png").string())));
            w->findChild<QAction*>("mnuOK")->trigger();
        },
        [&] { driver->nodeAction(20, fieldbus()); });

    const std::optional<kiv::MbxMessageRecord> added = lastWrittenMessage();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Header[kiv::mbxword::MessageId], 0x42);
    EXPECT_EQ(added->Header[kiv::mbxword::Command], 0x10);
    EXPECT_EQ(added->Entries, (std::vector<int16_t>{0x12, 0x34, 0}));
}

// A value shown in the other pane is clicked where it shows: its box opens there with the value
// selected, so that typing replaces it as on any row first clicked; a second click on the box,
// holding the keys by then, places the cursor. In the "mbxedit" start a data byte is an editable
// list, whose text box takes the click in the same way.
TEST_F(MailboxWindows, AValueClickedInTheOtherPaneIsTypedOver) {
    for (const char* start : {"", "mbxedit"}) {
        SCOPED_TRACE(std::string("start options \"") + start + "\"");
        std::string mode = start;
        driver->action(-11, mode);
        driveModal(
            "frmMailboxEdit",
            [&](QWidget* w) {
                ASSERT_TRUE(activated(w)) << "the editor never got the keyboard";
                auto type = [](const QString& text) {
                    QTest::keyClicks(QApplication::focusWidget(), text);
                };
                auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
                QLineEdit* header = valueBox(w, "HeaderEditor");
                ASSERT_NE(header, nullptr);
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(header, Qt::Key_Down); // Data size
                type("2");
                enter();

                clickValue(w, "picMessageGrid", 0);
                QLineEdit* message = valueBox(w, "MessageEditor");
                ASSERT_NE(message, nullptr) << "the click opened data byte 0's box";
                ASSERT_EQ(message->text(), "0x00");
                type("0x12");
                ASSERT_EQ(message->text(), "0x12") << "the click from the header selected it";
                enter();

                clickValue(w, "picHeaderGrid", 3);
                ASSERT_TRUE(header->isVisible()) << "the click opened the data size's box";
                type("3");
                ASSERT_EQ(header->text(), "3") << "the click from the message selected it";
                enter();
                EXPECT_EQ(header->text(), "0x0003");

                QTest::mouseClick(header, Qt::LeftButton, {},
                                  QPoint(header->width() - 4, header->height() / 2));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                type("2");
                EXPECT_EQ(header->text(), "0x0002") << "a click on the box holding the keys "
                                                       "places the cursor where it was clicked";
                enter();
                w->findChild<QAction*>("mnuOK")->trigger();
            },
            [&] { driver->nodeAction(20, fieldbus()); });

        const std::optional<kiv::MbxMessageRecord> added = lastWrittenMessage();
        ASSERT_TRUE(added);
        EXPECT_EQ(added->Header[kiv::mbxword::DataSize], 2);
        EXPECT_EQ(added->Entries, (std::vector<int16_t>{0x12, 0, 0}));
    }
}

// One value box is open at a time, and it is the one that takes the keys. After the data size and
// Enter only the header's box is open, so that the next typing goes into the data size the user
// sees there; Tab, Backtab and clicks take the one open box to the other pane, and Enter on a
// header value or a data byte leaves it where it is. Both starts, a new message and the same
// message opened again, which starts in its first data byte.
TEST_F(MailboxWindows, OneValueBoxIsOpenAndItTakesTheKeys) {
    const std::string header = "HeaderEditor";
    const std::string message = "MessageEditor";
    for (const char* start : {"", "mbxedit"}) {
        SCOPED_TRACE(std::string("start options \"") + start + "\"");
        std::string mode = start;
        driver->action(-11, mode);
        auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        auto type = [](const QString& text) {
            QTest::keyClicks(QApplication::focusWidget(), text);
        };
        driveModal(
            "frmMailboxEdit",
            [&](QWidget* w) {
                ASSERT_TRUE(activated(w)) << "the editor never got the keyboard";
                EXPECT_EQ(openEditors(w), header) << "as it opens";
                for (int i = 0; i < 3; ++i)
                    key(Qt::Key_Down); // Data size
                type("2");
                key(Qt::Key_Return);
                EXPECT_EQ(openEditors(w), header) << "after the data size and Enter";
                EXPECT_TRUE(w->grab().save(QString::fromStdString(
                    (qel::test::artifactDir() /
                     (std::string("mailbox-editor-one-box") + (*start ? "-" : "") + start + ".png"))
                        .string())));
                key(Qt::Key_Backspace);
                type("3");
                key(Qt::Key_Return);
                EXPECT_EQ(w->findChild<qel::FlexGrid*>("picMessageGrid")->Rows(), 3)
                    << "the typing went into the data size";
                EXPECT_EQ(openEditors(w), header) << "after the data size and Enter again";
                key(Qt::Key_Tab);
                EXPECT_EQ(openEditors(w), message) << "after Tab";
                type("0x12");
                key(Qt::Key_Return);
                EXPECT_EQ(openEditors(w), message) << "after a data byte and Enter";
                key(Qt::Key_Backtab);
                EXPECT_EQ(openEditors(w), header) << "after Backtab";
                clickValue(w, "picMessageGrid", 2);
                EXPECT_EQ(openEditors(w), message) << "after a click on data byte 2";
                type("0x34");
                key(Qt::Key_Return);
                clickValue(w, "picHeaderGrid", 5);
                EXPECT_EQ(openEditors(w), header) << "after a click on the frame number";
                type("7");
                key(Qt::Key_Return);
                EXPECT_EQ(openEditors(w), header) << "after the frame number and Enter";
                w->findChild<QAction*>("mnuOK")->trigger();
            },
            [&] { driver->nodeAction(20, fieldbus()); });
        std::optional<kiv::MbxMessageRecord> written = lastWrittenMessage();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->Header[kiv::mbxword::FrameNumber], 7);
        EXPECT_EQ(written->Entries, (std::vector<int16_t>{0x12, 0, 0x34, 0}));

        qel::ExpectPrompts refused;
        refused.expectMessageStyled("zz of Frame count: 0 (0x0000) to 65535 (0xFFFF)",
                                    qel::mb::OKOnly | qel::mb::Exclamation, qel::mb::OK);
        driveModal(
            "frmMailboxEdit",
            [&](QWidget* w) {
                ASSERT_TRUE(activated(w)) << "the editor never got the keyboard";
                EXPECT_EQ(openEditors(w), message) << "as it opens on a message with bytes";
                type("0x21");
                key(Qt::Key_Return);
                clickValue(w, "picHeaderGrid", 3);
                EXPECT_EQ(openEditors(w), header) << "after a click on the data size";
                type("4");
                key(Qt::Key_Return);
                EXPECT_EQ(openEditors(w), header) << "after the data size and Enter";
                key(Qt::Key_Tab);
                EXPECT_EQ(openEditors(w), message) << "after Tab";
                type("0x22");
                key(Qt::Key_Return);
                // A header value that is none, left for the other pane, is refused by OK: its box
                // opens again with the keys, for the user to mend it where the message says.
                clickValue(w, "picHeaderGrid", 4);
                type("zz");
                key(Qt::Key_Tab);
                EXPECT_EQ(openEditors(w), message) << "after Tab from the frame count";
                {
                    const qel::ModalPrompts modal;
                    w->findChild<QAction*>("mnuOK")->trigger();
                }
                EXPECT_EQ(refused.seen().size(), 1u) << "OK refused the frame count";
                EXPECT_EQ(openEditors(w), header) << "after OK refused the frame count";
                EXPECT_EQ(valueBox(w, "HeaderEditor")->text(), "zz");
                type("2");
                key(Qt::Key_Return);
                w->findChild<QAction*>("mnuOK")->trigger();
            },
            [&] { driver->nodeAction(19, driver->keyAt("(//*[@Type='Mailbox'])[last()]")); });
        written = lastWrittenMessage();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->Header[kiv::mbxword::FrameCount], 2);
        EXPECT_EQ(written->Entries, (std::vector<int16_t>{0x22, 0, 0x34, 0, 0}));
    }
}

} // namespace
} // namespace kivfront
