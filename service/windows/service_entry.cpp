// TidewellHelperService.exe: an own-process Windows service. It reports
// "running" once, serves the hub on 127.0.0.1:47890 and accepts only STOP,
// which ends its engine (bounded wait) and then the process. Started by hand
// it prints one "Error: " line and ends with exit code 1.
#include "hub/service_constants.h"
#include "hub/service_program.h"
#include "windows/control.h"
#include "windows/windows_text.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <vector>

using namespace tw::service;

namespace {

const wchar_t kServiceNameW[] = L"TidewellHelperService";

std::atomic<EngineSlot *> runningSlot{nullptr};

DWORD WINAPI controlHandler(DWORD control, DWORD, LPVOID, LPVOID) {
    switch (controlActionFor(control)) {
    case ControlAction::Stop:
        if (EngineSlot *slot = runningSlot.load())
            slot->stopEngineWithin(std::chrono::seconds(2));
        ExitProcess(0);
    case ControlAction::Acknowledge:
        return NO_ERROR;
    case ControlAction::Refuse:
        break;
    }
    return ERROR_CALL_NOT_IMPLEMENTED;
}

void serveHub() {
    ServiceProgram program = startServiceProgram();
    if (!program.server)
        ExitProcess(1);
    runningSlot = program.slot.get();
    program.server->serve();
}

void WINAPI serviceMain(DWORD argc, LPWSTR *argv) {
    std::vector<std::wstring> arguments(argv, argv + argc); // read, not used
    (void)arguments;

    SERVICE_STATUS_HANDLE handle =
        RegisterServiceCtrlHandlerExW(kServiceNameW, controlHandler, nullptr);
    if (!handle)
        return;
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = SERVICE_RUNNING;
    status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
    if (!SetServiceStatus(handle, &status))
        return;
    serveHub();
}

} // namespace

int main() {
    SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t *>(kServiceNameW), serviceMain},
                                    {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(table)) {
        DWORD code = GetLastError();
        std::fprintf(stderr,
                     "Error: StartServiceCtrlDispatcherW failed with system error %lu: %s "
                     "(this program runs only as the Windows service %s)\n",
                     code, systemMessage(code).c_str(), kServiceName);
        std::fflush(stderr);
        return 1;
    }
    return 0;
}
