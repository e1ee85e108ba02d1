#include "host/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace host {

std::string SingleInstance::lockPath(const std::string& name) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + "/qelconfig-" + QString::number(::getuid());
    QDir().mkpath(dir);
    return (dir + "/" + QString::fromStdString(name) + ".lock").toStdString();
}

SingleInstance::SingleInstance(const std::string& name)
    : lock_(std::make_unique<QLockFile>(QString::fromStdString(lockPath(name)))) {
    // Age never makes a live instance's lock stale; a lock whose process is gone (or whose
    // number now belongs to another program) is stale at once.
    lock_->setStaleLockTime(0);
    acquired_ = lock_->tryLock(0) || lock_->error() != QLockFile::LockFailedError;
}

} // namespace host
