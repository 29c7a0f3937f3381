// A second copy of the app, as far as the lock goes: exits 0 when it got the
// lock at the given path, 3 when it did not.
#include "base/process_wide.h"
#include "log/common_print.h"
#include "system/single_instance_lock.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const tw::ProcessWideInstance<tw::CommonPrint> log; // a refused lock is logged
    if (argc != 2)
        return 2;
    tw::SingleInstanceLock lock;
    return lock.acquire(QString::fromLocal8Bit(argv[1])) ? 0 : 3;
}
