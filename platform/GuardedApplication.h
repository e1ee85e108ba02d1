#pragma once
// The application object of every program with windows (the host and the test programs): no
// exception leaves Qt's event dispatch. An error that a slot or an event handler of any module of
// the process (host or plug-in) lets escape ends that handler only; its text is shown in a
// critical message box once the handler has returned, and the program goes on. Its windows draw
// with MenuBarFocusStyle.
#include <QApplication>

#include <string>

namespace qel {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);

    // Delivers the event; false when its handler failed with an exception.
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows the text of an error that ended an event handler, after the handler: one box at a time,
// errors meanwhile go to standard error only (a failing timer would otherwise pile boxes up).
void reportEventFailure(const std::string& text);

} // namespace qel
