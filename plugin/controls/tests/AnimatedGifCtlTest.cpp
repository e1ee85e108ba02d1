#include "testing/TestFolders.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "GifBuilder.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/controls/AnimatedGifCtl.h"

using namespace kiv;
using namespace kivtest;

namespace {

// Colours of the fixture table: 0 red, 1 green, 2 blue, 3 white.
constexpr uint32_t kCyan = 0x00FFFF00u; // OLE colour 0x00BBGGRR

class AnimatedGifCtlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    void load(AnimatedGifCtl& ctl, const std::vector<uint8_t>& bytes) {
        ctl.bIsFile = true;
        ctl.setStrGifFileName(write("anim.gif", bytes));
        ctl.LoadGif(false);
    }

    QTemporaryDir dir;
};

QRgb pixel(const AnimatedGifCtl& ctl, int x, int y) {
    return ctl.backBuffer().pixel(x, y) & 0xFFFFFF;
}
constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kCyanRgb = 0x00FFFF;

} // namespace

TEST_F(AnimatedGifCtlTest, SearchAnimationHasTheBoxsForm) {
    AnimatedGifCtl ctl;
    ctl.bIsFile = false;
    ctl.setStrGifFileName("FindFieldbus"); // resource names match without regard to case
    ctl.LoadGif(false);
    EXPECT_EQ(ctl.NumberofFrames(), 7);
    EXPECT_EQ(ctl.backBuffer().size(), QSize(64, 48));
    const GifParse& g = ctl.frameTable();
    EXPECT_EQ(g.globalTableSize, 3);
    EXPECT_EQ(ctl.fileBytes()[10], 0xC3);
    EXPECT_EQ(g.backgroundIndex, 14);
    ASSERT_EQ(g.frames.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
        const GifFrameInfo& f = g.frames[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(f.delay, 18);
        EXPECT_TRUE(f.transparentFlag);
        EXPECT_EQ(f.transparentIndex, 15);
        EXPECT_FALSE(f.localTableFlag);
        EXPECT_FALSE(f.interlaceFlag);
        EXPECT_EQ(f.disposal, k < 7 ? 2 : 1);
        EXPECT_FALSE(ctl.framePicture(k).isNull());
        if (k == 0) {
            EXPECT_EQ(QRect(f.left, f.top, f.width, f.height), QRect(0, 0, 48, 48));
        } else {
            EXPECT_EQ(f.left, 6);
            EXPECT_EQ(f.top, 4);
            EXPECT_GE(f.width, 26);
            EXPECT_LE(f.width, 35);
            EXPECT_GE(f.height, 32);
            EXPECT_LE(f.height, 35);
        }
    }
    ctl.StartTimer();
    ctl.timerTick();
    EXPECT_EQ(ctl.timerInterval(), 181);

    // The eight pictures side by side, for a person to look at.
    QImage strip(64 * 8, 48, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int32_t k = 0; k < 8; ++k) {
        int32_t frame = k;
        ctl.PaintGif(frame);
        painter.drawImage(64 * k, 0, ctl.backBuffer());
    }
    painter.end();
    const std::string artifacts = qel::test::artifactDir().string();
    EXPECT_TRUE(strip.save(QString::fromStdString(artifacts + "/search-animation-frames.png")));
}

TEST_F(AnimatedGifCtlTest, TimerRuleUsesTheDelayOfTheNextFrame) {
    const std::vector<uint16_t> delays = {0, 600, 18, 499, 500};
    GifBuilder b(2, 2, kFour);
    for (uint16_t d : delays) {
        GifFrameSpec f;
        f.width = 2;
        f.height = 2;
        f.pixels = solid(2, 2, 1);
        f.delay = d;
        b.frame(f);
    }
    AnimatedGifCtl ctl;
    load(ctl, b.bytes());
    EXPECT_EQ(ctl.UserDelay(), 1);
    EXPECT_EQ(ctl.NumberofFrames(), 4);
    ctl.StartTimer();
    EXPECT_EQ(ctl.timerInterval(), 250);
    // (frame shown next, interval until the tick after it)
    const std::vector<std::pair<int, int>> steps = {
        {1, 101}, {2, 181}, {3, 4991}, {4, 101}, {0, 1}};
    for (const auto& [frame, interval] : steps) {
        ctl.timerTick();
        EXPECT_EQ(ctl.CurrentFrame(), frame);
        EXPECT_EQ(ctl.timerInterval(), interval) << "before frame " << frame;
    }
    ctl.setUserDelay(40);
    ctl.timerTick();
    EXPECT_EQ(ctl.timerInterval(), 140); // delay 600 of frame 1: UserDelay + 100
    ctl.StopTimer();
    EXPECT_FALSE(ctl.timerActive());
    EXPECT_TRUE(ctl.StopRender());
    ctl.timerTick();
    EXPECT_EQ(ctl.CurrentFrame(), 1); // a stopped control does not advance
}

TEST_F(AnimatedGifCtlTest, UserDelayIsClamped) {
    AnimatedGifCtl ctl;
    const std::vector<std::pair<int32_t, int32_t>> cases = {{0, 1},     {-7, 1},      {1, 1},
                                                            {500, 500}, {1000, 1000}, {5000, 1000}};
    for (const auto& [in, out] : cases) {
        ctl.setUserDelay(in);
        EXPECT_EQ(ctl.UserDelay(), out) << in;
    }
}

TEST_F(AnimatedGifCtlTest, OneFrameRepeatsFrameZero) {
    GifFrameSpec f;
    f.pixels = {2};
    AnimatedGifCtl ctl;
    load(ctl, GifBuilder(1, 1, kFour).frame(f).bytes());
    EXPECT_EQ(ctl.NumberofFrames(), 0);
    ctl.StartTimer();
    ctl.timerTick();
    ctl.timerTick();
    EXPECT_EQ(ctl.CurrentFrame(), 0);
    EXPECT_EQ(pixel(ctl, 0, 0), kBlue);
    // The default BackColor is the system's button face.
    EXPECT_EQ(ctl.BackColor(), AnimatedGifCtl::kButtonFace);
    EXPECT_EQ(pixel(ctl, 31, 0), QPalette().color(QPalette::Button).rgb() & 0xFFFFFF);
}

// Frame 0 fills the screen red; frame 1 draws green with transparent holes; frame 2 (disposal 2)
// clears the whole back buffer to BackColor before it is drawn.
TEST_F(AnimatedGifCtlTest, DisposalAndTransparencyOnPixels) {
    GifFrameSpec a;
    a.width = 8;
    a.height = 4;
    a.pixels = solid(8, 4, 0);
    GifFrameSpec b;
    b.left = 2;
    b.top = 1;
    b.width = 4;
    b.height = 2;
    b.pixels = {1, 3, 1, 3, 3, 1, 3, 1};
    b.transparent = 3;
    b.disposal = 1;
    GifFrameSpec c;
    c.width = 2;
    c.height = 2;
    c.pixels = solid(2, 2, 2);
    c.disposal = 2;
    AnimatedGifCtl ctl;
    ctl.setBackColor(kCyan);
    ctl.resize(40, 8);
    ctl.show();
    load(ctl, GifBuilder(9, 4, kFour).frame(a).frame(b).frame(c).bytes());

    // 9 pixels wide: the back buffer is 32 wide and its extra columns show BackColor.
    ASSERT_EQ(ctl.backBuffer().size(), QSize(32, 4));
    EXPECT_EQ(pixel(ctl, 0, 0), kRed);
    EXPECT_EQ(pixel(ctl, 8, 0), kCyanRgb); // not covered by frame 0
    EXPECT_EQ(pixel(ctl, 31, 3), kCyanRgb);

    int32_t k = 1;
    ctl.RenderGif(k);
    EXPECT_EQ(pixel(ctl, 2, 1), kGreen);
    EXPECT_EQ(pixel(ctl, 3, 1), kRed); // transparent: the back buffer stays as it was
    EXPECT_EQ(pixel(ctl, 2, 2), kRed);
    EXPECT_EQ(pixel(ctl, 3, 2), kGreen);
    EXPECT_EQ(pixel(ctl, 1, 1), kRed); // outside the frame

    k = 2;
    ctl.RenderGif(k);
    EXPECT_EQ(pixel(ctl, 0, 0), kBlue);
    EXPECT_EQ(pixel(ctl, 1, 1), kBlue);
    EXPECT_EQ(pixel(ctl, 2, 1), kCyanRgb); // cleared before frame 2, not kept from frame 1
    EXPECT_EQ(pixel(ctl, 5, 3), kCyanRgb);

    // A paint of the surface shows frame 0 again (drawn over the back buffer) and re-enables
    // rendering.
    ctl.StopGif();
    const QImage shown = ctl.grab().toImage();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, kRed);
    EXPECT_EQ(shown.pixel(8, 0) & 0xFFFFFF, kCyanRgb);
    EXPECT_FALSE(ctl.StopRender());

    ctl.StopGif();
    k = 2;
    ctl.RenderGif(k);
    EXPECT_EQ(pixel(ctl, 4, 2), kRed); // StopRender blocks painting
}

// A transparent entry sharing its colour with a used entry: without the change, the used
// colour would vanish too; with it, only the transparent pixels do.
TEST_F(AnimatedGifCtlTest, TransparentColourChangeKeepsSameColouredPixels) {
    const std::vector<Rgb> table = {Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{0, 0, 255}, Rgb{0, 0, 0}};
    GifFrameSpec a;
    a.width = 2;
    a.height = 1;
    a.pixels = {0, 0};
    GifFrameSpec b = a;
    b.pixels = {1, 2}; // blue, then transparent (also blue in the table)
    b.transparent = 2;
    const auto bytes = GifBuilder(2, 1, table).frame(a).frame(b).bytes();
    for (bool change : {true, false}) {
        AnimatedGifCtl ctl;
        ctl.setChangeTransparentColor(change);
        load(ctl, bytes);
        int32_t k = 1;
        ctl.RenderGif(k);
        EXPECT_EQ(pixel(ctl, 0, 0), change ? kBlue : kRed) << change;
        EXPECT_EQ(pixel(ctl, 1, 0), kRed) << change;
    }
}

TEST_F(AnimatedGifCtlTest, NotAGifAndEmptyNameMessages) {
    qel::ScriptedAnswerer answers;
    answers.expectMessage("Sorry, not an Animated Gif file")
        .expectMessage("Sorry, you must first select an Animated Gif file to Load")
        .expectMessage("Sorry, you must first select an Animated Gif file to Load");
    AnimatedGifCtl ctl;
    load(ctl, {'P', 'N', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B});
    EXPECT_EQ(ctl.strGifFileName(), "");
    ctl.StartTimer();
    int32_t k = 0;
    ctl.PaintGif(k);
    EXPECT_FALSE(ctl.timerActive());
    EXPECT_TRUE(answers.failures().empty()) << answers.failures().front();
    EXPECT_EQ(answers.pending(), 0u);
    ASSERT_FALSE(answers.seen().empty());
    EXPECT_EQ(answers.seen()[0].title, "Not a Valid Animated Gif File!");
}

TEST_F(AnimatedGifCtlTest, MissingSourcesRaise) {
    AnimatedGifCtl ctl;
    ctl.bIsFile = true;
    ctl.setStrGifFileName(dir.filePath("none.gif").toStdString());
    try {
        ctl.LoadGif(false);
        FAIL() << "no error";
    } catch (const qel::AutomationError& e) {
        EXPECT_EQ(e.number(), 53);
    }
    ctl.bIsFile = false;
    ctl.setStrGifFileName("NoSuchResource");
    EXPECT_THROW(ctl.LoadGif(false), qel::AutomationError);
    int32_t k = 0;
    ctl.RenderGif(k); // nothing loaded: draws nothing, no crash
}

// Every cut of a real file, and files with bogus blocks, load without a crash: the frames that
// are whole are shown, the rest is ignored.
TEST_F(AnimatedGifCtlTest, CutFilesLoadWithoutCrash) {
    GifFrameSpec a;
    a.width = 3;
    a.height = 2;
    a.pixels = {0, 1, 2, 3, 0, 1};
    a.delay = 10;
    GifFrameSpec b = a;
    b.transparent = 1;
    b.disposal = 2;
    b.localTable = {Rgb{1, 1, 1}, Rgb{2, 2, 2}, Rgb{1, 1, 1}, Rgb{4, 4, 4}};
    const auto whole =
        GifBuilder(3, 2, kFour).loopExtension().frame(a).comment("c").frame(b).bytes();
    qel::setPromptHandler([](const qel::Prompt&) { return qel::PromptAnswer{}; });
    AnimatedGifCtl ctl;
    ctl.show();
    for (size_t len = 0; len <= whole.size(); ++len) {
        load(ctl,
             std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(len)));
        ctl.StartTimer();
        for (int i = 0; i < 3; ++i) {
            ctl.timerTick();
        }
        EXPECT_LE(ctl.NumberofFrames(), 1);
    }
    EXPECT_EQ(ctl.NumberofFrames(), 1);
    // Frame 1's transparent colour (2,2,2) was unique, frame pixels 1 are transparent.
    int32_t k = 1;
    ctl.RenderGif(k);
    EXPECT_EQ(pixel(ctl, 1, 0), pixel(ctl, 31, 0)); // BackColor
    EXPECT_EQ(pixel(ctl, 0, 1), 0x040404u);
    qel::setPromptHandler({});
}

TEST_F(AnimatedGifCtlTest, RealTimerAdvancesFrames) {
    GifBuilder b(1, 1, kFour);
    for (uint8_t i = 0; i < 3; ++i) {
        GifFrameSpec f;
        f.pixels = {i};
        b.frame(f); // delay 0: 1 ms after the first tick
    }
    AnimatedGifCtl ctl;
    ctl.show();
    load(ctl, b.bytes());
    ctl.StartTimer();
    QElapsedTimer clock;
    clock.start();
    while (ctl.CurrentFrame() == 0 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_NE(ctl.CurrentFrame(), 0);
}

// A file that claims huge frames decodes only as many as the pixel budget allows.
TEST_F(AnimatedGifCtlTest, HugeFramesAreNotAllDecoded) {
    GifBuilder b(4096, 4096, kFour);
    for (int i = 0; i < 6; ++i) {
        GifFrameSpec f;
        f.width = 4096;
        f.height = 4096;
        f.pixels = {1}; // the rest of the data is missing
        b.frame(f);
    }
    AnimatedGifCtl ctl;
    load(ctl, b.bytes());
    EXPECT_EQ(ctl.NumberofFrames(), 5);
    int decoded = 0;
    for (size_t k = 0; k < 6; ++k) {
        decoded += ctl.framePicture(k).isNull() ? 0 : 1;
    }
    EXPECT_LE(decoded, 2);
}
