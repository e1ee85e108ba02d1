/*
 * Tests the small "please wait" box: its texts, its animation and its lifetime. The box is one
 * shared object reached through get(), so the fixture unloads it after each test and gives every
 * test an empty plug-in folder of its own. A GIF written to that folder before ShowMe replaces the
 * built-in animation. Two helpers read the label as a user would, since device paths carry
 * invisible characters that prevent line breaks.
 */
#include "testing/TestFolders.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTextLayout>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GifBuilder.h"
#include "platform/Prompts.h"
#include "plugin/controls/AnimatedGifCtl.h"
#include "plugin/controls/PluginFolder.h"
#include "plugin/controls/frmMessage.h"

using namespace kiv;

namespace {

class FrmMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setPluginFolder(dir.path().toStdString());
    }
    void TearDown() override {
        // The box goes first, while the plug-in folder is still set. Left loaded, it would carry
        // its texts and animation into the next test.
        frmMessage::unload();
        setPluginFolder({});
    }
    void writeOverride(const std::vector<uint8_t>& bytes) {
        const auto icons = std::filesystem::path(dir.path().toStdString()) / "Icons";
        std::filesystem::create_directories(icons);
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the box looks for the file.
        std::ofstream(icons / "Search.gif", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    QTemporaryDir dir;
};

// The label's text as the user reads it: without the invisible word joiners.
QString readable(const QLabel& label) {
    return label.text().remove(QChar(0x2060));
}

// The lines the word-wrapping label shows, laid out at its width and font as the label does.
std::vector<std::string> shownLines(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<std::string> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's length is read, because it decides how much
        // text the line takes.
        line.setLineWidth(label.contentsRect().width());
        // Positions count the joiners too, so the line is cut from the raw text and the joiners
        // are removed afterwards. Trimming drops the space left at a break.
        const QString shown = label.text().mid(line.textStart(), line.textLength());
        lines.push_back(QString(shown).remove(QChar(0x2060)).trimmed().toStdString());
    }
    layout.endLayout();
    return lines;
}

} // namespace

TEST_F(FrmMessageTest, ShowsCaptionMessageAndAnimation) {
    frmMessage& box = frmMessage::get();
    box.ShowMe("Please wait", "Searching for serial ports", "FindFieldbus");
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.windowTitle(), "Please wait");
    // No path in this message, so the raw text is compared. After the update below, the joiners
    // have to be removed first.
    EXPECT_EQ(box.label().text(), "Searching for serial ports");
    EXPECT_EQ(box.size(), QSize(215, 46));
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(box.animation().geometry(), QRect(0, 0, 49, 49));
    // The frames come from the built-in resource: the test's folder holds no Icons/Search.gif, so
    // bIsFile stays false.
    EXPECT_EQ(box.animation().NumberofFrames(), 7);
    EXPECT_TRUE(box.animation().timerActive());
    EXPECT_FALSE(box.animation().bIsFile);

    box.Update("Searching for serial ports /dev/ttyS0");
    EXPECT_EQ(readable(box.label()), "Searching for serial ports /dev/ttyS0");

    const std::string artifacts = qel::test::artifactDir().string();
    EXPECT_TRUE(box.grab().save(QString::fromStdString(artifacts + "/please-wait-box.png")));

    frmMessage::unload();
    EXPECT_FALSE(frmMessage::loaded());
}

TEST_F(FrmMessageTest, DevicePathStaysOnOneLine) {
    frmMessage& box = frmMessage::get();
    box.ShowMe("Please wait", "Checking Fieldbus type", "FindFieldbus");
    // Slashes and the hyphen in the last name are places where a line could otherwise break.
    for (const char* port : {"/dev/ttyS0", "/dev/ttyUSB10", "/dev/pts/7", "/dev/rfcomm-0"}) {
        const std::string message = std::string("Searching for serial ports ") + port;
        box.Update(message);
        EXPECT_EQ(readable(box.label()).toStdString(), message);
        // Compares whole lines, so the path must be unbroken and also stand on a line by itself.
        EXPECT_THAT(shownLines(box.label()), ::testing::Contains(std::string(port)));
    }
    // Words without a path keep their usual breaks and their text as given.
    box.Update("Waiting for the gateway - answer 3 of 5");
    // The raw text is compared here: the spaced hyphen is no path and must not bring in joiners.
    EXPECT_EQ(box.label().text(), "Waiting for the gateway - answer 3 of 5");
}

TEST_F(FrmMessageTest, IconsSearchGifOverridesTheResource) {
    kivtest::GifFrameSpec f;
    // One pixel using the second of two colours, the smallest picture that still loads.
    f.pixels = {1};
    writeOverride(
        kivtest::GifBuilder(1, 1, {kivtest::Rgb{1, 2, 3}, kivtest::Rgb{4, 5, 6}}).frame(f).bytes());
    frmMessage& box = frmMessage::get();
    box.ShowMe("c", "m", "FindFieldbus");
    EXPECT_TRUE(box.animation().bIsFile);
    // The one-frame file reports 0 here, against 7 for the resource, which also shows that the
    // file was taken. Its back buffer is 32 wide although the picture is 1 wide.
    EXPECT_EQ(box.animation().NumberofFrames(), 0);
    EXPECT_EQ(box.animation().backBuffer().size(), QSize(32, 1));
}

TEST_F(FrmMessageTest, MissingAnimationStillShowsTheTexts) {
    frmMessage& box = frmMessage::get();
    box.ShowMe("Caption", "Message", "NoSuchAnimation");
    EXPECT_EQ(box.windowTitle(), "Caption");
    EXPECT_EQ(box.label().text(), "Message");
    EXPECT_TRUE(box.animation().frameTable().frames.empty());
}

TEST_F(FrmMessageTest, BadOverrideFileBringsBothMessagesAndNoAnimation) {
    writeOverride({'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'});
    // Has to exist before ShowMe, which brings up both messages while loading. Nothing pending and
    // no failures together mean that exactly these two came.
    qel::ScriptedAnswerer answers;
    answers.expectMessage("Sorry, not an Animated Gif file")
        .expectMessage("Sorry, you must first select an Animated Gif file to Load");
    frmMessage& box = frmMessage::get();
    box.ShowMe("Caption", "Message", "FindFieldbus");
    EXPECT_TRUE(answers.failures().empty());
    EXPECT_EQ(answers.pending(), 0u);
    EXPECT_FALSE(box.animation().timerActive());
    EXPECT_EQ(box.label().text(), "Message");
}

TEST_F(FrmMessageTest, PleaseWaitUnloadsTheBox) {
    {
        PleaseWait wait("c", "m");
        EXPECT_TRUE(frmMessage::loaded());
        wait.Update("m2");
        EXPECT_EQ(frmMessage::get().label().text(), "m2");
    }
    EXPECT_FALSE(frmMessage::loaded());
}
