#include "platform/GuardedApplication.h"

#include <cstdio>
#include <exception>

#include "platform/MenuBarFocusStyle.h"
#include "platform/Prompts.h"

namespace qel {

namespace {

bool boxShown = false;

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Over the style Qt chose (by -style, the environment or the platform); the application owns
    // it. Made here, before any window, the host's windows and the plug-ins' share it.
    setStyle(new MenuBarFocusStyle(style()->name()));
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportEventFailure(error.what());
    } catch (...) {
        reportEventFailure("Unknown error");
    }
    return false;
}

void reportEventFailure(const std::string& text) {
    std::fprintf(stderr, "Error in an event handler: %s\n", text.c_str());
    if (boxShown || qApp == nullptr) {
        return;
    }
    boxShown = true;
    // Not from inside the failed handler: it may be a paint or a handler of the box's own owner.
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            struct Shown {
                ~Shown() { boxShown = false; }
            } shown;
            try {
                msgBox(text, mb::OKOnly | mb::Critical);
            } catch (...) {
                std::fprintf(stderr, "The error box itself failed\n");
            }
        },
        Qt::QueuedConnection);
}

} // namespace qel
