#include "platform/ModalMinimise.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace qel {
namespace {

bool isOrdinaryWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           type != Qt::Desktop;
}

// The windows that went down with a modal window, the modal one first. Restoring any of them
// restores them all; the group ends once all are back (or gone).
class Together {
public:
    bool start(QWidget* modal) {
        if (modal == nullptr || !modal->isVisible() || !modal->isMinimized() || !modal->isModal() ||
            !isOrdinaryWindow(modal)) {
            return false;
        }
        if (!group_.empty() && group_.front() == modal) {
            return true; // already down together
        }
        group_.clear();
        group_.emplace_back(modal);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != modal && w->isVisible() && !w->isMinimized() && isOrdinaryWindow(w)) {
                group_.emplace_back(w);
            }
        }
        restoring_ = true; // the minimises below are ours, not the user's
        for (size_t i = 1; i < group_.size(); ++i) {
            group_[i]->showMinimized();
        }
        restoring_ = false;
        return true;
    }

    // One of the group came back: the others follow, the modal window on top with the focus.
    void restored(QWidget* w) {
        if (restoring_ || group_.empty() || !inGroup(w)) {
            return;
        }
        const std::vector<QPointer<QWidget>> group = std::move(group_);
        group_.clear();
        restoring_ = true;
        for (size_t i = group.size(); i-- > 0;) {
            if (group[i] && group[i]->isVisible() && group[i]->isMinimized()) {
                group[i]->showNormal();
            }
        }
        restoring_ = false;
        if (QWidget* modal = group.front()) {
            modal->raise();
            modal->activateWindow();
        }
    }

private:
    bool inGroup(const QWidget* w) const {
        for (const QPointer<QWidget>& member : group_) {
            if (member == w) {
                return true;
            }
        }
        return false;
    }

    std::vector<QPointer<QWidget>> group_;
    bool restoring_ = false;
};

class ModalMinimiseFilter : public QObject {
public:
    explicit ModalMinimiseFilter(QObject* parent) : QObject(parent) {}

    Together& together() { return together_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType()) {
            return false;
        }
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) {
            return false;
        }
        if (!w->isMinimized()) {
            together_.restored(w);
            return false;
        }
        if (w->isModal()) {
            // After the window's own handling of the minimise, which may close it.
            QPointer<QWidget> window(w);
            QTimer::singleShot(0, this, [this, window] {
                if (window) {
                    together_.start(window);
                }
            });
        }
        return false;
    }

private:
    Together together_;
};

// The application's guard; null before the application exists and after it is gone.
QPointer<ModalMinimiseFilter>& installed() {
    static QPointer<ModalMinimiseFilter> filter;
    return filter;
}

void installModalMinimise() {
    QCoreApplication* app = QCoreApplication::instance();
    auto* filter = new ModalMinimiseFilter(app); // owned by the application
    app->installEventFilter(filter);
    installed() = filter;
}

} // namespace

bool minimiseTogether(QWidget* window) {
    ModalMinimiseFilter* filter = installed();
    return filter != nullptr && filter->together().start(window);
}

Q_COREAPP_STARTUP_FUNCTION(installModalMinimise)

} // namespace qel
