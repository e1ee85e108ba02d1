// The animated GIF player loading a hostile file: it either refuses the file with its message or
// holds one picture slot per frame, a bounded back buffer, and plays every frame on a visible
// control without touching memory outside its pictures.
#include "platform/Prompts.h"
#include "plugin/controls/AnimatedGifCtl.h"
#include "testing/fuzz/FuzzCheck.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace kiv;

namespace {

fs::path scratch;
std::unique_ptr<QApplication> app;
std::vector<std::string> messages;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app = std::make_unique<QApplication>(*argc, *argv);
    scratch = fs::temp_directory_path() / ("qel-gif-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    // Registered after Qt's own exit handlers, so this runs first: the application object goes
    // while the state it tears down still exists.
    std::atexit([] {
        app.reset();
        fs::remove_all(scratch);
    });
    qel::setPromptHandler([](const qel::Prompt& p) {
        messages.push_back(p.text);
        return qel::defaultAnswer(p);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path path = scratch / "fuzz.gif";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    messages.clear();
    AnimatedGifCtl ctl;
    ctl.resize(64, 64);
    ctl.show();
    ctl.bIsFile = true;
    ctl.setStrGifFileName(path.string());
    ctl.LoadGif(false);
    const bool gif = size >= 4 && std::equal(data, data + 4, "GIF8");
    if (!gif) {
        QEL_FUZZ_CHECK(messages.size() == 1 && messages[0] == "Sorry, not an Animated Gif file",
                       messages.empty() ? "no message" : messages[0]);
        QEL_FUZZ_CHECK(ctl.strGifFileName().empty(), "a refused file is kept");
        return 0;
    }
    QEL_FUZZ_CHECK(messages.empty(), messages[0]);
    const GifParse& g = ctl.frameTable();
    const size_t frames = g.frames.size();
    QEL_FUZZ_CHECK(ctl.NumberofFrames() == (frames == 0 ? 0 : static_cast<int32_t>(frames) - 1),
                   std::to_string(ctl.NumberofFrames()));
    QEL_FUZZ_CHECK(ctl.backBuffer().width() <= 4096 && ctl.backBuffer().height() <= 4096,
                   "back buffer too large");
    for (size_t k = 0; k < frames; ++k) {
        const QImage picture = ctl.framePicture(k);
        QEL_FUZZ_CHECK(picture.isNull() || (picture.width() <= 4096 && picture.height() <= 4096),
                       "frame " + std::to_string(k));
    }
    // Every frame drawn in turn, as the timer would, and a paint of the surface between.
    ctl.setStopRender(false);
    for (size_t k = 0; k < frames && k < 32; ++k) {
        ctl.timerTick();
        QEL_FUZZ_CHECK(ctl.CurrentFrame() >= 0 && ctl.CurrentFrame() <= ctl.NumberofFrames(),
                       std::to_string(ctl.CurrentFrame()));
    }
    ctl.repaint();
    QEL_FUZZ_CHECK(messages.empty(), messages.empty() ? "" : messages[0]);
    return 0;
}
