// The tests' private desktop keeps off the displays that other X servers hold, as a user's desktop
// or another test's, and claims its own as X servers do, so that nothing else starts on it.
#include "testing/desktop/Desktop.h"
#include "testing/desktop/DisplayLock.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

using qel::test::DisplayLock;
using qel::test::displayLockHolder;

// A lock file with this process's id, as a desktop's X server leaves it, on the first number from
// `from` that nobody holds; null when there is none.
std::unique_ptr<DisplayLock> lockAFreeDisplay(int from) {
    for (int number = from; number < from + 1000; ++number)
        if (auto lock = DisplayLock::claim(number))
            return lock;
    return nullptr;
}

} // namespace

// A display whose lock file a live process holds (a desktop's server) and one whose socket a
// server holds without a lock file are both passed over; the desktop's own display lies far above
// the numbers desktops take (0 on) and xvfb-run takes (99), and is locked with this process's id
// while the desktop lives.
TEST(TestDesktop, TakesNoDisplayAnotherServerHoldsAndLocksItsOwn) {
    const std::unique_ptr<DisplayLock> locked = lockAFreeDisplay(200);
    ASSERT_NE(locked, nullptr);

    // A server without a lock file, on the next number nobody holds (locked for as long as it
    // takes to start it).
    std::unique_ptr<DisplayLock> servedLock = lockAFreeDisplay(locked->number() + 1);
    ASSERT_NE(servedLock, nullptr);
    const int served = servedLock->number();
    QProcess server;
    server.start("Xvfb",
                 {QString(":%1").arg(served), "-displayfd", "1", "-nolisten", "tcp", "-noreset"});
    ASSERT_TRUE(server.waitForStarted(60000));
    QByteArray named;
    while (!named.contains('\n') && server.waitForReadyRead(120000))
        named += server.readAllStandardOutput();
    servedLock.reset();
    ASSERT_EQ(named.trimmed().toInt(), served) << server.readAllStandardError().toStdString();

    int number = -1;
    {
        const qel::test::Desktop desktop;
        ASSERT_TRUE(desktop.ok()) << desktop.why();
        number = desktop.display().mid(1).toInt();
        EXPECT_NE(number, locked->number());
        EXPECT_NE(number, served);
        EXPECT_GT(number, 99) << desktop.display().toStdString();
        EXPECT_EQ(displayLockHolder(number), ::getpid()) << desktop.display().toStdString();
    }
    // Let go: the file is gone, or another test's desktop holds the number by now.
    EXPECT_NE(displayLockHolder(number), ::getpid());
    server.terminate();
    server.waitForFinished(60000);
}
