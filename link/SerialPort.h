#pragma once
// The serial port `SER`: a termios device opened exclusively, raw, 38400 8N1. Reads never wait;
// writes complete. A device that has gone (EIO, ENXIO, ENODEV, hang-up) marks the port lost.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gwycom {

class SerialPort {
public:
    // Null when the device cannot be opened, locked or set up; *error tells why.
    static std::unique_ptr<SerialPort> open(const std::string& name, std::string* error = nullptr);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const std::string& name() const { return name_; }

    // The bytes waiting in the input queue (empty when none); never waits for more.
    std::vector<uint8_t> read();
    // Writes every byte; false when the write failed (the port may then be lost()).
    bool write(const uint8_t* data, size_t size);
    // Discards what is waiting in the input queue.
    void purgeInput();
    // Discards everything in both directions.
    void purge();
    bool lost() const { return lost_; }

    // Where a mailbox telegram is assembled before it is written (290 bytes).
    std::array<uint8_t, 290> telegram{};

private:
    SerialPort(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    void markLostIf(int err);

    int fd_ = -1;
    std::string name_;
    std::mutex lock_;
    std::atomic<bool> lost_{false};
};

// The library's port reference. The request thread may clear it when the device goes away while
// the client thread opens and closes ports, so it is read and written under its own lock; users
// keep the shared object alive for the duration of a read or write.
class PortRef {
public:
    std::shared_ptr<SerialPort> get() const;
    void set(std::shared_ptr<SerialPort> port);
    std::shared_ptr<SerialPort> take();
    // Clears the reference if it still is `port` (lost-port path).
    void clearIf(const SerialPort* port);

private:
    mutable std::mutex lock_;
    std::shared_ptr<SerialPort> port_;
};

PortRef& portRef();

} // namespace gwycom
