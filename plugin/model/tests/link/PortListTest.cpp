#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <chrono>
#include <cstdlib>

#include "FakeGwycom.h"
#include "platform/AutomationError.h"
#include "platform/Prompts.h"
#include "plugin/controls/frmMessage.h"
#include "plugin/model/gwycfgDecl.h"
#include "testing/HeldLockWatch.h"
#include "testing/PseudoTerminal.h"
#include "testing/TestEnvironment.h"

using namespace kiv;
using namespace kivtest;

namespace {

std::string bracketedTexts(int32_t n) {
    return "<" + std::to_string(n) + ">";
}

using Pty = qel::test::PseudoTerminal;

std::vector<SerialPortEntry> entries(const std::vector<std::string>& names) {
    std::vector<SerialPortEntry> out;
    for (const auto& n : names) {
        out.push_back({n, "desc " + n, "maker", 3});
    }
    return out;
}

class PortList : public ::testing::Test {
protected:
    PortList() : link(bracketedTexts, fake.table()) {}
    void source(std::vector<std::string> names) {
        link.setPortSource([names] { return entries(names); });
    }
    std::vector<std::string> list() const {
        std::vector<std::string> out;
        for (int16_t i = 1; i <= link.PortCount(); ++i) {
            out.push_back(link.PortName(i));
        }
        return out;
    }
    FakeGwycom fake;
    gwycfgDecl link;
};

} // namespace

TEST_F(PortList, EnumerationIsSortedOrdinally) {
    source({"/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyUSB1"});
    EXPECT_EQ(link.EnumComPorts(false),
              (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyUSB10",
                                        "/dev/ttyUSB2"}));
    EXPECT_EQ(link.portListing(), nullptr); // no listing without ShowDebug
}

TEST_F(PortList, PortExistsFailsForHeldAndMissingPorts) {
    Pty free, held;
    ASSERT_FALSE(free.path().empty());
    ASSERT_TRUE(held.hold());
    EXPECT_TRUE(gwycfgDecl::PortExists(free.path()));
    EXPECT_FALSE(gwycfgDecl::PortExists(held.path()));
    EXPECT_FALSE(gwycfgDecl::PortExists("/dev/nonexistent-port"));
}

// Another program checking the same port holds its lock for a moment, where a machine with one
// serial port was left without any. The other program lets go only once the check has found the
// lock held, so no scheduling of the threads changes what is tried: a lock let go while the check
// still tries again is no port in use; one held all the while is, after the tenth of a second the
// check tries it for.
TEST_F(PortList, ALockLetGoWhileTheCheckTriesAgainIsNoPortInUse) {
    for (const bool letGo : {true, false}) {
        SCOPED_TRACE(letGo ? "let go once the check found it held" : "held throughout");
        Pty port;
        ASSERT_TRUE(port.hold());
        qel::test::HeldLockWatch watch([&] {
            if (letGo)
                port.letGo();
        });
        EXPECT_EQ(gwycfgDecl::PortExists(port.path()), letGo);
        const auto& tries = watch.heldTries();
        ASSERT_FALSE(tries.empty()) << "the check never met the lock held";
        if (!letGo) {
            EXPECT_GE(tries.back() - tries.front(), std::chrono::milliseconds(100));
        }
    }
}

TEST_F(PortList, NoPortsAtAllLeavesAnEmptyListWithoutError) {
    source({});
    link.FindPorts(false);
    link.RefreshPorts(true);
    EXPECT_EQ(link.PortCount(), 0);
    EXPECT_FALSE(frmMessage::loaded());
}

TEST_F(PortList, FindPortsKeepsOpenablePortsAndUnloadsTheBox) {
    Pty a, b, busy;
    ASSERT_TRUE(busy.hold());
    source({b.path(), "/dev/nonexistent-port", busy.path(), a.path()});
    qel::ScriptedAnswerer answers; // the box asks nothing
    link.FindPorts(false);
    std::vector<std::string> expected = {a.path(), b.path()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(list(), expected);
    EXPECT_FALSE(frmMessage::loaded());
    EXPECT_TRUE(answers.failures().empty());

    // Nothing accepted: the list stays as it was.
    source({busy.path()});
    link.FindPorts(false);
    EXPECT_EQ(list(), expected);
    source({});
    link.FindPorts(false);
    EXPECT_EQ(list(), expected);
}

TEST_F(PortList, RefreshKeepsTheOpenPortOnlyWhileOnline) {
    Pty mine, other;
    source({mine.path(), other.path()});
    link.FindPorts(false);
    ASSERT_EQ(link.PortCount(), 2);

    link.setCurrentPort(mine.path());
    ASSERT_TRUE(mine.hold()); // the link holds it open
    link.RefreshPorts(false);
    EXPECT_EQ(list(), (std::vector<std::string>{std::min(mine.path(), other.path()),
                                                std::max(mine.path(), other.path())}));
    link.FindPorts(false); // the search drops it
    EXPECT_EQ(list(), std::vector<std::string>{other.path()});

    link.SetOffline(true);
    source({mine.path()});
    link.RefreshPorts(false); // offline and in use: nothing accepted, list unchanged
    EXPECT_EQ(list(), std::vector<std::string>{other.path()});
}

TEST_F(PortList, PortNameOutsideTheListRaisesSubscriptError) {
    for (int16_t index : {0, 1, -1}) {
        try {
            link.PortName(index);
            ADD_FAILURE() << index;
        } catch (const qel::AutomationError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
}

TEST_F(PortList, ListingWindowShowsEveryPortWithItsAttributes) {
    source({"/dev/ttyS1", "/dev/ttyS0"});
    link.EnumComPorts(true);
    QPlainTextEdit* box = link.portListing();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->window()->isVisible());
    EXPECT_EQ(box->window()->windowTitle(), "Available Ports");
    EXPECT_EQ(box->toPlainText().toStdString(),
              "/dev/ttyS1\tdesc /dev/ttyS1\t3-write read \tmaker\n"
              "/dev/ttyS0\tdesc /dev/ttyS0\t3-write read \tmaker");
    box->window()->close(); // the user closes it; the next listing makes a new one
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(link.portListing(), nullptr);

    source({});
    EXPECT_TRUE(link.EnumComPorts(true).empty());
    ASSERT_NE(link.portListing(), nullptr);
    EXPECT_FALSE(link.portListing()->window()->isVisible()); // emptied but not shown
}

TEST(SystemPorts, ExtraPortsFromTheEnvironment) {
    const qel::test::ScopedEnv extraPorts("QELCONFIG_EXTRA_PORTS",
                                          "/tmp/vport-a::/tmp/vport-b:/tmp/vport-a");
    std::vector<std::string> names;
    for (const SerialPortEntry& p : gwycfgDecl::systemPorts()) {
        if (p.name.rfind("/tmp/vport-", 0) == 0) {
            names.push_back(p.name);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"/tmp/vport-a", "/tmp/vport-b"}));
}
