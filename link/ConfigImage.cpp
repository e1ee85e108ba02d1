/*
 * Keeps the configuration image and moves it between a file, the gateway and the client. The
 * exported functions work on the one ConfigImage held by lib(); the two transfers run as requests
 * and exchange one frame per packet. The link's configValid flag decides whether words may be
 * read: a file read sets it by its result, an upload by how it ended. File access and word changes
 * are refused during a blocking wait, so that a running transfer keeps a steady image.
 */
#include "ConfigImage.h"

#include "LinkState.h"
#include "RequestModel.h"
#include "SerialPort.h"
#include "gwycom.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "platform/SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

namespace gwycom {

// The bytes 0x12 0x34 give 0x1234. The offset is not checked here, so the caller must keep it at
// Size - 2 or below, as offsetOk() does for the exports.
uint16_t ConfigImage::word(size_t offset) const {
    std::lock_guard g(imageLock_);
    return static_cast<uint16_t>(image[offset] << 8 | image[offset + 1]);
}

void ConfigImage::setWord(size_t offset, uint16_t value) {
    std::lock_guard g(imageLock_);
    image[offset] = static_cast<uint8_t>(value >> 8);
    image[offset + 1] = static_cast<uint8_t>(value & 0xFF);
}

void ConfigImage::publish(const Image& received) {
    std::lock_guard g(imageLock_);
    image = received;
}

ConfigImage::ReadResult ConfigImage::readFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Logging may change errno, so the reason is saved before the call and put back after it.
        const int why = errno;
        logf("CONFIG: Configuration file length: %d", -1);
        errno = why;
        return ReadResult::Unreadable;
    }
    ReadResult result = ReadResult::NoImage;
    int why = 0;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length < 0) {
        // No file whose end can be found: the system's reason tells more than any size would.
        why = errno;
        result = ReadResult::Unreadable;
    }
    logf("CONFIG: Configuration file length: %ld", length);
    // A file of any other length is never read and stays NoImage; errno then ends as 0, since the
    // system reported no failure.
    if (length == static_cast<long>(Size) && std::fseek(f, 0, SEEK_SET) == 0) {
        // The bytes go straight into the image, so a read that breaks off can leave it partly
        // filled; the caller must go by the result.
        if (std::fread(image.data(), 1, Size, f) == Size) {
            result = ReadResult::Read;
        } else if (std::ferror(f)) {
            why = errno;
            result = ReadResult::Unreadable;
        }
    }
    // fclose() may overwrite errno, so the saved reason is stored only after it.
    std::fclose(f);
    errno = why;
    return result;
}

bool ConfigImage::writeFile(const std::string& path) const {
    try {
        qel::saveFile(path, std::string_view(reinterpret_cast<const char*>(image.data()), Size));
        return true;
    } catch (const qel::AutomationError& e) {
        logf("CONFIG: %s", e.description().c_str());
        // The one message the user gets: which file, and why the system refused it.
        showErrorBox("Save failed\n" + e.description());
        return false;
    }
}

int16_t uploadImage(GwyCom& g, ConfigImage& config) {
    config.progress.open("Upload", ConfigImage::Packets);
    log("CONFIG: Uploading file...");
    // Each early exit of the upload clears the flag, although the old image is still whole: after
    // a failed upload no word can be read until a file read or another upload succeeds.
    auto stop = [&](int16_t status) {
        g.configValid = false;
        config.progress.close();
        return status;
    };
    auto received = std::make_unique<ConfigImage::Image>();
    for (int k = 0; k < ConfigImage::Packets; ++k) {
        logf("CONFIG: Package request #%d", k);
        const uint8_t packet = static_cast<uint8_t>(k);
        g.sendFrame(0x20, &packet, 1, 5, 1);
        log("CONFIG: Message sent");
        const int result = g.receiveAnswer();
        log("CONFIG: Message received");
        if (result == TxTimeout) {
            log("CONFIG: Response timeout");
            return stop(StTimeout);
        }
        if (result != TxOk) {
            log("CONFIG: Response com error");
            // A missing port gets its own status, apart from a failed exchange.
            return stop(g.hasPort() ? StFailed : StNoPort);
        }
        log("CONFIG: Response correct");
        if (g.response.code != 0x20) {
            logf("CONFIG: Wrong response: 0x%x", g.response.code);
            return stop(StFailed);
        }
        // Each packet has its fixed place and size: a short or long one would shift or overrun
        // the image.
        const size_t expect = ConfigImage::packetSize(k);
        if (g.response.length != expect) {
            logf("CONFIG: Wrong packet length: %d", g.response.length);
            return stop(StFailed);
        }
        // Packet 64 starts at 255 * 64 = 16320, and its 48 bytes end exactly at 16368, the end of
        // the image.
        std::copy(g.response.data, g.response.data + expect,
                  received->begin() + static_cast<long>(ConfigImage::PacketSize * k));
        config.progress.step();
    }
    config.publish(*received);
    // Set only after publish(), so the flag never turns true before the complete image is in
    // place.
    g.configValid = true;
    config.progress.close();
    return StDone;
}

int16_t downloadImage(GwyCom& g, ConfigImage& config) {
    log("CONFIG: Downloading...");
    config.progress.open("Download", ConfigImage::Packets);
    auto stop = [&](int16_t status) {
        config.progress.close();
        return status;
    };
    for (int k = 0; k < ConfigImage::Packets; ++k) {
        // The frame is built from the live image without its lock, so the image must not change
        // while the packets go out.
        g.sendFrame(0x21, config.image.data() + ConfigImage::PacketSize * k,
                    ConfigImage::packetSize(k), 5, 1);
        const int result = g.receiveAnswer();
        if (result == TxTimeout)
            return stop(StTimeout);
        if (result != TxOk) {
            log("CONFIG: Error receiving packet");
            return stop(StFailed);
        }
        // Three outcomes follow: 0x21 acknowledges the packet; a code with both bits of 0x50, such
        // as 0x71, or with bit 0x80 is a gateway error; anything else, such as 0x41, is a wrong
        // response.
        const uint8_t code = g.response.code;
        if (code == 0x21) {
            // The first data byte must repeat the packet number, at most 64. The length is tested
            // first because an empty answer has no such byte.
            if (g.response.length == 0 || g.response.data[0] != k) {
                logf("CONFIG: ACK on wrong packet (%d)",
                     g.response.length ? g.response.data[0] : -1);
                return stop(StFailed);
            }
            config.progress.step();
        } else if ((code & 0x50) == 0x50 || (code & 0x80)) {
            // An error packet (0x50 bits set) or any other error answer ends the download: the
            // gateway did not take the packet.
            log("CONFIG: Error Packet");
            return stop(StGatewayError);
        } else {
            logf("CONFIG: Wrong response: 0x%x", code);
            return stop(StFailed);
        }
    }
    log("CONFIG: Download completed!");
    config.progress.close();
    return StDone;
}

} // namespace gwycom

using namespace gwycom;

namespace {
// A word takes two bytes, so the last offset allowed is 16366; 16367 would reach past the end. Odd
// offsets are accepted.
bool offsetOk(int32_t offset) {
    if (offset >= 0 && offset <= static_cast<int32_t>(ConfigImage::Size) - 2)
        return true;
    logf("CONFIG: Offset out of range: %d", offset);
    return false;
}

// GWYCOM_ReadCfgFile without its log line: 1 read, 0 no image, -1 not read (errno tells why).
int32_t readConfigFile(const char* path) {
    Library& l = lib();
    if (insideBlockingWait()) {
        // EBUSY lets GWYCOM_OpenCfgFile tell this refusal from a bad file and stay silent.
        errno = EBUSY;
        return -1; // the image belongs to the running transfer
    }
    // The old image is dropped before the file is tried, so a failed read does not bring the
    // former configuration back.
    l.config = std::make_unique<ConfigImage>();
    ConfigImage::ReadResult result = ConfigImage::ReadResult::Unreadable;
    // This is the reason reported for a null path; otherwise readFile() sets errno itself.
    errno = EINVAL;
    if (path)
        result = l.config->readFile(path);
    if (l.link)
        l.link->configValid = result == ConfigImage::ReadResult::Read;
    switch (result) {
    case ConfigImage::ReadResult::Read:
        return 1;
    case ConfigImage::ReadResult::NoImage:
        return 0;
    case ConfigImage::ReadResult::Unreadable:
        break;
    }
    return -1;
}

} // namespace

extern "C" {

int32_t GWYCOM_OpenCfgFile(const char* path) {
    log("GWYCOM: Open Cfg file");
    const int32_t read = readConfigFile(path);
    // The sign is tested before errno, which gives a reason only when the result is -1. Both a
    // file of the wrong length and an unreadable one lead to this message.
    if (read != 1 && !(read < 0 && errno == EBUSY))
        showErrorBox("Configuration file corrupt");
    return read == 1 ? 1 : 0;
}

int32_t GWYCOM_ReadCfgFile(const char* path) {
    log("GWYCOM: Read Cfg file");
    return readConfigFile(path);
}

int32_t GWYCOM_SaveCfgFile(const char* path) {
    log("GWYCOM: Save Cfg file");
    Library& l = lib();
    if (insideBlockingWait())
        return 0; // the image may be half-way through a transfer
    if (!path || !l.config) {
        showErrorBox("Save failed");
        return 0;
    }
    return l.config->writeFile(path) ? 1 : 0;
}

int16_t GWYCOM_iGetConfigValue(int32_t offset) {
    Library& l = lib();
    // Without a link there is no valid flag, so nothing can be read even if a file was loaded.
    if (!l.link || !l.config || !l.link->configValid) {
        showErrorBox("No valid configuration set, open or upload a configuration file");
        return 0;
    }
    // The 0 returned here looks the same as a stored zero; only the log line tells them apart.
    if (!offsetOk(offset))
        return 0;
    return static_cast<int16_t>(l.config->word(static_cast<size_t>(offset)));
}

void GWYCOM_SetConfigValue(int32_t offset, int16_t value) {
    Library& l = lib();
    // A change during a blocking wait could go out half-way through a download.
    if (insideBlockingWait()) {
        log("CONFIG: Set refused while a request is waited for.");
        return;
    }
    if (!l.config || !offsetOk(offset))
        return;
    // The valid flag is neither asked for nor changed, so words can be set in a fresh, zeroed
    // image. A value of -1 is stored as 0xFF 0xFF and reads back as -1.
    l.config->setWord(static_cast<size_t>(offset), static_cast<uint16_t>(value));
}

int16_t GWYCOM_UploadCfgRequest(void) {
    qel::WaitCursor hourglass;
    return startRequest("CONFIG: Upload Cfg thread started.", Wait::Blocking, [](GwyCom& g) {
        // The image is looked up when the request runs, not when it is started; without one the
        // request ends with StOther.
        ConfigImage* config = lib().config.get();
        return config ? uploadImage(g, *config) : int16_t{StOther};
    });
}

int16_t GWYCOM_DownloadCfgRequest(void) {
    qel::WaitCursor hourglass;
    return startRequest("CONFIG: Download Cfg thread started.", Wait::Blocking, [](GwyCom& g) {
        ConfigImage* config = lib().config.get();
        return config ? downloadImage(g, *config) : int16_t{StOther};
    });
}

} // extern "C"
