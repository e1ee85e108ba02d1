#include "platform/RefusedInput.h"

#include "platform/Beep.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <mutex>

namespace qel {
namespace {

std::mutex& refusedHandlerLock() {
    static std::mutex lock;
    return lock;
}

std::function<void()>& refusedHandlerSlot() {
    static std::function<void()> handler;
    return handler;
}

class StayShown : public QObject {
public:
    StayShown(QWidget* window, std::function<void()> onClose)
        : QObject(window), window_(window), onClose_(std::move(onClose)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Close && event->spontaneous()) {
            // The command closes the window itself once it has ended; a window gone before that
            // would leave the person with nothing that says a command still runs.
            event->ignore();
            if (onClose_)
                onClose_();
            else
                tellInputRefused();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange && window_->isMinimized()) {
            // Brought back once the window system has finished minimising it.
            QTimer::singleShot(0, window_, [w = window_] {
                if (w->isMinimized())
                    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            });
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> onClose_;
};

} // namespace

void tellInputRefused() {
    std::function<void()> handler;
    {
        const std::lock_guard<std::mutex> hold(refusedHandlerLock());
        handler = refusedHandlerSlot();
    }
    if (handler)
        handler();
    else
        beep();
}

void setInputRefusedHandler(std::function<void()> handler) {
    const std::lock_guard<std::mutex> hold(refusedHandlerLock());
    refusedHandlerSlot() = std::move(handler);
}

void keepShownUntilDone(QWidget* window, std::function<void()> onClose) {
    if (window != nullptr)
        new StayShown(window, std::move(onClose)); // owned by window
}

} // namespace qel
