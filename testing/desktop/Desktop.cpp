#include "testing/desktop/Desktop.h"
#include "testing/desktop/DisplayLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace qel::test {

namespace {

// Desktops take :0 and the numbers after it, xvfb-run takes 99: the tests keep far above.
constexpr int kFirstDisplay = 200;
constexpr int kDisplays = 800;
// Watchdogs only: each wait ends as soon as what it waits for has happened.
constexpr int kStartMs = 120000;
constexpr int kToolStartMs = 60000;

unsigned long windowId(const QString& text) {
    bool ok = false;
    const unsigned long id = text.trimmed().toULong(&ok, 0);
    return ok ? id : 0;
}

} // namespace

Desktop::Desktop() : server_(std::make_unique<QProcess>()), manager_(std::make_unique<QProcess>()) {
    if (!logs_.isValid()) {
        why_ = "no folder for the desktop's logs: " + logs_.errorString().toStdString();
        return;
    }
    if (startServer())
        startManager();
}

bool Desktop::startServer() {
    // What the server says goes to a file: a pipe that nobody reads while the tests run would
    // stop the server once it is full.
    server_->setStandardErrorFile(logs_.filePath("Xvfb.log"));
    std::string passedOver;
    for (int number = kFirstDisplay; number < kFirstDisplay + kDisplays; ++number) {
        std::unique_ptr<DisplayLock> lock = DisplayLock::claim(number);
        if (!lock)
            continue;
        // The server names its display on stdout once it takes clients. It keeps its state when
        // its last client leaves: a reset re-initialises it and compiles its keymap anew with
        // xkbcomp, and whoever connects meanwhile waits for that (or, half connected, is cut off).
        server_->start("Xvfb", {QString(":%1").arg(number), "-displayfd", "1", "-noreset",
                                "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!server_->waitForStarted(kToolStartMs)) {
            why_ = "Xvfb does not start: " + server_->errorString().toStdString();
            return false;
        }
        QByteArray named;
        for (QDeadlineTimer until(kStartMs); !named.contains('\n');) {
            if (server_->waitForReadyRead(1000))
                named += server_->readAllStandardOutput();
            else if (server_->state() != QProcess::Running || until.hasExpired())
                break;
        }
        if (named.trimmed() == QByteArray::number(number)) {
            display_ = QString(":%1").arg(number);
            lock_ = std::move(lock);
            return true;
        }
        if (server_->state() == QProcess::Running) {
            server_->kill();
            server_->waitForFinished(kToolStartMs);
            why_ = "Xvfb on :" + std::to_string(number) + " did not come up within " +
                   std::to_string(kStartMs / 1000) + " s: " + said("Xvfb.log");
            return false;
        }
        // Another server holds the display's socket without a lock file (one of another mount
        // namespace sharing this network's sockets): the next number.
        passedOver = said("Xvfb.log");
        server_->waitForFinished(kToolStartMs);
    }
    why_ = "no free display from :" + std::to_string(kFirstDisplay) + " (" + passedOver + ")";
    return false;
}

void Desktop::startManager() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    // The manager is waited for by what it does to the screen, not by asking again and again: a
    // spy lists each change of the root window's properties as it happens. openbox takes the
    // screen (_NET_SUPPORTING_WM_CHECK), then loads its theme and fonts and sets its desktop up
    // (_NET_WORKAREA), then handles windows.
    QProcess spy;
    spy.setProcessEnvironment(env);
    spy.start("xprop", {"-root", "-spy"});
    if (!spy.waitForStarted(kToolStartMs)) {
        why_ = "xprop does not start: " + spy.errorString().toStdString();
        return;
    }
    manager_->setProcessEnvironment(env);
    manager_->setProcessChannelMode(QProcess::MergedChannels);
    manager_->setStandardOutputFile(logs_.filePath("openbox.log"));
    // Not a session's window manager: a session manager that the environment names (a test run
    // from a desktop's terminal) is none of its business.
    manager_->start("openbox", {"--sm-disable"});
    if (!manager_->waitForStarted(kToolStartMs)) {
        why_ = "openbox does not start: " + manager_->errorString().toStdString();
        return;
    }
    bool tookScreen = false;
    bool setUp = false;
    QByteArray seen;
    for (QDeadlineTimer until(kStartMs);;) {
        if (spy.waitForReadyRead(1000))
            seen += spy.readAllStandardOutput();
        for (qsizetype end = seen.indexOf('\n'); end >= 0; end = seen.indexOf('\n')) {
            const QByteArray line = seen.left(end);
            seen.remove(0, end + 1);
            // A spy that comes late lists what is already set, newest first.
            tookScreen =
                tookScreen || line.startsWith("_NET_SUPPORTING_WM_CHECK(WINDOW): window id");
            setUp = setUp || line.startsWith("_NET_WORKAREA(CARDINAL) =");
        }
        if (tookScreen && setUp)
            break;
        // The manager's end is noticed only when asked for.
        if (manager_->waitForFinished(0) || manager_->state() != QProcess::Running) {
            why_ = "openbox ended at its start on " + display_.toStdString() + ": " +
                   said("openbox.log");
            break;
        }
        if (spy.state() != QProcess::Running || until.hasExpired()) {
            why_ = "openbox did not " +
                   std::string(tookScreen ? "set its desktop up" : "take the screen") + " of " +
                   display_.toStdString() + " within " + std::to_string(kStartMs / 1000) +
                   " s (xprop " + (spy.state() == QProcess::Running ? "watched" : "ended") +
                   "): " + said("openbox.log");
            break;
        }
    }
    spy.kill();
    spy.waitForFinished(kToolStartMs);
}

std::string Desktop::said(const QString& logName) const {
    QFile log(logs_.filePath(logName));
    if (!log.open(QIODevice::ReadOnly))
        return "(no " + logName.toStdString() + ")";
    const std::string text = log.readAll().trimmed().toStdString();
    return text.empty() ? "(" + logName.toStdString() + " is empty)" : text;
}

Desktop::~Desktop() {
    for (QProcess* p : {manager_.get(), server_.get()}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
}

QProcessEnvironment Desktop::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // The offscreen platform's screen description means nothing to xcb.
    env.remove("QT_QPA_OFFSCREEN_CONFIG");
    return env;
}

Desktop::Result Desktop::run(const QString& program, const QStringList& args, int timeoutMs) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(kToolStartMs)) {
        r.out = p.errorString().toStdString();
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return r;
    }
    r.out = p.readAllStandardOutput().toStdString();
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

std::vector<unsigned long> Desktop::windows(const QString& titlePattern, bool hidden) const {
    std::vector<unsigned long> ids;
    QStringList args{"search"};
    if (!hidden)
        args << "--onlyvisible";
    const Result r = run("xdotool", args << "--name" << titlePattern);
    for (const QString& line : QString::fromStdString(r.out).split('\n', Qt::SkipEmptyParts))
        if (const unsigned long id = windowId(line))
            ids.push_back(id);
    return ids;
}

std::vector<unsigned long> Desktop::stacking() const {
    std::vector<unsigned long> ids;
    const QString out =
        QString::fromStdString(run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).out);
    const QRegularExpression hex("0x[0-9a-fA-F]+");
    for (auto it = hex.globalMatch(out.section('#', 1)); it.hasNext();)
        ids.push_back(windowId(it.next().captured()));
    return ids;
}

QStringList Desktop::states(unsigned long window) const {
    const QString out =
        QString::fromStdString(run("xprop", {"-id", QString::number(window), "_NET_WM_STATE"}).out);
    QStringList atoms;
    const QRegularExpression atom("_NET_WM_STATE_[A-Z_]+");
    for (auto it = atom.globalMatch(out); it.hasNext();)
        atoms << it.next().captured();
    return atoms;
}

bool Desktop::minimised(unsigned long window) const {
    return states(window).contains("_NET_WM_STATE_HIDDEN");
}

std::string Desktop::mapState(unsigned long window) const {
    const QString out =
        QString::fromStdString(run("xwininfo", {"-id", QString::number(window)}).out);
    const QRegularExpression state("Map State: (\\S+)");
    const auto m = state.match(out);
    return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

unsigned long Desktop::activeWindow() const {
    return windowId(QString::fromStdString(xdotool({"getactivewindow"})));
}

std::string Desktop::title(unsigned long window) const {
    std::string t = xdotool({"getwindowname", QString::number(window)});
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    return t;
}

QRect Desktop::client(unsigned long window) const {
    const QString info =
        QString::fromStdString(run("xwininfo", {"-id", QString::number(window)}).out);
    const auto number = [&](const char* label) {
        const auto m = QRegularExpression(QString(label) + ":\\s+(-?\\d+)").match(info);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

std::optional<QMargins> Desktop::frameEdges(unsigned long window) const {
    // "left, right, top, bottom" as the manager sets them.
    const QString set = QString::fromStdString(
        run("xprop", {"-id", QString::number(window), "_NET_FRAME_EXTENTS"}).out);
    QList<int> edge;
    for (const QString& part : set.section('=', 1).split(',', Qt::SkipEmptyParts))
        edge << part.trimmed().toInt();
    if (edge.size() != 4)
        return std::nullopt;
    return QMargins(edge[0], edge[2], edge[1], edge[3]);
}

QRect Desktop::frame(unsigned long window) const {
    const QRect c = client(window);
    const std::optional<QMargins> edges = frameEdges(window);
    return c.isEmpty() || !edges ? QRect() : c.marginsAdded(*edges);
}

void Desktop::drag(QPoint from, QPoint by) const {
    const QString x = QString::number(from.x());
    const QString y = QString::number(from.y());
    // As in clickAt: a synchronous move to where the pointer is already would wait for ever.
    run("xdotool", {"mousemove", x, QString::number(from.y() + 1), "mousemove", "--sync", x, y});
    QThread::msleep(300);
    run("xdotool", {"mousedown", "1"});
    QThread::msleep(300);
    constexpr int kSteps = 5;
    for (int step = 1; step <= kSteps; ++step) {
        const QPoint at = from + by * step / kSteps;
        run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(150);
    }
    QThread::msleep(500);
    run("xdotool", {"mouseup", "1"});
}

bool Desktop::dragCorner(unsigned long window, int dx, int dy) const {
    const QRect f = frame(window);
    if (f.isEmpty())
        return false;
    // Inside the corner piece of the bottom border, clear of its outer edge.
    drag(f.bottomRight() - QPoint(3, 2), {dx, dy});
    return true;
}

bool Desktop::dragTitleBar(unsigned long window, int dx, int dy) const {
    const QRect f = frame(window);
    const std::optional<QMargins> edges = frameEdges(window);
    if (f.isEmpty() || !edges)
        return false;
    // A third of the way along the title, where no button is, halfway down the bar.
    drag({f.left() + f.width() / 3, f.top() + edges->top() / 2}, {dx, dy});
    return true;
}

bool Desktop::clickCloseButton(unsigned long window) const {
    const QRect f = frame(window);
    const std::optional<QMargins> edges = frameEdges(window);
    if (f.isEmpty() || !edges)
        return false;
    // The window manager's buttons are squares as high as the title bar, the close button last.
    const int half = edges->top() / 2;
    clickAt(f.right() - edges->right() - half, f.top() + half);
    return true;
}

void Desktop::minimise(unsigned long window) const {
    run("xdotool", {"windowminimize", QString::number(window)});
}

void Desktop::restore(unsigned long window) const {
    run("xdotool", {"windowactivate", QString::number(window)});
}

void Desktop::clickAt(int x, int y) const {
    // xdotool waits for ever on a synchronous move to where the pointer already is (a second
    // click on the same place): the pointer first goes a pixel aside.
    run("xdotool", {"mousemove", QString::number(x), QString::number(y + 1), "mousemove", "--sync",
                    QString::number(x), QString::number(y), "click", "1"});
}

void Desktop::key(const QString& keys) const {
    run("xdotool", {"key", "--clearmodifiers", keys});
}

void Desktop::type(const QString& text, int delayMs) const {
    run("xdotool", {"type", "--delay", QString::number(delayMs), text}, 60000);
}

bool Desktop::shot(const std::filesystem::path& file) const {
    return run("import", {"-window", "root", QString::fromStdString(file.string())}).exitCode == 0;
}

} // namespace qel::test
