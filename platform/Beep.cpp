/*
 * Sounds the bell or calls a handler in its place, with one mutex guarding the handler slot for
 * both public functions.
 */
#include "platform/Beep.h"

#include <QApplication>

#include <mutex>

namespace qel {
namespace {

std::mutex& handlerLock() {
    static std::mutex lock;
    return lock;
}

std::function<void()>& handlerSlot() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

void beep() {
    std::function<void()> handler;
    {
        const std::lock_guard<std::mutex> hold(handlerLock());
        // The copy is called after the lock is released, so a handler may call setBeepHandler()
        // without deadlocking.
        handler = handlerSlot();
    }
    if (handler) {
        handler();
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::beep();
    }
}

void setBeepHandler(std::function<void()> handler) {
    const std::lock_guard<std::mutex> hold(handlerLock());
    handlerSlot() = std::move(handler);
}

} // namespace qel
