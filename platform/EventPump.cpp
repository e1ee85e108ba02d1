#include "platform/EventPump.h"

#include <QCoreApplication>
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

} // namespace qel
