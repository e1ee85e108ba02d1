/*
 * Keeps progress in two halves: a State that changes at once under a mutex, and a Qt widget that
 * is built, stepped and dropped on the GUI thread. Opening, stepping and closing first update the
 * State, release the lock, then pass a lambda to onGui. Each lambda holds its own shared_ptr to
 * Shared, so one still queued can run after the ProgressWindow itself is destroyed.
 */
#include "ProgressWindow.h"
#include "platform/EventPump.h"
#include "platform/RefusedInput.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

namespace gwycom {

struct ProgressWindow::Shared {
    mutable std::mutex lock;
    State state;
    // QPointer turns null by itself when the widget is destroyed, so the null checks in the
    // lambdas cover that too.
    QPointer<QWidget> window; // GUI thread only
};

namespace {

QApplication* guiApp() {
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Runs f on the GUI thread: at once when already there, else queued.
template <class F> void onGui(F f) {
    QApplication* app = guiApp();
    if (!app)
        return;
    if (qel::onGuiThread())
        f();
    else
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

} // namespace

ProgressWindow::ProgressWindow() : shared_(std::make_shared<Shared>()) {}

ProgressWindow::~ProgressWindow() {
    close();
}

void ProgressWindow::open(const std::string& caption, int maximum) {
    {
        std::lock_guard g(shared_->lock);
        if (shared_->state.open)
            return;
        shared_->state = State{true, caption, maximum, 0};
    }
    onGui([s = shared_, caption, maximum] {
        if (s->window)
            return;
        auto* w = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowStaysOnTopHint);
        w->setObjectName("ProgressForm");
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setWindowTitle(QString::fromStdString(caption));
        w->setFixedSize(241, 100);
        auto* bar = new QProgressBar(w);
        bar->setObjectName("ProgressBar");
        bar->setGeometry(8, 32, 217, 16);
        bar->setRange(0, maximum);
        bar->setValue(0);
        bar->setTextVisible(false);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect r = screen->availableGeometry();
            // Half the fixed size: a screen centre of (960, 540) puts the top left corner at (840,
            // 490).
            w->move(r.center() - QPoint(120, 50));
        }
        // A transfer under way cannot stop at the person's word: its window stays until it ends.
        qel::keepShownUntilDone(w);
        s->window = w;
        w->show();
    });
}

void ProgressWindow::step() {
    {
        std::lock_guard g(shared_->lock);
        if (!shared_->state.open)
            return;
        if (shared_->state.position < shared_->state.maximum)
            ++shared_->state.position;
    }
    onGui([s = shared_] {
        if (!s->window)
            return;
        // The bar counts from its own value, one per queued step; the clamp matches the limit on
        // position.
        if (auto* bar = s->window->findChild<QProgressBar*>("ProgressBar"))
            bar->setValue(std::min(bar->value() + 1, bar->maximum()));
    });
}

void ProgressWindow::close() {
    {
        std::lock_guard g(shared_->lock);
        if (!shared_->state.open)
            return;
        // Caption, maximum and position stay readable through state() until the next open.
        shared_->state.open = false;
    }
    onGui([s = shared_] {
        if (QWidget* w = s->window) {
            // Cleared before the deferred deletion, so an open that runs next builds a new widget
            // instead of finding the dying one.
            s->window = nullptr;
            w->deleteLater();
        }
    });
}

ProgressWindow::State ProgressWindow::state() const {
    std::lock_guard g(shared_->lock);
    return shared_->state;
}

QWidget* ProgressWindow::widget() const {
    return shared_->window;
}

} // namespace gwycom
