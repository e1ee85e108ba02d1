/*
 * Passes a local path to QDesktopServices as a file URL.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace qel {

bool openWithDesktop(const std::filesystem::path& file) {
    // The cast gives null both without an instance and for a plain QCoreApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

} // namespace qel
