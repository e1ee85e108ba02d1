#pragma once
// For tests only: a private X desktop with a window manager, on which the real program meets what
// the offscreen platform never shows it: window frames, minimising and restoring through the window
// manager, maximising, focus moving between windows, real key and mouse events from the X server.
// An Xvfb server on a display of its own and openbox on it live as long as the object; xdotool,
// xprop and xwininfo act and look as a user's desktop would. The display is claimed as X servers
// claim theirs (its lock file in /tmp), far above the numbers desktops take, so that neither a
// user's desktop nor another test's shares it.
//
// Programs started through environment() draw on that display with Qt's xcb platform.
#include <QMargins>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProcess;

namespace qel::test {

class DisplayLock;

class Desktop {
public:
    // Starts the server and the window manager and waits until the manager has taken the screen
    // and set its desktop up, however long a busy machine takes (a watchdog of minutes ends the
    // wait). ok() tells whether that worked, why() what failed, with the programs' own words.
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const QString& display() const { return display_; }

    // The system environment with DISPLAY on this desktop and Qt's xcb platform, for a program
    // that is to show its windows here.
    QProcessEnvironment environment() const;

    struct Result {
        int exitCode = -1; // -1: did not start or did not end within the time
        std::string out;
    };
    // Runs a tool (xdotool, xprop, xwininfo, import) on this display and returns what it printed.
    // The time-out is a watchdog: a tool ended by it has not done its work.
    Result run(const QString& program, const QStringList& args, int timeoutMs = 60000) const;
    std::string xdotool(const QStringList& args) const { return run("xdotool", args).out; }

    // X window ids of the shown windows whose title matches the regular expression (xdotool's
    // search), oldest first; with hidden also those not mapped (minimised among them).
    std::vector<unsigned long> windows(const QString& titlePattern, bool hidden = false) const;
    // The client windows in the window manager's stacking order, bottom first.
    std::vector<unsigned long> stacking() const;
    // The window manager's state atoms of a window (_NET_WM_STATE_HIDDEN when minimised,
    // _NET_WM_STATE_MAXIMIZED_VERT/HORZ when maximised).
    QStringList states(unsigned long window) const;
    bool minimised(unsigned long window) const;
    // "IsViewable" when the window is mapped and shown, "IsUnMapped" when not.
    std::string mapState(unsigned long window) const;
    unsigned long activeWindow() const;
    std::string title(unsigned long window) const;

    // The window manager's frame of a window on the screen: the window with its title bar and
    // borders. Empty when the window is not known.
    QRect frame(unsigned long window) const;
    // What a person's hand does on the frame, at a person's pace: the button pressed on the lower
    // right corner (the window manager resizes) or in the title bar left of its buttons (it
    // moves), the pointer moved by (dx, dy) in steps, held there a moment and released. False
    // when the window has no frame.
    bool dragCorner(unsigned long window, int dx, int dy) const;
    bool dragTitleBar(unsigned long window, int dx, int dy) const;
    // The close button at the right end of the window's title bar, clicked; false when the window
    // has no frame.
    bool clickCloseButton(unsigned long window) const;
    // Through the window manager, as from a task bar: down, and back up with the keyboard.
    void minimise(unsigned long window) const;
    void restore(unsigned long window) const;

    // A real click at a point of the screen, and real keys to the window that has the keyboard.
    void clickAt(int x, int y) const;
    void key(const QString& keys) const;
    void type(const QString& text, int delayMs = 100) const;

    // A PNG of the whole screen.
    bool shot(const std::filesystem::path& file) const;

private:
    QRect client(unsigned long window) const;
    std::optional<QMargins> frameEdges(unsigned long window) const;
    void drag(QPoint from, QPoint by) const;
    bool startServer();
    void startManager();
    std::string said(const QString& logName) const;

    QString display_;
    std::string why_;
    QTemporaryDir logs_; // what the server and the manager print, read when they fail
    // Declared before the server: the display is let go only after the server has ended.
    std::unique_ptr<DisplayLock> lock_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> manager_;
};

} // namespace qel::test
