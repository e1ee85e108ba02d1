#pragma once
// For the widget test main only: a modal window that stays up unanswered fails the running test,
// naming its title and texts, and is closed as Escape closes it (a message box by its Cancel, No
// or only button, a dialog rejected), so that no test program waits on a window nobody drives.
// "Unanswered" is counted from when the window became the active modal window, or last got a key
// or mouse press: a window a test drives at a person's pace is never taken for a forgotten one.
// The limit is a minute, far more than a loaded machine needs to open and answer a driven form;
// the drivers' own watchdogs (ModalDriver.h, ModalSteps.h) come first where one is used.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <string>

namespace qel::test {

class ModalWatchdog : public QObject {
public:
    static constexpr std::chrono::milliseconds kLimit{60000};

    // Watches the application's modal windows for the life of the object.
    explicit ModalWatchdog(std::chrono::milliseconds limit = kLimit);
    ~ModalWatchdog() override;
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;

    // "<class or objectName> \"<title>\": <text> / <text>...": what a failure names of a window.
    static std::string describe(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void look();

    std::chrono::milliseconds limit_;
    QTimer timer_;
    QPointer<QWidget> modal_;
    QElapsedTimer since_;
};

} // namespace qel::test
