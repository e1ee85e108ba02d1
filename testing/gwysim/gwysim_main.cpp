// gwysim: serves a simulated gateway on a pseudo-terminal until it is stopped (Ctrl+C).
// Prints the device path to open as the serial port.
#include "GatewaySimulator.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

void usage() {
    std::fprintf(stderr, "usage: gwysim [--pace] [--image FILE.cfg]\n"
                         "  --pace        answer at 38400 baud line speed\n"
                         "  --image FILE  start with this 16368-byte configuration image\n");
}
} // namespace

int main(int argc, char** argv) {
    qel::sim::GatewaySimulator sim;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pace") == 0) {
            sim.setPacing(true);
        } else if (std::strcmp(argv[i], "--image") == 0 && i + 1 < argc) {
            std::ifstream in(argv[++i], std::ios::binary);
            qel::sim::Bytes image((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
            if (image.size() != qel::sim::GatewayState::ImageSize) {
                std::fprintf(stderr, "gwysim: %s is not a 16368-byte image\n", argv[i]);
                return 2;
            }
            sim.lock()->image = image;
        } else {
            usage();
            return 2;
        }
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
