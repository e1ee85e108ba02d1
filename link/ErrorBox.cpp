#include "LinkState.h"
#include "platform/EventPump.h"
#include "platform/Prompts.h"

#include <QApplication>

namespace gwycom {

void showErrorBox(const std::string& text) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const int style = qel::mb::OKOnly | qel::mb::Critical;
    if (!app || qel::onGuiThread()) {
        qel::msgBox(text, style, "Error");
        return;
    }
    // A request thread must not wait on the user: the box appears on the GUI thread.
    QMetaObject::invokeMethod(
        app, [text, style] { qel::msgBox(text, style, "Error"); }, Qt::QueuedConnection);
}

} // namespace gwycom
