// The tests' private desktop keeps off the displays that other X servers hold, as a user's desktop
// or another test's, and claims its own as X servers do, so that nothing else starts on it.
#include "testing/desktop/Desktop.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::string lockPath(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// The process id a display's lock file holds; nullopt without one.
std::optional<pid_t> lockHolder(int number) {
    const int fd = ::open(lockPath(number).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[12] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    return n > 0 ? std::optional<pid_t>(std::atoi(text)) : std::optional<pid_t>(0);
}

// A lock file with this process's id, as a desktop's X server leaves it, on the first number from
// `from` that has none; the number, or -1.
int lockAFreeDisplay(int from) {
    char spare[] = "/tmp/.tXtest-XXXXXX";
    const int fd = ::mkstemp(spare);
    if (fd < 0)
        return -1;
    ::dprintf(fd, "%10d\n", static_cast<int>(::getpid()));
    ::close(fd);
    int number = from;
    while (number < from + 1000 && ::link(spare, lockPath(number).c_str()) != 0)
        ++number;
    ::unlink(spare);
    return number < from + 1000 ? number : -1;
}

} // namespace

// A display whose lock file a live process holds (a desktop's server) and one whose socket a
// server holds without a lock file are both passed over; the desktop's own display lies far above
// the numbers desktops take (0 on) and xvfb-run takes (99), and is locked with this process's id
// while the desktop lives.
TEST(TestDesktop, TakesNoDisplayAnotherServerHoldsAndLocksItsOwn) {
    const int locked = lockAFreeDisplay(200);
    ASSERT_GE(locked, 0);
    struct Unlock {
        int number;
        ~Unlock() { ::unlink(lockPath(number).c_str()); }
    } unlock{locked};

    // A server without a lock file, on the next number nobody holds (locked for as long as it
    // takes to start it).
    const int served = lockAFreeDisplay(locked + 1);
    ASSERT_GE(served, 0);
    QProcess server;
    server.start("Xvfb",
                 {QString(":%1").arg(served), "-displayfd", "1", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(server.waitForStarted(60000));
    QByteArray named;
    while (!named.contains('\n') && server.waitForReadyRead(120000))
        named += server.readAllStandardOutput();
    ::unlink(lockPath(served).c_str());
    ASSERT_EQ(named.trimmed().toInt(), served) << server.readAllStandardError().toStdString();

    int number = -1;
    {
        const qel::test::Desktop desktop;
        ASSERT_TRUE(desktop.ok()) << desktop.why();
        number = desktop.display().mid(1).toInt();
        EXPECT_NE(number, locked);
        EXPECT_NE(number, served);
        EXPECT_GT(number, 99) << desktop.display().toStdString();
        EXPECT_EQ(lockHolder(number), ::getpid()) << desktop.display().toStdString();
    }
    // Let go: the file is gone, or another test's desktop holds the number by now.
    EXPECT_NE(lockHolder(number), ::getpid());
    server.terminate();
    server.waitForFinished(60000);
}
