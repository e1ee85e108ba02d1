// The Ports menu of the real program on a desktop with a window manager, with a long list of ports:
// the menu lists the ports again each time it opens, and while that runs the window takes no click;
// a click made meanwhile waits until the list is read and the rows are filled anew. Real clicks
// from the X server at a person's pace. The kernel tells the test (inotify) which port files the
// listing opens, so that each click is known to fall inside a listing.
#include "DesktopProgram.h"

#include "testing/TestEnvironment.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace hosttest;
using qel::test::Place;

namespace {

using namespace std::chrono_literals;

void rest(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

// The pointer moved there, as a hand moves it, without a click.
void pointAt(const DesktopProgram& program, const Place& p) {
    const QPoint c = p.centre();
    program.desktop().xdotool({"mousemove", QString::number(c.x()), QString::number(c.y())});
}

// Files the program is told are serial ports (QELCONFIG_EXTRA_PORTS): each one it can open and
// lock is listed. "A_first" is listed once it is made; it and "B_second" stand at the top of the
// folder's ports, fifteen hundred more below them make a long menu. One in fifty another program
// holds locked: the listing tries each of those a moment before it leaves it out, so that a
// listing takes seconds.
class PortFiles {
public:
    static constexpr int kPorts = 1500;

    PortFiles() {
        make("B_second");
        for (int i = 0; i < kPorts; ++i) {
            make(numbered(i));
            if (i % 50 != 49)
                continue;
            const std::string held = numbered(i) + "-held";
            make(held);
            auto file = std::make_unique<QFile>(QString::fromStdString(path(held)));
            if (file->open(QIODevice::ReadWrite) && ::flock(file->handle(), LOCK_EX | LOCK_NB) == 0)
                held_.push_back(std::move(file));
        }
    }

    std::string listed() const {
        std::string list = path("A_first") + ":" + path("B_second");
        for (int i = 0; i < kPorts; ++i) {
            list += ":" + path(numbered(i));
            if (i % 50 == 49)
                list += ":" + path(numbered(i) + "-held");
        }
        return list;
    }
    bool allHeld() const { return held_.size() == kPorts / 50; }
    const fs::path& folder() const { return dir_.path(); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The port the listing tries last.
    static std::string last() { return numbered(kPorts - 1); }
    static std::string numbered(int i) {
        std::string digits = std::to_string(i);
        return "p" + std::string(4 - digits.size(), '0') + digits;
    }
    void make(const std::string& name) const {
        QFile(QString::fromStdString(path(name))).open(QIODevice::WriteOnly);
    }
    void remove(const std::string& name) const { fs::remove(dir_ / name); }

private:
    qel::test::TempDir dir_;
    std::vector<std::unique_ptr<QFile>> held_;
};

// The files of a folder that are opened, in the order the kernel tells them.
class FolderOpens {
public:
    explicit FolderOpens(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderOpens() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The names opened since the last call.
    std::vector<std::string> take() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n = 0; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0)
                    names.emplace_back(e->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return names;
    }
    // Waits until the file of that name is opened; false when it never was.
    bool waitForOpen(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + 5min;
        while (std::chrono::steady_clock::now() < until) {
            if (std::ranges::count(take(), name) > 0)
                return true;
            rest(5);
        }
        return false;
    }

private:
    int fd_;
};

std::string item(const std::string& port) {
    return "mnuPorts/" + port;
}

bool portsMenuOpen(const std::vector<Place>& ps) {
    return qel::test::findPlace(ps, "window", "mnuPorts:", true).has_value();
}

// The person's hand on Tools > Ports, and what the test learns of the listing each opening starts.
class PortsMenuHand {
public:
    PortsMenuHand(const DesktopProgram& program, const PortFiles& ports, FolderOpens& opens)
        : program_(program), ports_(ports), opens_(opens) {}

    // Tools clicked, the pointer on Ports until its menu shows, and the listing that opening
    // starts under way: it has tried the first port ("A_first" when listed, else "B_second"). A
    // listing begun before (the start's) has gone past that port.
    void open(bool firstListed) {
        program_.waitFor([](const auto& ps) { return !DesktopProgram::menuOpen(ps); });
        opens_.take();
        ASSERT_TRUE(program_.waitForActiveMainWindow()) << program_.placesText();
        const auto tools = program_.waitForPlace("item", "QMenuBar/Tools");
        ASSERT_TRUE(tools) << program_.placesText();
        program_.click(*tools);
        const auto ports = program_.waitForPlace("item", "mnuTools/Ports");
        ASSERT_TRUE(ports) << program_.placesText();
        pointAt(program_, *ports);
        ended_ = false;
        ASSERT_TRUE(opens_.waitForOpen(firstListed ? "A_first" : "B_second"))
            << "the ports are listed as the menu opens";
    }
    // Where the port's row is as the open menu shows it now.
    std::optional<Place> row(const std::string& name) const {
        return program_.waitForPlace("item", item(ports_.path(name)));
    }
    // The menu opened, and the button used ("click", or "mousedown" to let go later) on the row
    // that shows name while the ports are listed anew; where that row stood.
    void useRowWhileListed(bool firstListed, const std::string& name, const QString& action,
                           Place& stood) {
        ASSERT_NO_FATAL_FAILURE(open(firstListed));
        const auto shown = row(name);
        ASSERT_TRUE(shown) << program_.placesText();
        stood = *shown;
        pointAt(program_, stood);
        rest(300);
        program_.desktop().xdotool({action, "1"});
        ASSERT_TRUE(listing()) << "the button was used while the ports were listed";
    }
    // Whether the listing begun by open() is still under way.
    bool listing() {
        ended_ = ended_ || std::ranges::count(opens_.take(), PortFiles::last()) > 0;
        return !ended_;
    }
    // Waits until the listing has ended and the menu shows what it found, "A_first" there or not;
    // when the menu has closed (a port was taken), it is opened again.
    void waitForRows(bool firstListed) {
        if (!ended_) {
            ASSERT_TRUE(opens_.waitForOpen(PortFiles::last())) << "the listing ends";
        }
        ended_ = true;
        const auto shown = [&](const std::vector<Place>& ps) {
            return qel::test::findPlace(ps, "item", item(ports_.path("B_second"))) &&
                   qel::test::findPlace(ps, "item", item(ports_.path("A_first"))).has_value() ==
                       firstListed;
        };
        ASSERT_TRUE(
            program_.waitFor([&](const auto& ps) { return !portsMenuOpen(ps) || shown(ps); }, 5min))
            << program_.placesText();
        if (!portsMenuOpen(program_.places())) {
            ASSERT_NO_FATAL_FAILURE(open(firstListed));
            ASSERT_NO_FATAL_FAILURE(waitForRows(firstListed));
        }
    }
    // The port the open menu shows ticked, the one in use, once it shows one alone (a row
    // clicked shows its tick at once, before the program has taken the port or refused it).
    std::string ticked() const {
        std::vector<std::string> ticks;
        program_.waitFor([&](const std::vector<Place>& ps) {
            ticks.clear();
            for (const Place& p : ps)
                if (p.kind == "item" && p.name.starts_with("mnuPorts/") && p.has('c'))
                    ticks.push_back(p.name.substr(std::string("mnuPorts/").size()));
            return ticks.size() == 1;
        });
        return ticks.size() == 1 ? ticks.front() : "ticked: " + std::to_string(ticks.size());
    }
    void close() const {
        program_.desktop().key("Escape");
        program_.desktop().key("Escape");
    }

private:
    const DesktopProgram& program_;
    const PortFiles& ports_;
    FolderOpens& opens_;
    bool ended_ = true;
};

long notices(const DesktopProgram& program) {
    return std::ranges::count(program.driverLog(), std::string("notice BusyNotice"));
}

// Waits until the click has had its effect: the menu closed as a port was taken, or the notice
// came (there were that many before it).
bool clickAnswered(const DesktopProgram& program, long before) {
    return program.waitFor(
        [&](const auto& ps) { return !portsMenuOpen(ps) || notices(program) > before; }, 5min);
}

} // namespace

// With "p0005" in use: Tools > Ports opened, and while the ports are listed anew a click on the
// row that shows "B_second". Three times:
// - "A_first" was made between two openings: it comes first, and every row below it moves down
//   one, so that "A_first" comes to stand where the person clicked "B_second". "A_first" is never
//   taken: "B_second" is, or the click is refused with the notice and "p0005" stays in use.
// - The list has not changed: the click takes "B_second".
// - "A_first" has gone again, the button pressed on "B_second" while the ports are listed and
//   let go once the rows have moved up, on the row that shows "p0000" by then: "p0000" is never
//   taken; the click is refused with the notice and "B_second" stays in use.
TEST(PortsOnTheDesktop, AClickMadeWhileThePortsAreListedTakesThePortShownOrIsRefused) {
    const PortFiles ports;
    ASSERT_TRUE(ports.allHeld());
    FolderOpens opens(ports.folder());
    ASSERT_TRUE(opens.ok());
    DesktopProgram program;
    const std::string inUse = ports.path("p0005");
    ASSERT_NO_FATAL_FAILURE(program.start({}, ports.listed()));
    ASSERT_TRUE(opens.waitForOpen(PortFiles::last())) << "the ports are listed at the start";
    PortsMenuHand hand(program, ports, opens);
    // "p0005" chosen with the menu showing the list it has read.
    ASSERT_NO_FATAL_FAILURE(hand.open(false));
    ASSERT_NO_FATAL_FAILURE(hand.waitForRows(false));
    program.shot("listed");
    const auto fifth = hand.row("p0005");
    ASSERT_TRUE(fifth) << program.placesText();
    program.click(*fifth);
    ASSERT_TRUE(clickAnswered(program, notices(program)));
    ASSERT_EQ(notices(program), 0) << "the port was taken";

    {
        SCOPED_TRACE("A_first made between two openings");
        ports.make("A_first");
        const long before = notices(program);
        Place second;
        ASSERT_NO_FATAL_FAILURE(hand.useRowWhileListed(true, "B_second", "click", second));
        ASSERT_TRUE(clickAnswered(program, before)) << program.placesText();
        ASSERT_NO_FATAL_FAILURE(hand.waitForRows(true));
        program.shot("after-a-first-came");
        const std::string taken = hand.ticked();
        EXPECT_NE(taken, ports.path("A_first")) << "a port the person did not click";
        EXPECT_TRUE(taken == ports.path("B_second") ||
                    (taken == inUse && notices(program) > before))
            << taken;
        hand.close();
    }
    {
        SCOPED_TRACE("the list as it was");
        const long before = notices(program);
        Place second;
        ASSERT_NO_FATAL_FAILURE(hand.useRowWhileListed(true, "B_second", "click", second));
        ASSERT_TRUE(clickAnswered(program, before)) << program.placesText();
        EXPECT_EQ(notices(program), before) << "the click was taken";
        ASSERT_NO_FATAL_FAILURE(hand.waitForRows(true));
        EXPECT_EQ(hand.ticked(), ports.path("B_second"));
        hand.close();
    }
    {
        SCOPED_TRACE("A_first gone, the button let go once the rows have moved");
        ports.remove("A_first");
        const long before = notices(program);
        Place second;
        ASSERT_NO_FATAL_FAILURE(hand.useRowWhileListed(false, "B_second", "mousedown", second));
        ASSERT_NO_FATAL_FAILURE(hand.waitForRows(false));
        const auto zero = hand.row("p0000");
        ASSERT_TRUE(zero) << program.placesText();
        ASSERT_TRUE(zero->centre().y() > second.y && zero->centre().y() < second.y + second.h &&
                    zero->centre().x() > second.x && zero->centre().x() < second.x + second.w)
            << "p0000 stands where B_second stood";
        rest(300);
        program.desktop().xdotool({"mouseup", "1"});
        ASSERT_TRUE(clickAnswered(program, before)) << program.placesText();
        ASSERT_NO_FATAL_FAILURE(hand.waitForRows(false));
        program.shot("after-a-first-went");
        EXPECT_EQ(hand.ticked(), ports.path("B_second"));
        EXPECT_GT(notices(program), before) << "the click was refused with the notice";
        hand.close();
    }
    program.closeMainWindow();
    EXPECT_FALSE(program.running());
}
