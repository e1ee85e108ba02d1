// gwysim: serves a simulated gateway on a pseudo-terminal until it is stopped (Ctrl+C).
// Prints the device path to open as the serial port. It starts with "gwysim.cfg" beside it, a
// configuration of one node with one transaction that the build makes with the plug-in.
#include "GatewaySimulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

void usage() {
    std::fprintf(stderr, "usage: gwysim [--pace] [--image FILE.cfg | --pattern]\n"
                         "  --pace        answer at 38400 baud line speed\n"
                         "  --image FILE  start with this 16368-byte configuration image\n"
                         "                (default: gwysim.cfg beside the program)\n"
                         "  --pattern     start with the test pattern (byte i = i mod 251)\n");
}

// The image of a configuration file; empty when the file cannot be read or has another size.
qel::sim::Bytes readImage(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    qel::sim::Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.size() != qel::sim::GatewayState::ImageSize)
        image.clear();
    return image;
}

std::filesystem::path besideProgram(const char* name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(name) : self.parent_path() / name;
}
} // namespace

int main(int argc, char** argv) {
    qel::sim::GatewaySimulator sim;
    std::filesystem::path imageFile = besideProgram("gwysim.cfg");
    bool pattern = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pace") == 0) {
            sim.setPacing(true);
        } else if (std::strcmp(argv[i], "--image") == 0 && i + 1 < argc) {
            imageFile = argv[++i];
        } else if (std::strcmp(argv[i], "--pattern") == 0) {
            pattern = true;
        } else {
            usage();
            return 2;
        }
    }
    if (!pattern) {
        qel::sim::Bytes image = readImage(imageFile);
        if (image.empty()) {
            std::fprintf(stderr, "gwysim: %s is no 16368-byte configuration image\n",
                         imageFile.c_str());
            return 2;
        }
        sim.lock()->image = std::move(image);
    }
    if (!sim.start()) {
        std::fprintf(stderr, "gwysim: %s\n", sim.errorText().c_str());
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("%s\n", sim.devicePath().c_str());
    std::fflush(stdout);
    size_t seen = 0;
    while (!stopRequested) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto frames = sim.frames();
        for (; seen < frames.size(); ++seen) {
            std::fprintf(stderr, "gwysim: command 0x%02X, %zu bytes%s\n", frames[seen].command(),
                         frames[seen].bytes.size(), frames[seen].crcOk ? "" : " (bad CRC)");
        }
    }
    return 0;
}
