// The gateway's status and information windows and the about box, against the simulated gateway
// on a pseudo-terminal through the real link library, with the shipped language texts.
#include "testing/GatewayLine.h"
#include "testing/ModalDriver.h"
#include "testing/TestEnvironment.h"
#include "testing/TestFolders.h"
#include <gtest/gtest.h>

#include "platform/Prompts.h"
#include "plugin/controls/FormRelabel.h"
#include "plugin/controls/HyperLabel.h"
#include "plugin/editors/frame/FrameObject.h"
#include "plugin/monitors/StatusItemName.h"
#include "plugin/monitors/frmAbout.h"
#include "plugin/monitors/frmAboutSubNet.h"
#include "plugin/monitors/frmFBStatus.h"
#include "plugin/monitors/frmKIVModule.h"
#include "plugin/monitors/frmKIVStatus.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kiv;
using qel::sim::Bytes;

namespace {

const QString kUnknown = "Unknown"; // text 1125 of the shipped English texts

// An options document holding the name lists the windows look codes up in. Entries are
// (code, name).
class Options {
public:
    // Each call appends one more Property under the single Options root and returns the object, so
    // calls can be chained. The entries {{2, "Node lost"}, {6, "Sixth"}} become a List of "Node
    // lost", 0x01, "Sixth" and a ListData of "2", 0x01, "6"; a text and its code belong together
    // by position alone.
    Options& list(const char* name, std::vector<std::pair<int, std::string>> entries) {
        pugi::xml_node e = doc_.document_element();
        // pugixml gives a null node for a document without a root, so only the first call makes
        // the element; a second root would stay unseen by root().
        if (!e) {
            e = doc_.append_child("Options");
        }
        pugi::xml_node p = e.append_child("Property");
        p.append_attribute("Name") = name;
        std::string texts;
        std::string data;
        for (const auto& [code, text] : entries) {
            texts += (texts.empty() ? "" : "\x01") + text;
            data += (data.empty() ? "" : "\x01") + std::to_string(code);
        }
        p.append_child("List").text() = texts.c_str();
        p.append_child("ListData").text() = data.c_str();
        return *this;
    }
    // Without an earlier list() call this is a null node, which the tests pass as "options without
    // lists". The node points into doc_, so the Options object has to outlive its use.
    pugi::xml_node root() const { return doc_.document_element(); }

private:
    pugi::xml_document doc_;
};

// Every row's name shows whole in the name column (the windows' set widths are for a narrower
// font than the one shown here).
void expectNamesWhole(const QTableWidget& grid) {
    for (int row = 0; row < grid.rowCount(); ++row) {
        // QTableWidget returns null for a cell that was never set, so such rows are skipped rather
        // than measured.
        const QTableWidgetItem* cell = grid.item(row, 0);
        if (cell == nullptr)
            continue;
        // The text has to be narrower than the column less 4 pixels, so a name that only just
        // touches the column's edge already counts as cut.
        EXPECT_LT(grid.fontMetrics().horizontalAdvance(cell->text()), grid.columnWidth(0) - 4)
            << "row " << row << " \"" << cell->text().toStdString() << "\" is cut";
    }
}

// The widget has to be shown and its events processed before the grab, so that layout and painting
// are done. It is hidden again afterwards: a test that needs the window visible later must show it
// anew.
void screenshot(QWidget& w, const char* name) {
    w.show();
    QApplication::processEvents();
    w.grab().save(QString::fromStdString((qel::test::artifactDir() / name).string()));
    w.hide();
}

// A cell without an item reads as an empty string, so an expected "" holds for a blank cell as
// well as for one never filled.
QString cellText(const QTableWidget& grid, int row, int col) {
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

// QTest delivers press and release before it returns, so whatever the button's handler does
// directly, such as a read from the gateway, is over when the next line of a test runs.
void click(QPushButton& button) {
    QTest::mouseClick(&button, Qt::LeftButton);
}

// Replaces an editor's text by typing, as a user does.
void type(QLineEdit& edit, const char* text) {
    edit.setFocus();
    // Ctrl+A selects the old text, so the first key typed replaces it; without it the new text
    // would be added to what the editor holds.
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
}

// Each test gets its own simulated gateway and a link that starts offline. Tests of the online
// case call goOnline() first, then set the answers with setStatus() and setInformation() before
// the window under test reads them.
class StatusWindows : public ::testing::Test, public qel::test::GatewayLine {
protected:
    void SetUp() override {
        std::string why;
        // A fatal failure here makes GoogleTest skip the test's body, so no test runs against a
        // line that did not start.
        ASSERT_TRUE(start(why)) << why;
        // The forms get their texts through these two callbacks: one relabels a whole form, the
        // other looks up a single text by number. Both capture the fixture, which is also the key
        // they are registered under.
        setFormLanguage(
            this, [this](QWidget* form) { lang.LoadResStrings(form); },
            [this](int32_t n) { return lang.GetString(n); });
    }
    // The callbacks registered in SetUp point at this fixture, so they have to go before it is
    // destroyed, or a form made later would call into a dead object.
    void TearDown() override { releaseFormLanguage(this); }
    void goOnline() {
        std::string why;
        ASSERT_TRUE(GatewayLine::goOnline(why)) << why;
        // Connecting puts frames of its own on the line. They are dropped here so that the frame
        // counts in the tests start at zero with the window's first request.
        sim.clearFrames();
    }
    // This is the record the simulator answers command 0x30 with. A window already filled keeps
    // its old values until it reads again.
    void setStatus(Bytes bytes) { sim.lock()->statusRecord = std::move(bytes); }
    // The same for command 0x36, the module's information record.
    void setInformation(Bytes bytes) { sim.lock()->information = std::move(bytes); }
};

// 0x10, 0x11, ... 0x1F: every status byte tells its row.
Bytes countingBlock(size_t n, uint8_t first = 0x10) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps the low 8 bits, so a block that ran past 0xFF would go on at 0x00. The
        // blocks used here stay below that: 32 bytes from 0x80 end at 0x9F.
        b[i] = static_cast<uint8_t>(first + i);
    }
    return b;
}

// Counts the please-wait boxes shown while it lives.
class WaitBoxCount : public QObject {
public:
    // A filter on the application sees the events of the widgets without knowing them beforehand,
    // which is needed because the box is made inside the window's own code.
    WaitBoxCount() { qApp->installEventFilter(this); }
    ~WaitBoxCount() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The box is known by its object name alone. Only Show events count, so a box that stays
        // up through several requests counts once.
        if (event->type() == QEvent::Show && watched->objectName() == "frmMessage") {
            ++shown;
        }
        // False passes the event on; true would swallow it and the widget would never learn that
        // it was shown.
        return false;
    }
};

} // namespace

// --- names and block sizes

TEST(StatusBlocks, ItemNamesComeFromTheOptionsListElseBuiltIn) {
    const Options none;
    const QString builtIn[] = {"Retransmission Error",
                               "Single Node Missing",
                               "Multiple Nodes Missing",
                               "Overrun",
                               "Other Error",
                               "",
                               "",
                               ""};
    // Item numbers count from 1 while the array counts from 0. Items 6 to 8 have no built-in name
    // and come back empty.
    for (int16_t item = 1; item <= 8; ++item) {
        EXPECT_EQ(StatusItemName(none.root(), item), builtIn[item - 1]) << item;
    }
    Options listed;
    // A list replaces names one by one, not as a whole: item 1 is not listed and keeps its
    // built-in name, item 6 gets a name it has no built-in for, and item 7 has neither and stays
    // empty.
    listed.list("[FBStatusItems]", {{2, "Node lost"}, {6, "Sixth"}});
    EXPECT_EQ(StatusItemName(listed.root(), 1), "Retransmission Error");
    EXPECT_EQ(StatusItemName(listed.root(), 2), "Node lost");
    EXPECT_EQ(StatusItemName(listed.root(), 6), "Sixth");
    EXPECT_EQ(StatusItemName(listed.root(), 7), "");
}

TEST(StatusBlocks, AnswersOfOneByteOrLessAreNoAnswerLongerOnesAreFitted) {
    EXPECT_FALSE(FitBlock({}, 16));
    EXPECT_FALSE(FitBlock({7}, 16));
    // From two bytes on, the answer is brought to the size asked for: {1, 2} fitted to 4 gains two
    // zeros at the end, and 20 bytes fitted to 16 lose their last four.
    EXPECT_EQ(*FitBlock({1, 2}, 4), (std::vector<uint8_t>{1, 2, 0, 0}));
    EXPECT_EQ(*FitBlock(countingBlock(20), 16), countingBlock(16));
}

// --- the status window

TEST_F(StatusWindows, StatusWindowShowsTheBlockAndPadsAShortAnswer) {
    goOnline();
    setStatus(countingBlock(16));
    frmFBStatus window(*link);
    const Options options;
    // Fill() does the opening read as well as the names, so the status record has to be set before
    // it.
    window.Fill(options.root());
    const QTableWidget& grid = window.grid();
    EXPECT_EQ(cellText(grid, 0, 0), "Retransmission Error");
    // Row 5 is item 6, which has no built-in name, and the options here hold no list. Its value is
    // shown all the same, as the loop over the 16 rows checks.
    EXPECT_EQ(cellText(grid, 5, 0), "");
    EXPECT_EQ(cellText(grid, 8, 0), "Fieldbus ID High");
    EXPECT_EQ(cellText(grid, 15, 0), "Low byte of the module software version");
    // Rows 0 to 15 are the status block; the two rows after it label the address and value editors
    // used for writing.
    EXPECT_EQ(cellText(grid, 16, 0), "Address");
    EXPECT_EQ(cellText(grid, 17, 0), "Value");
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(cellText(grid, row, 1), HexByte(static_cast<uint8_t>(0x10 + row))) << row;
    }
    window.show();
    QApplication::processEvents();
    expectNamesWhole(grid);
    screenshot(window, "frmFBStatus.png");

    // A 10-byte answer: the rest of the block reads as zeros.
    setStatus(countingBlock(10, 0xA0));
    // The ten bytes run from 0xA0 to 0xA9, so row 9 is the last with a value of its own. Rows 10
    // to 15 still held 0x1A to 0x1F and must be overwritten with zeros.
    click(*window.findChild<QPushButton*>("cmdUpdate"));
    EXPECT_EQ(cellText(grid, 9, 1), "0xA9");
    for (int row = 10; row < 16; ++row) {
        EXPECT_EQ(cellText(grid, row, 1), "0x00") << row;
    }
    // One byte, an error answer or garbage: the values shown before stay.
    setStatus({0x77});
    click(*window.findChild<QPushButton*>("cmdUpdate"));
    // The fault hits one request only. The record is still the single byte 0x77, but the error
    // answer is what this request gets.
    sim.addFault({.command = 0x30, .remaining = 1, .errorCode = 3});
    click(*window.findChild<QPushButton*>("cmdUpdate"));
    EXPECT_EQ(cellText(grid, 0, 1), "0xA0");
    // The opening and three clicks make four requests: the rejected answers are not asked for a
    // second time.
    EXPECT_EQ(sim.frameCount(0x30), 4u);
}

TEST_F(StatusWindows, StatusWindowWritesOneByteAndRefusesAnAddressPastItsLimit) {
    goOnline();
    frmFBStatus window(*link);
    const Options options;
    window.Fill(options.root());
    window.show();
    // Both editors have an inner line edit of the same name, so each search has to start from its
    // own editor and not from the window.
    auto* address = window.addressEditor().findChild<QLineEdit*>("Text1");
    auto* value = window.valueEditor().findChild<QLineEdit*>("Text1");
    ASSERT_TRUE(address && value);
    type(*address, "0x0200");
    type(*value, "0x5A");
    click(*window.findChild<QPushButton*>("cmdWrite"));
    ASSERT_EQ(sim.frameCount(0x34), 1u);
    // The payload starts with the address, high byte first (0x0200 as 0x02, 0x00), and ends with
    // the value.
    EXPECT_EQ(sim.frames().back().data(), (Bytes{0x02, 0x00, 0x00, 0x01, 0x5A}));
    EXPECT_EQ(sim.lock()->fieldbusMemory[0x200], 0x5A);
    // No status read follows a write (the one read is the opening's).
    EXPECT_EQ(sim.frameCount(0x30), 1u);

    // 0x0800 is the highest address taken; 0x0801 puts the previous address back.
    type(*address, "0x0801");
    click(*window.findChild<QPushButton*>("cmdWrite"));
    // The last frame is still the one for 0x0200, so nothing addressed to 0x0801 has reached the
    // line.
    EXPECT_EQ(sim.frames().back().data(), (Bytes{0x02, 0x00, 0x00, 0x01, 0x5A}));
    type(*address, "0x0800");
    click(*window.findChild<QPushButton*>("cmdWrite"));
    EXPECT_EQ(sim.frames().back().data(), (Bytes{0x08, 0x00, 0x00, 0x01, 0x5A}));
}

TEST_F(StatusWindows, StatusWindowOfflineShowsNamesOnlyAndWritesNothingWhenLeftOffline) {
    frmFBStatus window(*link);
    const Options options;
    window.Fill(options.root());
    const QTableWidget& grid = window.grid();
    // Offline the names are filled in but the value cells stay blank, which keeps "not read" apart
    // from a read zero, shown as "0x00".
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(cellText(grid, row, 1), "") << row;
    }
    EXPECT_EQ(cellText(grid, 4, 0), "Other Error");
    EXPECT_EQ(window.addressEditor().Value(), "0");
    EXPECT_EQ(window.valueEditor().Value(), "0");

    // The question comes up inside the click, so its answer has to be scripted before it. After a
    // No the window must give up the write; that nothing is pending shows that the question was
    // really asked.
    qel::ScriptedAnswerer answers;
    answers.expectMessage("Do you want to connect", qel::mb::No);
    click(*window.findChild<QPushButton*>("cmdWrite"));
    EXPECT_TRUE(answers.failures().empty());
    EXPECT_EQ(answers.pending(), 0u);
    EXPECT_EQ(sim.frames().size(), 0u);
}

TEST_F(StatusWindows, ReadThatEndsAfterTheCloseIsDropped) {
    goOnline();
    setStatus(countingBlock(16));
    // The window is held by pointer so that the test decides when it is destroyed: after the late
    // read has ended and its grid has been looked at.
    auto window = std::make_unique<frmFBStatus>(*link);
    const Options options;
    window->Fill(options.root());
    // The next answer comes late; the window is closed while the read waits for it.
    setStatus(countingBlock(16, 0x80));
    // The times make the case: the click comes at once, the close after 200 ms and the answer
    // after 600 ms, so the close falls inside the wait. A delay below 200 ms would end the read
    // before the close and test nothing.
    sim.addFault({.command = 0x30, .remaining = 1, .delay = std::chrono::milliseconds(600)});
    frmFBStatus* shown = window.get();
    qel::test::driveModal(
        "frmFBStatus",
        [shown](QWidget*) {
            // The click blocks until the read ends, so it runs from a timer; done directly, it
            // would keep the close timer below from being started in time. The window is the
            // timers' context object, so they are dropped if it is destroyed first.
            QTimer::singleShot(0, shown,
                               [shown] { click(*shown->findChild<QPushButton*>("cmdUpdate")); });
            QTimer::singleShot(200, shown, [shown] { shown->close(); });
        },
        [&] { window->exec(); });
    // The late request was sent, as the second after the opening's, yet the grid keeps 0x10 from
    // the opening and shows nothing of the 0x80 block.
    EXPECT_EQ(sim.frameCount(0x30), 2u);
    EXPECT_EQ(cellText(window->grid(), 0, 1), "0x10");
    window.reset();
}

// The information and sub-network windows drop a read that ends after they were closed, as the
// status window does: the window closes while the late answer is awaited and shows nothing of it.
TEST_F(StatusWindows, OtherWindowsDropAReadThatEndsAfterTheClose) {
    goOnline();
    const Options options;
    // The two windows share no interface for their values, so each case brings its own way to open
    // the window and to read its first value. The command tells which request is delayed and
    // counted.
    struct Case {
        const char* name;
        uint8_t command;
        std::function<std::unique_ptr<QDialog>()> open;
        std::function<QString(QDialog&)> firstValue;
    };
    const Case cases[] = {
        {"frmKIVStatus", 0x36,
         [&]() -> std::unique_ptr<QDialog> {
             auto w = std::make_unique<frmKIVStatus>(*link);
             w->Fill();
             return w;
         },
         [](QDialog& w) { return cellText(static_cast<frmKIVStatus&>(w).grid(), 0, 1); }},
        {"frmAboutSubNet", 0x30,
         [&]() -> std::unique_ptr<QDialog> {
             auto w = std::make_unique<frmAboutSubNet>(*link);
             w->Fill(options.root());
             return w;
         },
         [](QDialog& w) { return static_cast<frmAboutSubNet&>(w).valueLabel(0).text(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setStatus(countingBlock(16));
        setInformation(countingBlock(32));
        std::unique_ptr<QDialog> window = c.open();
        // Without a good first value the last check of this loop would prove nothing, so the test
        // stops here if the opening read failed.
        ASSERT_EQ(c.firstValue(*window), "0x10");
        setStatus(countingBlock(16, 0x80));
        setInformation(countingBlock(32, 0x80));
        // The opening's request is dropped from the record, so the count of 1 below is the
        // Update's alone.
        sim.clearFrames();
        // Only the command this window reads is delayed. As in the test above, 600 ms outlasts the
        // close at 200 ms.
        sim.addFault(
            {.command = c.command, .remaining = 1, .delay = std::chrono::milliseconds(600)});
        QDialog* shown = window.get();
        qel::test::driveModal(
            c.name,
            [shown](QWidget*) {
                QTimer::singleShot(
                    0, shown, [shown] { click(*shown->findChild<QPushButton*>("cmdUpdate")); });
                QTimer::singleShot(200, shown, [shown] { shown->close(); });
            },
            [&] { window->exec(); });
        EXPECT_EQ(sim.frameCount(c.command), 1u);
        EXPECT_EQ(c.firstValue(*window), "0x10");
        window.reset();
        // Nothing of this case's fault may be left for the next window's opening read.
        sim.clearFaults();
    }
}

// The wait box comes up only while a window asks the gateway (the information window shows
// none); offline nothing reaches the line.
TEST_F(StatusWindows, WaitBoxOnlyWhileTheGatewayIsAsked) {
    const Options options;
    struct Case {
        const char* name;
        // Tells whether filling the window online brings up the box. Offline none of them does,
        // whatever this says.
        bool waitsOnline;
        std::function<void()> fill;
    };
    const Case cases[] = {
        {"frmAboutSubNet", true,
         [&] {
             frmAboutSubNet w(*link);
             w.Fill(options.root());
         }},
        {"frmKIVModule", true,
         [&] {
             frmKIVModule w(*link);
             w.Fill(nullptr, options.root());
         }},
        {"frmAbout", true,
         [&] {
             frmAbout w;
             w.Fill(*link, "", "", options.root());
         }},
        {"frmKIVStatus", false,
         [&] {
             frmKIVStatus w(*link);
             w.Fill();
         }},
    };
    // Offline has to come first: the link starts that way, and nothing in the loop takes it
    // offline again.
    for (const bool online : {false, true}) {
        if (online) {
            goOnline();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (online ? " online" : " offline"));
            sim.clearFrames();
            // The counter has to exist before the window is filled, because the box is shown
            // during Fill(). A new one for each case starts at zero.
            WaitBoxCount boxes;
            c.fill();
            // The box is expected exactly once when online and the window is one that waits,
            // otherwise not at all.
            EXPECT_EQ(boxes.shown, online && c.waitsOnline ? 1 : 0);
            // Online, each of the four windows must have asked something, the one without a box
            // included; offline the record must be empty.
            EXPECT_EQ(sim.frames().empty(), !online);
        }
    }
}

// --- the sub-network status window

TEST_F(StatusWindows, SubNetworkStatusOnlineOfflineAndAGatewayThatVanishes) {
    Options options;
    // Giving item 6 a name brings its line to life: label 5 then shows a value, while label 6, for
    // the nameless item 7, stays blank online and offline.
    options.list("[FBStatusItems]", {{6, "Sixth"}});
    {
        SCOPED_TRACE("offline");
        frmAboutSubNet window(*link);
        window.Fill(options.root());
        EXPECT_EQ(window.windowTitle(), "Sub-network Status");
        EXPECT_EQ(window.nameLabel(5).text(), "Sixth");
        for (int i : {0, 4, 5}) {
            EXPECT_EQ(window.valueLabel(i).text(), kUnknown) << i;
        }
        EXPECT_EQ(window.valueLabel(6).text(), "");
        EXPECT_FALSE(window.updateButton().isEnabled());
        EXPECT_EQ(sim.frames().size(), 0u);
    }
    goOnline();
    setStatus(countingBlock(16));
    frmAboutSubNet window(*link);
    window.Fill(options.root());
    EXPECT_TRUE(window.updateButton().isEnabled());
    EXPECT_EQ(window.valueLabel(0).text(), "0x10");
    // Label 5 shows byte 5 of the block, 0x10 + 5, so values are matched by item number and not by
    // the count of named items.
    EXPECT_EQ(window.valueLabel(5).text(), "0x15");
    EXPECT_EQ(window.valueLabel(6).text(), "");
    screenshot(window, "frmAboutSubNet.png");

    // The line goes away: "unknown" everywhere, the loss told once, the link offline.
    qel::ScriptedAnswerer answers;
    // The loss is reported during the click below, so the answer must be waiting already.
    answers.expectMessage("connection to the gateway was lost");
    sim.addFault({.command = 0x30, .closeLine = true});
    window.show();
    click(window.updateButton());
    EXPECT_TRUE(link->IsOffline());
    EXPECT_EQ(window.valueLabel(0).text(), kUnknown);
    EXPECT_EQ(window.valueLabel(5).text(), kUnknown);
    // The next Update finds the link offline: disabled, still "unknown", nothing asked.
    window.ReadSubNetStatus();
    // The read was called directly, as the button's handler would, to see what the window does
    // once the link is offline.
    EXPECT_FALSE(window.updateButton().isEnabled());
    EXPECT_EQ(window.valueLabel(0).text(), kUnknown);
    // GoogleTest evaluates the streamed text only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.pending(), 0u);
}

TEST_F(StatusWindows, NamesWithMarkupShowAsPlainText) {
    Options options;
    options.list("[FBStatusItems]", {{1, "<b>bold</b>"}});
    frmAboutSubNet window(*link);
    window.Fill(options.root());
    // A QLabel left to detect the format itself would take this name for rich text and show a bold
    // word without its tags. text() returns the string as set in either case, so the format has to
    // be checked too.
    EXPECT_EQ(window.nameLabel(0).textFormat(), Qt::PlainText);
    EXPECT_EQ(window.nameLabel(0).text(), "<b>bold</b>");
}

// Names from the options' lists, with markup, entities or control characters, are shown as they
// are in every window that looks codes up.
TEST_F(StatusWindows, ListTextsShowAsPlainText) {
    for (const char* text : {"<b>bold</b>", "<img src=\"x\">", "A&amp;B", "tab\there"}) {
        SCOPED_TRACE(text);
        Options options;
        // The texts are listed under code 0 because that is the code the windows look up while the
        // link is offline, as it is here.
        options.list("[FieldbusType]", {{0, text}})
            .list("[PhysicalInterface]", {{0, text}})
            .list("[Protocol]", {{0, text}});
        // The pointers lead into the box and the module window, which live to the end of this
        // pass, so the labels are checked before either is destroyed.
        std::vector<const QLabel*> labels;
        frmAbout box;
        box.Fill(*link, "", "", options.root());
        for (const char* name : {"lblFieldbusType", "lblInterface", "lblProtocol"}) {
            labels.push_back(&box.label(name));
        }
        frmKIVModule module(*link);
        module.Fill(nullptr, options.root());
        labels.push_back(&module.valueLabel(frmKIVModule::FieldbusType));
        for (const QLabel* label : labels) {
            EXPECT_EQ(label->text(), text) << label->objectName().toStdString();
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
}

// --- the module windows

TEST_F(StatusWindows, InformationWindowShowsAllBytesAndPadsAShortAnswer) {
    frmKIVStatus offline(*link);
    offline.Fill();
    EXPECT_EQ(cellText(offline.grid(), 9, 0), "Serial Number");
    EXPECT_EQ(cellText(offline.grid(), 31, 0), "Reserved");
    EXPECT_EQ(cellText(offline.grid(), 0, 1), "");
    // This window leaves Update enabled while offline, unlike the sub-network window, which
    // disables it.
    EXPECT_TRUE(offline.updateButton().isEnabled());
    EXPECT_EQ(sim.frames().size(), 0u);

    goOnline();
    setInformation(countingBlock(20, 1));
    frmKIVStatus window(*link);
    window.Fill();
    EXPECT_EQ(cellText(window.grid(), 0, 1), "0x01");
    // The block counts from 1, so row 17 holds 18, shown as hexadecimal 0x12. Twenty bytes fill
    // rows 0 to 19.
    EXPECT_EQ(cellText(window.grid(), 17, 1), "0x12");
    for (int row = 20; row < 32; ++row) {
        EXPECT_EQ(cellText(window.grid(), row, 1), "0x00") << row;
    }
    // Every row lies inside the window, above the button, and a name cut short has its tip.
    window.show();
    QApplication::processEvents();
    const QTableWidget& grid = window.grid();
    // The item's rectangle is in the viewport's coordinates and the button's in the window's, so
    // the last row's lower edge is mapped before the two are compared.
    const QRect last = grid.visualItemRect(grid.item(31, 0));
    EXPECT_LE(grid.viewport()->mapTo(&window, last.bottomLeft()).y(),
              window.updateButton().geometry().top());
    EXPECT_EQ(grid.item(6, 0)->toolTip(), "GWY Module sw version High");
    expectNamesWhole(grid);
    screenshot(window, "frmKIVStatus.png");
}

// Error, one-byte and garbled answers leave the values shown before; the garbled one is the lost
// link, told once, and the next Update sends nothing.
TEST_F(StatusWindows, InformationWindowKeepsItsValuesOnBadAnswers) {
    goOnline();
    setInformation(countingBlock(32, 0x20));
    frmKIVStatus window(*link);
    window.Fill();
    ASSERT_EQ(cellText(window.grid(), 0, 1), "0x20");
    qel::ScriptedAnswerer answers;
    answers.expectMessage("connection to the gateway was lost");
    // What a good answer would show now.
    const Bytes good = countingBlock(32, 0x60);
    // The order matters: the damaged checksum takes the link offline, so it has to be last, or the
    // answers after it would not be asked for.
    const std::function<void()> badAnswers[] = {
        [&] { sim.addFault({.command = 0x36, .remaining = 1, .errorCode = 2}); },
        [&] { setInformation({0x77}); },
        [&] { sim.addFault({.command = 0x36, .corruptCrc = true}); },
    };
    for (const auto& badAnswer : badAnswers) {
        // The good record goes in first in each pass and also undoes the one-byte record of the
        // pass before. A window that took the answer would then show 0x60 in row 0 and 0x7F in row
        // 31.
        setInformation(good);
        badAnswer();
        click(window.updateButton());
        EXPECT_EQ(cellText(window.grid(), 0, 1), "0x20");
        EXPECT_EQ(cellText(window.grid(), 31, 1), "0x3F");
    }
    EXPECT_TRUE(link->IsOffline());
    // With the link offline a click must leave this count as it is.
    const size_t frames = sim.frames().size();
    click(window.updateButton());
    EXPECT_EQ(sim.frames().size(), frames);
    EXPECT_EQ(cellText(window.grid(), 0, 1), "0x20");
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.pending(), 0u);
}

TEST_F(StatusWindows, ModuleWindowShowsTheIdentityOnlyForASerialNumber) {
    Options options;
    options.list("[FieldbusType]", {{0, "None"}, {5, "Fieldbus five"}});
    {
        SCOPED_TRACE("offline");
        frmKIVModule window(*link);
        window.Fill(nullptr, options.root());
        // Offline the type is looked up as code 0, so the list's own text for 0 is shown, while
        // the serial number has no such fallback and reads "unknown".
        EXPECT_EQ(window.valueLabel(frmKIVModule::FieldbusType).text(), "None");
        EXPECT_EQ(window.valueLabel(frmKIVModule::SerialNumber).text(), kUnknown);
        EXPECT_EQ(sim.frames().size(), 0u);
    }
    goOnline();
    Bytes info(32, 0);
    const Bytes serial = {0x00, 0x00, 0x01, 0x02, 0x0A, 0x0B};
    // The serial number takes bytes 8 to 13 of the record. Bytes 18 and 19 are the software
    // version and 20 and 21 the boot loader's, each number in BCD.
    std::copy(serial.begin(), serial.end(), info.begin() + 8);
    info[18] = qel::sim::toBcd(2);
    info[19] = qel::sim::toBcd(5);
    info[20] = qel::sim::toBcd(1);
    info[21] = qel::sim::toBcd(12);
    setInformation(info);
    {
        frmKIVModule window(*link);
        window.Fill(nullptr, options.root());
        // The type is not part of the information record: it comes from bytes 8 and 9 of the
        // status record, here as the simulator starts with it.
        EXPECT_EQ(window.valueLabel(frmKIVModule::FieldbusType).text(), "Fieldbus five");
        // The six bytes read as one hexadecimal number, 00 00 01 02 0A 0B, and lose their leading
        // zeros: 1020A0B.
        EXPECT_EQ(window.valueLabel(frmKIVModule::SerialNumber).text(), "1020A0B");
        EXPECT_EQ(window.valueLabel(frmKIVModule::SoftwareVersion).text(), "2.5");
        EXPECT_EQ(window.valueLabel(frmKIVModule::BootLoaderVersion).text(), "1.12");
        screenshot(window, "frmKIVModule.png");
    }
    // Serial number 0: nothing of the record is shown, versions or not; an unknown type code
    // shows "unknown".
    std::fill(info.begin() + 8, info.begin() + 14, 0);
    setInformation(info);
    // Bytes 8 and 9 give type code 9, which the list does not hold. The status read itself
    // succeeds, so "unknown" comes from the failed lookup.
    setStatus({0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x09});
    frmKIVModule window(*link);
    window.Fill(nullptr, options.root());
    EXPECT_EQ(window.valueLabel(frmKIVModule::FieldbusType).text(), kUnknown);
    EXPECT_EQ(window.valueLabel(frmKIVModule::SerialNumber).text(), kUnknown);
    EXPECT_EQ(window.valueLabel(frmKIVModule::SoftwareVersion).text(), kUnknown);
}

// --- the about box

TEST_F(StatusWindows, AboutBoxOnlineShowsGatewayAndModuleValues) {
    goOnline();
    Options options;
    // Codes are two bytes, high byte first: bytes 10 and 11 of the status record, 0x01 and 0x02,
    // give interface 0x0102, and bytes 12 and 13 give protocol 3. Bytes 14 and 15 are the firmware
    // version, 1.7.
    options.list("[FieldbusType]", {{5, "Fieldbus five"}})
        .list("[PhysicalInterface]", {{0x0102, "RS-485"}, {40000, "Wide code"}})
        .list("[Protocol]", {{3, "Modbus"}});
    setStatus({0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x05, 0x01, 0x02, 0x00, 0x03, 1, 7});
    Bytes info(32, 0);
    info[13] = 0x2A;
    info[18] = qel::sim::toBcd(2);
    info[19] = qel::sim::toBcd(5);
    info[20] = qel::sim::toBcd(3);
    info[21] = qel::sim::toBcd(0);
    setInformation(info);

    // The three numbers are major, minor and revision. The minor one is padded to two digits, so 3
    // and 1 show as "3.01", and the revision goes to a label of its own.
    frmAbout box(nullptr, {3, 1, 12});
    box.setVendorURL("https://vendor.example/");
    box.Fill(*link, "1.0 (3)", "GWY Gateway", options.root());
    EXPECT_EQ(box.label("lblProductName").text(), "GWY Gateway");
    EXPECT_EQ(box.label("lblTotalVersion").text(), "1.0 (3)");
    EXPECT_EQ(box.label("lblPluginVersion").text(), "3.01");
    EXPECT_EQ(box.label("lblRevision").text(), "(Revision 12)");
    EXPECT_EQ(box.label("lblFirmware").text(), "1.7");
    EXPECT_EQ(box.label("lblInterface").text(), "RS-485");
    EXPECT_EQ(box.label("lblProtocol").text(), "Modbus");
    EXPECT_EQ(box.label("lblFieldbusType").text(), "Fieldbus five");
    EXPECT_EQ(box.label("lblSerial").text(), "2A");
    // The module's versions are padded here too: 2 and 5 give "2.05", where the module window
    // shows the same bytes as "2.5".
    EXPECT_EQ(box.label("lblModule").text(), "2.05");
    EXPECT_EQ(box.label("lblBoot").text(), "3.00");
    EXPECT_EQ(box.link().Caption(), "https://vendor.example/");
    // The box has not been shown yet, so isVisible() would be false for its children;
    // isVisibleTo() tells whether they would show together with the box.
    EXPECT_TRUE(box.link().isVisibleTo(&box));
    EXPECT_TRUE(box.label("lblVisit").isVisibleTo(&box));
    // Two status requests (fieldbus type, status block) and one information request.
    EXPECT_EQ(sim.frameCount(0x30), 2u);
    EXPECT_EQ(sim.frameCount(0x36), 1u);
    screenshot(box, "frmAbout.png");

    // Interface codes are unsigned: 0x9C40 is 40000, not a negative number.
    setStatus({0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x05, 0x9C, 0x40, 0x00, 0x03, 1, 7});
    frmAbout wide;
    wide.Fill(*link, "", "", options.root());
    EXPECT_EQ(wide.label("lblInterface").text(), "Wide code");
}

TEST_F(StatusWindows, AboutBoxOfflineFailedAndBare) {
    Options options;
    options.list("[FieldbusType]", {{0, "No fieldbus"}})
        .list("[PhysicalInterface]", {{0, "No interface"}})
        .list("[Protocol]", {{0, "No protocol"}});
    {
        SCOPED_TRACE("offline");
        frmAbout box;
        box.Fill(*link, "1.0", "GWY", options.root());
        EXPECT_EQ(box.label("lblFieldbusType").text(), "No fieldbus");
        EXPECT_EQ(box.label("lblInterface").text(), "No interface");
        EXPECT_EQ(box.label("lblProtocol").text(), "No protocol");
        for (const char* name : {"lblFirmware", "lblSerial", "lblModule", "lblBoot"}) {
            EXPECT_EQ(box.label(name).text(), kUnknown) << name;
        }
        EXPECT_EQ(sim.frames().size(), 0u);
    }
    {
        SCOPED_TRACE("error and garbage answers");
        goOnline();
        // The two requests fail in different ways: the status read gets an error answer, which
        // leaves the link up for the information read, and that one's bad checksum then loses the
        // link.
        sim.addFault({.command = 0x30, .errorCode = 1});
        sim.addFault({.command = 0x36, .corruptCrc = true});
        qel::ScriptedAnswerer answers;
        answers.expectMessage("connection to the gateway was lost");
        frmAbout box;
        box.Fill(*link, "1.0", "GWY", options.root());
        for (const char* name : {"lblFirmware", "lblSerial", "lblModule", "lblBoot"}) {
            EXPECT_EQ(box.label(name).text(), kUnknown) << name;
        }
        // Without a status answer the type falls back to code 0, as in the offline case, rather
        // than to "unknown".
        EXPECT_EQ(box.label("lblFieldbusType").text(), "No fieldbus");
        sim.clearFaults();
    }
    {
        SCOPED_TRACE("a gateway gone under the please-wait box");
        goOnline();
        // The loss in the block above has been told already. The mark is put back so that this new
        // loss is told again; otherwise the scripted message would stay pending.
        link->setLinkLossReported(false);
        sim.addFault({.command = 0x30, .remaining = 1, .closeLine = true});
        qel::ScriptedAnswerer answers;
        answers.expectMessage("connection to the gateway was lost");
        // The message comes up without the wait box over it.
        const qel::PromptHandler scripted = qel::promptHandler();
        bool underWaitBox = false;
        // The handler is wrapped so that the visible windows are looked at in the very moment the
        // message comes up; the scripted answerer then answers it as usual. The answerer has to be
        // set up first, so that its handler is the one passed on to.
        qel::setPromptHandler([&](const qel::Prompt& prompt) {
            for (const QWidget* w : QApplication::topLevelWidgets()) {
                underWaitBox |= w->objectName() == "frmMessage" && w->isVisible();
            }
            return scripted(prompt);
        });
        frmAbout box;
        box.Fill(*link, "1.0", "GWY", options.root());
        EXPECT_EQ(answers.pending(), 0u);
        EXPECT_FALSE(underWaitBox);
        sim.clearFaults();
    }
    {
        SCOPED_TRACE("bare, as the controls' About shows it");
        // The box is not filled here, so the labels keep their built-in texts and only the version
        // given to the constructor is put in.
        frmAbout box(nullptr, {3, 1, 12});
        EXPECT_EQ(box.label("lblProductName").text(), "Product Name");
        EXPECT_EQ(box.label("lblTotalVersion").text(), "Complete version");
        EXPECT_EQ(box.label("lblPluginVersion").text(), "3.01");
        EXPECT_EQ(box.label("lblFirmware").text(), kUnknown);
        EXPECT_EQ(box.label("lblPluginVersionName").text(), "Plug-in version");
        EXPECT_EQ(box.link().Caption(), "");
        EXPECT_FALSE(box.link().isVisibleTo(&box)) << "no address: no link line";
        EXPECT_FALSE(box.label("lblVisit").isVisibleTo(&box));
    }
}

TEST_F(StatusWindows, AVendorAddressThatIsNoWebAddressIsShownNeverOpened) {
    frmAbout box;
    // Setting the address alone fills the caption; no Fill() is needed. The address is still shown
    // to the user, but a jump to a file address must be refused.
    box.setVendorURL("file:///etc/passwd");
    EXPECT_EQ(box.link().Caption(), "file:///etc/passwd");
    EXPECT_EQ(box.link().HyperJump(box.link().URL()), HyperLabel::kJumpRefused);
}
