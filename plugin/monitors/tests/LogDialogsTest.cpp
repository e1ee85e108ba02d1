// The log mode and log length dialogs driven offscreen with real key and mouse events.
#include "plugin/monitors/frmChangeLogLength.h"
#include "plugin/monitors/frmLogMode.h"

#include "language/Parlance.h"
#include "platform/FormFit.h"
#include "plugin/controls/FormRelabel.h"
#include "testing/ModalDriver.h"
#include "testing/TestFolders.h"
#include "testing/TextFits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kiv {
namespace {

template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// On the button's left edge, where an option button has its circle, whatever its width.
void click(QWidget* w, const char* name) {
    QAbstractButton* button = child<QAbstractButton>(w, name);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void retype(QWidget* w, const QString& text) {
    QLineEdit* box = child<QLineEdit>(w, "Text1");
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Texts "TN" for every number; the relabelling sets the captions the forms carry numbers for.
QString textOf(const QObject* o) {
    return "T" + o->property(qel::kTextIdProperty).toString();
}

class LogDialogs : public ::testing::Test {
protected:
    LogDialogs() {
        setFormLanguage(
            this,
            [](QWidget* form) {
                form->setWindowTitle(textOf(form));
                for (QLabel* l : form->findChildren<QLabel*>()) {
                    l->setText(textOf(l));
                }
                for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
                    b->setText(textOf(b));
                }
            },
            [](int32_t n) { return "T" + std::to_string(n); });
    }
    ~LogDialogs() override { releaseFormLanguage(this); }
};

TEST_F(LogDialogs, ModeIsTheChosenOptionOr99) {
    struct Case {
        const char* option; // clicked first, none when null
        const char* button; // Command1 OK, Command2 Cancel, null: the close box
        int32_t mode;
    };
    const Case cases[] = {{nullptr, "Command1", 1},
                          {"Option2", "Command1", 2},
                          {"Option2", "Command2", 99},
                          {"Option2", nullptr, 99},
                          {"Option1", "Command1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option ? c.option : "-") + " " + (c.button ? c.button : "x"));
        frmLogMode dialog;
        const int32_t mode = qel::test::driveModal(
            "frmLogMode",
            [&](QWidget* w) {
                if (c.option != nullptr) {
                    click(w, c.option);
                }
                if (c.button != nullptr) {
                    click(w, c.button);
                } else {
                    w->close();
                }
            },
            [&] { return dialog.SelectMode(); });
        EXPECT_EQ(mode, c.mode);
    }
}

TEST_F(LogDialogs, LengthOkOnlyFrom1To512) {
    struct Case {
        const char* text;
        bool enabled;
    };
    const Case cases[] = {{"0", false}, {"513", false}, {"x", false},  {"", false},
                          {"1", true},  {"512", true},  {"-3", false}, {"99999999999", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frmChangeLogLength dialog;
        int32_t length = 100;
        bool enabled = false;
        qel::test::driveModal(
            "frmChangeLogLength",
            [&](QWidget* w) {
                retype(w, c.text);
                enabled = child<QPushButton>(w, "Command1")->isEnabled();
                // Enter takes the default button: the value is taken only when OK is enabled.
                QTest::keyClick(child<QLineEdit>(w, "Text1"), Qt::Key_Return);
                if (w->isVisible()) {
                    click(w, "Command2");
                }
            },
            [&] { dialog.ChangeLength(length, false); });
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(length, c.enabled ? std::stoi(c.text) : 100);
    }
}

TEST_F(LogDialogs, LengthShowsTheRefusalAndKeepsTheValueOnCancel) {
    for (const bool toBig : {false, true}) {
        SCOPED_TRACE(toBig);
        frmChangeLogLength dialog;
        int32_t length = 512;
        qel::test::driveModal(
            "frmChangeLogLength",
            [&](QWidget* w) {
                EXPECT_EQ(child<QLabel>(w, "Label1")->text().toStdString(),
                          toBig ? "T1235" : "T1223");
                QLineEdit* box = child<QLineEdit>(w, "Text1");
                EXPECT_EQ(box->text().toStdString(), "512");
                EXPECT_EQ(box->selectedText().toStdString(), "512") << "the whole text selected";
                EXPECT_EQ(w->windowTitle().toStdString(), "T1224");
                if (toBig) {
                    w->grab().save(QString::fromStdString(
                        (qel::test::artifactDir() / "frmChangeLogLength.png").string()));
                }
                QTest::keyClicks(box, "300");
                click(w, "Command2");
            },
            [&] { dialog.ChangeLength(length, toBig); });
        EXPECT_EQ(length, 512);
    }
}

// A window manager draws the caption bold and a point larger, with the icon and three buttons
// beside it: the dialog is wide enough to show it whole.
TEST(LogDialogsCaption, TheModeDialogShowsItsCaptionWhole) {
    frmLogMode mode;
    int width = 0;
    qel::test::driveModal(
        "frmLogMode",
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle().toStdString(), "Select Log Mode");
            width = w->width();
            w->grab().save(
                QString::fromStdString((qel::test::artifactDir() / "frmLogMode.png").string()));
            click(w, "Command1");
        },
        [&] { mode.SelectMode(); });
    EXPECT_GE(width, qel::test::titleBarFloor("Select Log Mode"));
    // Only a close button is asked for, but the window manager draws the same three buttons as
    // on a main window.
    QWidget mainWindow;
    mainWindow.setWindowTitle("Select Log Mode");
    EXPECT_GE(width, qel::titleBarWidth(&mainWindow));
}

} // namespace
} // namespace kiv
