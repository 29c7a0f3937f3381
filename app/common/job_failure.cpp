/*
 * Runs a job and turns whatever it throws into one warning under tw.common.jobs, so control
 * returns to the caller normally whether the job succeeds or throws.
 */
#include "common/job_failure.h"

#include <QLoggingCategory>

#include <exception>

namespace tw {

Q_LOGGING_CATEGORY(lcJobs, "tw.common.jobs")

void runJob(const std::function<void()> &job, const char *kind, const QString &key) {
    try {
        job();
    } catch (const std::exception &e) {
        qCWarning(lcJobs).noquote() << "The" << kind << "job" << key << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcJobs).noquote()
            << "The" << kind << "job" << key << "failed with an error that is not an exception";
    }
}

} // namespace tw
