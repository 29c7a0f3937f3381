/*
 * Wraps one platform file lock: the first successful acquire takes it, later calls answer true at
 * once whatever path they name, and a failure is logged and given back as false.
 */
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
    // The result isn't looked at: a folder that can't be made shows up as a failed lock just
    // below.
    QDir().mkpath(QFileInfo(lockFilePath).absolutePath());
    const platform::Result<> locked = m_lock->acquire(lockFilePath.toStdString()); // UTF-8 here
    if (locked)
        return true;
    commonPrint().log(QStringLiteral("single instance lock not acquired: ") +
                      QString::fromStdString(locked.error()));
    return false;
}

SingleInstanceLock &singleInstanceLock() {
    return ProcessWide<SingleInstanceLock>::get();
}

} // namespace tw
