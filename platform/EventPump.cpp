#include "platform/EventPump.h"

#include <QApplication>
#include <QThread>

namespace qel {

namespace {
thread_local int pumpDepth = 0;
}

void pumpEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread())
        return;
    ++pumpDepth;
    struct Leave {
        ~Leave() { --pumpDepth; }
    } leave;
    QCoreApplication::processEvents();
}

bool insideEventPump() {
    return pumpDepth > 0;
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
