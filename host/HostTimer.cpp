/*
 * Changes to interval, enablement or mode go through restart(), which stops the Qt timer and
 * starts it only if all three allow.
 */
#include "host/HostTimer.h"

namespace host {

HostTimer::HostTimer(QObject* parent, bool singleShot) : QObject(parent), singleShot_(singleShot) {
    timer_.setSingleShot(singleShot);
    connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

void HostTimer::setInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    restart();
}

void HostTimer::setEnabled(bool on) {
    if (on == enabled_)
        return;
    enabled_ = on;
    restart();
}

void HostTimer::setManual(bool manual) {
    manual_ = manual;
    restart();
}

void HostTimer::fire() {
    if (singleShot_) {
        // Cleared before the handler runs, so a handler calling setEnabled(true) counts as a
        // change and starts the timer again.
        enabled_ = false;
        timer_.stop();
    }
    if (onTimer)
        onTimer();
}

void HostTimer::restart() {
    timer_.stop();
    if (running() && !manual_)
        timer_.start(interval_);
}

} // namespace host
