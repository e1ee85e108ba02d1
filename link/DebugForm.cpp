/*
 * Collects log lines in one text and shows them in a Qt window, or on standard error when no
 * window could be made. The form and its window share the state in Shared. Logging from another
 * thread changes the text under the lock and leaves the window's update to a queued call on the
 * GUI thread.
 */
#include "DebugForm.h"
#include "platform/EventPump.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace gwycom {

// Owned jointly by the form and the window, so a window whose deletion is still pending can use it
// after the form is gone.
struct TDebugForm::Shared {
    std::atomic<bool> logging{false};
    std::mutex lock;
    std::string text;
    QPointer<QWidget> window; // touched on the GUI thread only, except for the pointer read
    bool toStderr = true;
};

namespace {

using qel::onGuiThread;

class DebugWindow : public QWidget {
public:
    DebugWindow(QWidget* owner, std::shared_ptr<TDebugForm::Shared> shared)
        : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                             Qt::WindowStaysOnTopHint),
          shared_(std::move(shared)) {
        setObjectName("DebugForm");
        setWindowTitle("DebugForm");
        setGeometry(980, 85, 449, 294);
        QFont f = font();
        f.setPixelSize(11);
        setFont(f);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        edit_ = new QPlainTextEdit(this);
        edit_->setObjectName("DebugEdit");
        edit_->setReadOnly(true);
        edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(edit_);
    }
    void append(const QString& line) { edit_->appendPlainText(line); }
    void replaceAll(const QString& text) {
        edit_->setPlainText(text);
        edit_->moveCursor(QTextCursor::End);
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        // Once the user closes the log it stays off until the library is initialised again.
        shared_->logging = false;
        QWidget::closeEvent(e);
    }

private:
    std::shared_ptr<TDebugForm::Shared> shared_;
    QPlainTextEdit* edit_ = nullptr;
};

} // namespace

TDebugForm::TDebugForm(void* owner) : shared_(std::make_shared<Shared>()) {
    // Widgets may be created on the GUI thread only; elsewhere the window stays null and toStderr
    // stays true.
    if (onGuiThread()) {
        shared_->window = new DebugWindow(static_cast<QWidget*>(owner), shared_);
        shared_->toStderr = false;
    }
}

TDebugForm::~TDebugForm() {
    // Switched off first, so that later calls of log() return early while the window goes away.
    shared_->logging = false;
    if (QWidget* w = shared_->window) {
        if (onGuiThread())
            delete w;
        else
            w->deleteLater();
    }
}

void TDebugForm::switchLoggingOn() {
    shared_->logging = true;
    if (QWidget* w = shared_->window)
        w->show();
}

bool TDebugForm::loggingOn() const {
    // Relaxed order is enough because the flag guards no other data; the text has its own lock.
    return shared_->logging.load(std::memory_order_relaxed);
}

void TDebugForm::log(std::string_view line) {
    if (!loggingOn())
        return;
    std::lock_guard g(shared_->lock);
    bool trimmed = false;
    // Tested before the new line is added: at 31745 the text is cut to 15361, and the line then
    // comes on top.
    if (shared_->text.size() > TrimAbove) {
        shared_->text.erase(0, TrimCount);
        trimmed = true;
    }
    shared_->text.append(line);
    shared_->text.push_back('\n');
    if (shared_->toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        return;
    }
    QPointer<QWidget> w = shared_->window;
    if (!w)
        return;
    // The lines reach the window on its own thread, in the order they were logged (one queue).
    if (trimmed) {
        // The window still holds the part cut off, so it is refilled whole; the text already
        // contains the new line, which is therefore not appended again.
        QString all =
            QString::fromUtf8(shared_->text.data(), static_cast<qsizetype>(shared_->text.size()));
        if (all.endsWith('\n'))
            all.chop(1);
        // The window is the call's context object, so Qt drops the queued call if the window is
        // destroyed first.
        QMetaObject::invokeMethod(
            w, [w, all] { static_cast<DebugWindow*>(w.data())->replaceAll(all); },
            Qt::QueuedConnection);
    } else {
        // The line is copied because the caller's characters may be gone when the queued call
        // runs.
        QString l = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        QMetaObject::invokeMethod(
            w, [w, l] { static_cast<DebugWindow*>(w.data())->append(l); }, Qt::QueuedConnection);
    }
}

std::string TDebugForm::text() const {
    std::lock_guard g(shared_->lock);
    return shared_->text;
}

QWidget* TDebugForm::window() const {
    return shared_->window;
}

} // namespace gwycom
