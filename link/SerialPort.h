#pragma once
// The serial port `SER`: a termios device opened exclusively, raw, 38400 8N1. Reads never wait;
// writes complete. A device that has gone (EIO, ENXIO, ENODEV, hang-up) marks the port lost.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gwycom {

// What the link needs of a port. SerialPort is the one the library opens; the fuzz targets and
// tests put a scripted one in its place through portRef().
class LinkPort {
public:
    virtual ~LinkPort() = default;
    virtual const std::string& name() const = 0;
    // The bytes waiting in the input queue (empty when none); never waits for more.
    virtual std::vector<uint8_t> read() = 0;
    // Writes every byte; false when the write failed (the port may then be lost()).
    virtual bool write(const uint8_t* data, size_t size) = 0;
    // Discards what is waiting in the input queue.
    virtual void purgeInput() = 0;
    virtual bool lost() const = 0;
};

class SerialPort final : public LinkPort {
public:
    // Null when the device cannot be opened, locked or set up; *error tells why.
    static std::unique_ptr<SerialPort> open(const std::string& name, std::string* error = nullptr);
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    const std::string& name() const override { return name_; }
    std::vector<uint8_t> read() override;
    bool write(const uint8_t* data, size_t size) override;
    void purgeInput() override;
    bool lost() const override { return lost_; }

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
    std::shared_ptr<LinkPort> get() const;
    void set(std::shared_ptr<LinkPort> port);
    std::shared_ptr<LinkPort> take();
    // Clears the reference if it still is `port` (lost-port path).
    void clearIf(const LinkPort* port);

private:
    mutable std::mutex lock_;
    std::shared_ptr<LinkPort> port_;
};

PortRef& portRef();

} // namespace gwycom
