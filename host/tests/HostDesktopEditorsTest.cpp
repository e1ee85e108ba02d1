// The plug-in's in-place editors in the real program on a desktop with a window manager: the frame
// dialog, the node monitor's query frame and the mailbox message editor's data bytes. A value
// half typed stays as typed, cursor and all, while the window manager resizes, minimises and
// restores its window or its menu bar holds the keyboard, and goes on with the next keys; nothing
// is checked, formatted or taken before Enter.
#include "DesktopProgram.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace hosttest;
using namespace std::chrono_literals;
using qel::test::Place;

namespace {

enum class Change { Nothing, CornerDrag, MinimiseAndRestore, AltAloneThenEscape };

struct EditorCase {
    const char* name;
    // The window, opened by the driver (not under test): its steps, its answers, and the window's
    // name and title.
    std::string script;
    std::string answers;
    bool online;
    std::string window;
    QString title;
    // Real keys from where the window opens to the cell, then what is typed before and after
    // the change, what the editor shows in between, and once Enter has taken the value.
    std::vector<QString> toTheCell;
    QString before;
    QString after;
    std::string shownBetween;
    std::string entered;
    Change change;
};

const std::string kFrameDialog =
    "tree=tvTreeView/Node;menu=mnuCustom1/New Command...;tree=tvTreeView/Query;menu=mnuCustom1/"
    "Edit Transaction...";
// "Read Holding Registers", the third command of the list.
const std::string kReadHoldingRegisters = "frmCommands:Down,Down,Return";
const std::string kNodeMonitor = "tree=tvTreeView/Node;menu=mnuCustom1/Node Monitor...";
const std::string kMailboxEditor =
    "tree=tvTreeView/Fieldbus interface;cell=tbTabulon/Fieldbus type;type=M;key=Return;tree="
    "tvTreeView/Module initialisation;menu=mnuCustom1/Insert Mailbox Message";

// The frame dialog's and the node monitor's fourth column is the quantity, in hexadecimal: 100
// typed in decimal is 0x0064. The new mailbox message gets two data bytes through its header's
// Data size, then Tab takes the keys to the first byte.
const std::vector<QString> kToQuantity{"Right", "Right", "Right"};
const std::vector<QString> kToFirstDataByte{"Down", "Down", "Down", "2", "Return", "Tab"};

const EditorCase kCases[] = {
    {"FrameDialogUnchanged", kFrameDialog, kReadHoldingRegisters, false, "frmTransaction",
     "^Frame$", kToQuantity, "1", "00", "1", "0x0064", Change::Nothing},
    {"FrameDialogCornerDrag", kFrameDialog, kReadHoldingRegisters, false, "frmTransaction",
     "^Frame$", kToQuantity, "1", "00", "1", "0x0064", Change::CornerDrag},
    {"FrameDialogMinimisedAndRestored", kFrameDialog, kReadHoldingRegisters, false,
     "frmTransaction", "^Frame$", kToQuantity, "1", "00", "1", "0x0064",
     Change::MinimiseAndRestore},
    {"NodeMonitorUnchanged",
     kNodeMonitor,
     {},
     true,
     "frmMonitorNode",
     "^Node Monitor",
     kToQuantity,
     "1",
     "00",
     "1",
     "0x0064",
     Change::Nothing},
    {"NodeMonitorCornerDrag",
     kNodeMonitor,
     {},
     true,
     "frmMonitorNode",
     "^Node Monitor",
     kToQuantity,
     "1",
     "00",
     "1",
     "0x0064",
     Change::CornerDrag},
    {"MailboxDataByteUnchanged",
     kMailboxEditor,
     {},
     false,
     "frmMailboxEdit",
     "^Mailbox Message$",
     kToFirstDataByte,
     "0xA",
     "B",
     "0xA",
     "0xAB",
     Change::Nothing},
    {"MailboxDataByteCornerDrag",
     kMailboxEditor,
     {},
     false,
     "frmMailboxEdit",
     "^Mailbox Message$",
     kToFirstDataByte,
     "0xA",
     "B",
     "0xA",
     "0xAB",
     Change::CornerDrag},
    {"MailboxDataByteAltAloneThenEscape",
     kMailboxEditor,
     {},
     false,
     "frmMailboxEdit",
     "^Mailbox Message$",
     kToFirstDataByte,
     "0xA",
     "B",
     "0xA",
     "0xAB",
     Change::AltAloneThenEscape},
};

void PrintTo(const EditorCase& c, std::ostream* out) {
    *out << c.name;
}

class EditorsOnTheDesktop : public ::testing::TestWithParam<EditorCase> {
protected:
    std::optional<Place> window(const std::vector<Place>& ps) const {
        return qel::test::findPlace(ps, "window", GetParam().window + ":", true);
    }
    // The window's value editor shows `text`, the cursor after `cursor` characters, and has the
    // keyboard in the active window.
    bool editorShows(const std::vector<Place>& ps, const std::string& text, int cursor) const {
        const auto shown = qel::test::shownText(ps, GetParam().window + "/Text1");
        return shown && shown->text == text && shown->cursor == cursor && shown->focused;
    }
    // Shown, active and where the window manager put it: keys and drags go where they are meant.
    bool settled(const DesktopProgram& program) const {
        return program.waitFor([&](const auto&) {
            const auto before = window(program.places());
            QThread::msleep(300);
            const auto after = window(program.places());
            return before && after && after->has('a') && !after->has('m') &&
                   before->x == after->x && before->y == after->y && before->w == after->w &&
                   before->h == after->h;
        });
    }
};

TEST_P(EditorsOnTheDesktop, AHalfTypedValueStaysAsTypedAcrossTheWindowManager) {
    const EditorCase& c = GetParam();
    const Gwysim gwysim;
    ASSERT_FALSE(gwysim.device().empty());
    DesktopProgram program;
    const std::string connect =
        c.online ? "menu=mnuPorts/" + gwysim.device() + ";button=tbToolBar/Connect;" : "";
    ASSERT_NO_FATAL_FAILURE(program.start({}, gwysim.device(), c.answers, connect + c.script));
    ASSERT_TRUE(program.waitForPlace("window", c.window + ":", true)) << program.placesText();
    ASSERT_TRUE(settled(program)) << program.placesText();
    const qel::test::Desktop& desktop = program.desktop();
    const std::vector<unsigned long> ids = desktop.windows(c.title);
    ASSERT_EQ(ids.size(), 1u) << program.placesText();
    const unsigned long id = ids.front();

    for (const QString& key : c.toTheCell) {
        if (key.size() == 1)
            desktop.type(key, kKeyPauseMs);
        else
            desktop.key(key);
        QThread::msleep(kKeyPauseMs);
    }
    desktop.type(c.before, kKeyPauseMs);
    const int typed = static_cast<int>(c.before.size());
    ASSERT_TRUE(program.waitFor([&](const auto& ps) {
        return editorShows(ps, c.before.toStdString(), typed);
    })) << program.placesText();
    QThread::msleep(kKeyPauseMs);

    const auto before = window(program.places());
    ASSERT_TRUE(before);
    switch (c.change) {
    case Change::Nothing:
        break;
    case Change::CornerDrag:
        ASSERT_TRUE(desktop.dragCorner(id, 60, 40));
        // The window manager got the press and resized the window at this first drag.
        EXPECT_TRUE(program.waitFor(
            [&](const auto& ps) {
                const auto now = window(ps);
                return now && now->w >= before->w + 50 && now->h >= before->h + 30;
            },
            30s))
            << program.placesText();
        break;
    case Change::MinimiseAndRestore:
        desktop.minimise(id);
        ASSERT_TRUE(program.waitFor([&](const auto& ps) {
            const auto now = window(ps);
            return now && now->has('m');
        })) << program.placesText();
        QThread::msleep(2000);
        desktop.restore(id);
        break;
    case Change::AltAloneThenEscape:
        // The menu bar holds the keyboard until Escape gives it back.
        desktop.key("Alt_L");
        QThread::msleep(kKeyPauseMs);
        program.shot("bar");
        desktop.key("Escape");
        break;
    }
    ASSERT_TRUE(settled(program)) << program.placesText();
    // The window is laid out anew while the person looks for the next key.
    QThread::msleep(1000);
    program.shot("changed");
    EXPECT_TRUE(editorShows(program.places(), c.shownBetween, typed))
        << "the text and the cursor as typed, with the keyboard; " << program.placesText();

    desktop.type(c.after, kKeyPauseMs);
    QThread::msleep(kKeyPauseMs);
    const std::string whole = (c.before + c.after).toStdString();
    EXPECT_TRUE(editorShows(program.places(), whole, static_cast<int>(whole.size())))
        << program.placesText();
    desktop.key("Return");
    EXPECT_TRUE(program.waitFor([&](const auto& ps) {
        const auto shown = qel::test::shownText(ps, c.window + "/Text1");
        return shown && shown->text == c.entered;
    })) << "Enter takes the whole of what was typed; "
        << program.placesText();
    program.shot("entered");
}

INSTANTIATE_TEST_SUITE_P(Windows, EditorsOnTheDesktop, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
