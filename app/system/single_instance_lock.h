#pragma once

// An exclusive lock on "Tidewell.lock" in the support folder that keeps a
// second copy of the app from running. Taken once at start-up and held for the
// life of the process; the operating system releases it when the process ends.

#include <QString>

#include <memory>

namespace tw {

namespace platform {
class FileLock;
}

class SingleInstanceLock {
public:
    SingleInstanceLock();
    ~SingleInstanceLock();

    // True when this process now holds the lock (or already held it). False
    // when another process holds it or the file can't be made; the app then
    // ends quietly. The folder is created first, so a first run works.
    bool acquire();
    bool acquire(const QString &lockFilePath);

private:
    std::unique_ptr<platform::FileLock> m_lock;
};

// The one instance, made by the composition root (see base/process_wide.h).
SingleInstanceLock &singleInstanceLock();

} // namespace tw
