#pragma once

// Runs a job from a timer slot. An exception must not leave the slot (Qt
// ends the program then): it is logged with the job's kind and key, and the
// caller's timers go on as before.

#include <QString>

#include <functional>

namespace tw {

void runJob(const std::function<void()> &job, const char *kind, const QString &key);

} // namespace tw
