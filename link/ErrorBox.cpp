#include "LinkState.h"
#include "platform/EventPump.h"
#include "platform/Prompts.h"

#include <QApplication>

namespace gwycom {

namespace {
constexpr int kStyle = qel::mb::OKOnly | qel::mb::Critical;
}

void showErrorBox(const std::string& text) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || qel::onGuiThread()) {
        qel::msgBox(text, kStyle, "Error");
        return;
    }
    // A request thread must not wait on the user: the box appears on the GUI thread.
    QMetaObject::invokeMethod(
        app, [text] { qel::msgBox(text, kStyle, "Error"); }, Qt::QueuedConnection);
}

} // namespace gwycom
