#include "system/single_instance_lock.h"

#include "base/process_wide.h"

#include "log/common_print.h"
#include "platform/file_lock.h"
#include "system/app_path.h"

#include <QDir>
#include <QFileInfo>

namespace tw {

SingleInstanceLock::SingleInstanceLock()
    : m_lock(std::make_unique<platform::FileLock>()) {}

SingleInstanceLock::~SingleInstanceLock() = default;

bool SingleInstanceLock::acquire() {
    return acquire(appPath().lockFilePath());
}

bool SingleInstanceLock::acquire(const QString &lockFilePath) {
    if (m_lock->held())
        return true;
    QDir().mkpath(QFileInfo(lockFilePath).absolutePath());
    if (m_lock->acquire(lockFilePath.toStdString())) // std::string is UTF-8 here
        return true;
    commonPrint().log(QStringLiteral("single instance lock not acquired: ") +
                      QString::fromStdString(m_lock->error()));
    return false;
}

SingleInstanceLock &singleInstanceLock() {
    return ProcessWide<SingleInstanceLock>::get();
}

} // namespace tw
