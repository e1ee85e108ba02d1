#include "testing/desktop/Desktop.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace qel::test {

namespace {

unsigned long windowId(const QString& text) {
    bool ok = false;
    const unsigned long id = text.trimmed().toULong(&ok, 0);
    return ok ? id : 0;
}

} // namespace

Desktop::Desktop() : server_(std::make_unique<QProcess>()), manager_(std::make_unique<QProcess>()) {
    // Test programs run side by side. The server takes the first display that no other server
    // holds and names it once it listens: choosing a free one here raced with another test, and two
    // tests then shared one screen, each with a window manager. It listens where clients look first
    // too (the abstract socket), so a display that a server of another folder tree holds there is
    // passed over rather than shared.
    server_->start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    if (!server_->waitForStarted(5000)) {
        why_ = "Xvfb does not start: " + server_->errorString().toStdString();
        return;
    }
    QByteArray named;
    for (QDeadlineTimer until(15000); !named.contains('\n') && !until.hasExpired();) {
        if (!server_->waitForReadyRead(static_cast<int>(until.remainingTime())))
            break;
        named += server_->readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = named.trimmed().toInt(&isNumber);
    if (!isNumber) {
        why_ = "Xvfb named no display: " + server_->readAllStandardError().trimmed().toStdString();
        return;
    }
    display_ = QString(":%1").arg(number);
    // The server answers only once it has set its screen up.
    for (QDeadlineTimer until(10000);
         run("xprop", {"-root", "_NET_NUMBER_OF_DESKTOPS"}).exitCode != 0; QThread::msleep(50))
        if (until.hasExpired()) {
            why_ = "Xvfb on " + display_.toStdString() + " does not answer";
            return;
        }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    manager_->setProcessEnvironment(env);
    // On a loaded machine openbox can take long to settle, give up at its start while the new
    // server is still busy, or hang there: it gets a second start and time, and its own words when
    // it fails.
    std::string managerSaid;
    for (int attempt = 0; attempt < 2; ++attempt) {
        manager_->start("openbox", {});
        if (!manager_->waitForStarted(5000)) {
            why_ = "openbox does not start: " + manager_->errorString().toStdString();
            return;
        }
        for (QDeadlineTimer until(30000);; QThread::msleep(50)) {
            const Result r = run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
            if (r.exitCode == 0 && r.out.find("window id") != std::string::npos)
                return;
            if (manager_->state() != QProcess::Running || until.hasExpired()) {
                if (manager_->state() == QProcess::Running) {
                    manager_->kill();
                    manager_->waitForFinished(2000);
                    managerSaid = "no window manager after 30 s (xprop: " + r.out + ")";
                }
                const std::string said = manager_->readAllStandardError().trimmed().toStdString();
                if (!said.empty())
                    managerSaid += (managerSaid.empty() ? "" : "; ") + said;
                break;
            }
        }
    }
    why_ = "openbox did not take the screen of " + display_.toStdString() + ": " + managerSaid;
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
    if (!p.waitForStarted(5000)) {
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
