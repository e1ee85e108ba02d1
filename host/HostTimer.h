#pragma once
// A window timer as the main window's commands expect it: it fires only while it is enabled and
// its interval is above 0 (a plain Qt timer at 0 would fire on every idle pass of the event
// loop), and setting a positive interval restarts its count. A timer put into manual mode never
// fires on its own: tests fire it by hand and read its interval.
#include <QObject>
#include <QTimer>

#include <functional>

namespace host {

class HostTimer : public QObject {
    Q_OBJECT
public:
    explicit HostTimer(QObject* parent = nullptr, bool singleShot = false);

    // The handler run on each tick; it must not throw.
    std::function<void()> onTimer;

    int interval() const { return interval_; }
    void setInterval(int ms);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Whether the timer would fire on its own now.
    bool running() const { return enabled_ && interval_ > 0; }

    void setManual(bool manual);
    // Runs the handler as a tick would (a one-shot timer disables itself first).
    void fire();

private:
    void restart();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = true;
    bool singleShot_ = false;
    bool manual_ = false;
};

} // namespace host
