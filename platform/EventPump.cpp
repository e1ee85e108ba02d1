#include "platform/EventPump.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qel {

namespace {
thread_local int pumpDepth = 0;

struct InsidePump {
    InsidePump() { ++pumpDepth; }
    ~InsidePump() { --pumpDepth; }
    InsidePump(const InsidePump&) = delete;
    InsidePump& operator=(const InsidePump&) = delete;
};

// Wakes the waits that only sleep (no events, or not on the application's thread).
std::mutex wakeLock;
std::condition_variable wakeSignal;
uint64_t wakeCount = 0;

bool onApplicationThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

uint64_t wakesSoFar() {
    std::lock_guard g(wakeLock);
    return wakeCount;
}

} // namespace

void pumpEvents() {
    if (!onApplicationThread())
        return;
    InsidePump inside;
    // A pump keeps the windows painted during a short piece of work; a click or key taken in the
    // middle of it would act while the work is half done (inside a menu that is opening, say).
    // They stay queued and are taken once the work has returned.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool insideEventPump() {
    return pumpDepth > 0;
}

void waitUntil(const std::function<bool()>& done, WaitEvents events,
               std::chrono::milliseconds recheck) {
    if (events == WaitEvents::Run && onApplicationThread()) {
        if (done())
            return;
        // The thread sleeps in the event loop; an event, wakeWaits() (which wakes the loop) or
        // this timer ends each sleep, and the timer bounds how late a missed wake is noticed.
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(recheck);
        do {
            InsidePump inside;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } while (!done());
        return;
    }
    // Counted before asking, so that a wake coming between the question and the sleep is not lost.
    uint64_t seen = wakesSoFar();
    while (!done()) {
        std::unique_lock lk(wakeLock);
        wakeSignal.wait_for(lk, recheck, [&] { return wakeCount != seen; });
        seen = wakeCount;
    }
}

void wakeWaits() {
    {
        std::lock_guard g(wakeLock);
        ++wakeCount;
    }
    wakeSignal.notify_all();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (QAbstractEventDispatcher* loop = app->thread()->eventDispatcher())
            loop->wakeUp();
    }
}

bool postToGuiThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !work)
        return false;
    return QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool onGuiThread() {
    const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app != nullptr && QThread::currentThread() == app->thread();
}

} // namespace qel
