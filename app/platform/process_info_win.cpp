/*
 * Answers through the Win32 process calls, and ties children to this process by putting them all
 * into one job object, created on the first request.
 */
#include "platform/process_info.h"

#include <windows.h>

#include <string>

namespace tw::platform {

ProcessId currentProcessId() {
    return GetCurrentProcessId();
}

std::optional<std::uint32_t> processSessionId(ProcessId pid) {
    DWORD session = 0;
    if (!ProcessIdToSessionId(pid, &session))
        return std::nullopt;
    return session;
}

std::optional<std::uint32_t> currentSessionId() {
    return processSessionId(GetCurrentProcessId());
}

Result<> bindChildToProcessLifetime(ProcessId child) {
    const auto failed = [](const char *what) {
        return Failure{std::string(what) + " failed (" + std::to_string(GetLastError()) + ")"};
    };
    // One job for the life of the process; its handle closes when the process
    // ends, and the job then ends every process in it.
    static HANDLE job = [] {
        HANDLE h = CreateJobObjectW(nullptr, nullptr);
        if (h) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
            // Without this limit, closing the job's last handle would leave its processes running.
            info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            if (!SetInformationJobObject(h, JobObjectExtendedLimitInformation, &info,
                                         sizeof(info))) {
                // A job that lacks the limit would end nobody, so it counts as none. The
                // initialiser runs once: the null stays and later calls fail too.
                CloseHandle(h);
                h = nullptr;
            }
        }
        return h;
    }();
    if (!job)
        return failed("making the process's job");
    // Assigning a process to a job needs both of these rights on it.
    HANDLE process = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, child);
    if (!process)
        return failed("opening the child process");
    const BOOL joined = AssignProcessToJobObject(job, process);
    // Built before CloseHandle, which may overwrite the error code that failed() reads.
    const Result<> outcome = joined ? Result<>() : failed("adding the child to the job");
    CloseHandle(process);
    return outcome;
}

} // namespace tw::platform
