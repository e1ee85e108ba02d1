#include "SerialPort.h"

#include "platform/PortLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace gwycom {

namespace {
bool goneError(int err) {
    return err == EIO || err == ENXIO || err == ENODEV;
}
} // namespace

std::unique_ptr<SerialPort> SerialPort::open(const std::string& name, std::string* error) {
    auto fail = [&](int fd, const char* what) -> std::unique_ptr<SerialPort> {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    };
    // O_NOCTTY: a terminal must never become the process's controlling terminal.
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(-1, "open");
    if (!isatty(fd))
        return fail(fd, "not a terminal device");
    // Exclusive: TIOCEXCL keeps out other openers without privileges, the lock keeps out another
    // instance of this library even when it runs as root.
    if (!qel::lockSerialPort(fd))
        return fail(fd, "port in use");
    if (ioctl(fd, TIOCEXCL) != 0)
        return fail(fd, "exclusive access");
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return fail(fd, "line settings");
    cfmakeraw(&t); // binary: no echo, no CR/LF rewriting, no XON/XOFF, no error characters
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNCR | ICRNL);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, B38400) != 0 || cfsetospeed(&t, B38400) != 0 ||
        tcsetattr(fd, TCSANOW, &t) != 0) {
        ioctl(fd, TIOCNXCL);
        return fail(fd, "line settings");
    }
    // DTR and RTS off; a pseudo-terminal has no modem lines, so a failure here is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIC, &lines);
    tcflush(fd, TCIOFLUSH);
    return std::unique_ptr<SerialPort>(new SerialPort(fd, name));
}

SerialPort::~SerialPort() {
    if (fd_ >= 0) {
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
}

void SerialPort::markLostIf(int err) {
    if (goneError(err))
        lost_ = true;
}

std::vector<uint8_t> SerialPort::read() {
    std::lock_guard g(lock_);
    std::vector<uint8_t> out;
    if (lost_)
        return out;
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) {
        markLostIf(errno);
        return out;
    }
    if (waiting <= 0) {
        // Nothing waiting: a hang-up tells that the device has gone.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
            lost_ = true;
        return out;
    }
    out.resize(static_cast<size_t>(waiting));
    const ssize_t n = ::read(fd_, out.data(), out.size());
    if (n < 0) {
        markLostIf(errno);
        out.clear();
    } else {
        out.resize(static_cast<size_t>(n));
    }
    return out;
}

bool SerialPort::write(const uint8_t* data, size_t size) {
    std::lock_guard g(lock_);
    if (lost_)
        return false;
    size_t done = 0;
    int stalls = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The output queue is full: wait until it drains, but not for ever.
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0 && ++stalls > 20)
                return false;
            if (p.revents & (POLLHUP | POLLERR)) {
                lost_ = true;
                return false;
            }
            continue;
        }
        markLostIf(errno);
        return false;
    }
    return true;
}

void SerialPort::purgeInput() {
    std::lock_guard g(lock_);
    tcflush(fd_, TCIFLUSH);
}

std::shared_ptr<LinkPort> PortRef::get() const {
    std::lock_guard g(lock_);
    return port_;
}

void PortRef::set(std::shared_ptr<LinkPort> port) {
    std::shared_ptr<LinkPort> old;
    {
        std::lock_guard g(lock_);
        old = std::move(port_);
        port_ = std::move(port);
    }
}

std::shared_ptr<LinkPort> PortRef::take() {
    std::lock_guard g(lock_);
    return std::move(port_);
}

void PortRef::clearIf(const LinkPort* port) {
    std::shared_ptr<LinkPort> old;
    std::lock_guard g(lock_);
    if (port_.get() == port)
        old = std::move(port_);
}

PortRef& portRef() {
    static PortRef ref;
    return ref;
}

} // namespace gwycom
