/*
 * Finds modal windows nobody answers by polling the active modal widget with a timer, which also
 * fires inside the nested event loop of exec(). A clock starts at the poll that first sees a
 * window, and the event filter restarts it on input. Past the limit, the poll reports a test
 * failure and closes the window.
 */
#include "testing/ModalWatchdog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace qel::test {

ModalWatchdog::ModalWatchdog(std::chrono::milliseconds limit) : limit_(limit) {
    qApp->installEventFilter(this);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start(250);
}

ModalWatchdog::~ModalWatchdog() {
    qApp->removeEventFilter(this);
}

std::string ModalWatchdog::describe(const QWidget* window) {
    QString name = window->objectName();
    if (name.isEmpty())
        name = QString::fromUtf8(window->metaObject()->className());
    QStringList texts;
    if (const auto* box = qobject_cast<const QMessageBox*>(window)) {
        texts << box->text();
        if (!box->informativeText().isEmpty())
            texts << box->informativeText();
    } else {
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
    }
    return (name + " \"" + window->windowTitle() + "\": " + texts.join(QStringLiteral(" / ")))
        .toStdString();
}

bool ModalWatchdog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // The press may go to a child widget such as a button, so its window is compared, not the
        // widget itself.
        if (modal_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == modal_.data())
            since_.restart();
        break;
    default:
        break;
    }
    return false;
}

void ModalWatchdog::look() {
    QWidget* modal = QApplication::activeModalWidget();
    // Going to no modal window counts as a change too; a deleted window reads as null here, so its
    // successor starts from zero.
    if (modal != modal_.data()) {
        modal_ = modal;
        since_.start();
        return;
    }
    if (modal == nullptr || since_.elapsed() < limit_.count())
        return;
    ADD_FAILURE() << "modal window " << describe(modal) << " stayed up unanswered for "
                  << limit_.count() / 1000 << " s; closed";
    // If the window survives the closing below, the next failure comes a full limit later, not at
    // the next 250 ms poll.
    since_.restart();
    // A message box closes by its escape button; a form that refuses to close is rejected.
    modal->close();
    if (modal->isVisible()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->hide();
    }
}

} // namespace qel::test
