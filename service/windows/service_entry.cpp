// TidewellHelperService.exe: an own-process Windows service. It reports
// "running" once, serves the hub on 127.0.0.1:47890 and accepts only STOP,
// which ends its engine (bounded wait) and then the process. Started by hand
// it prints one "Error: " line and ends with exit code 1.
#include "hub/caller_check.h"
#include "hub/engine_process.h"
#include "hub/engine_slot.h"
#include "hub/http_server.h"
#include "hub/hub.h"
#include "hub/log_ring.h"
#include "hub/service_constants.h"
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
    if (EngineSlot *slot = runningSlot.load()) slot->stopEngineWithin(std::chrono::seconds(2));
    ExitProcess(0);
  case ControlAction::Acknowledge:
    return NO_ERROR;
  case ControlAction::Refuse:
    break;
  }
  return ERROR_CALL_NOT_IMPLEMENTED;
}

void serveHub() {
  const std::string folder = ownExecutableFolder();
  auto ring = std::make_shared<LogRing>();
  auto slot = std::make_shared<EngineSlot>(makeSystemLauncher(), ring);
  runningSlot = slot.get();

  HubOptions options;
  options.serviceDir = folder;
  options.port = kListenPort;
  options.callerCheck = makeSystemCallerCheck(folder + "\\" + kAppFileName);
  auto hub = std::make_shared<Hub>(options, slot, ring);
  HttpServer server(hub);
  std::string error;
  if (!server.bind(kListenPort, error)) {
    std::fprintf(stderr, "error binding to %s:%d: %s\n", kListenAddress, kListenPort,
                 error.c_str());
    std::fflush(stderr);
    ExitProcess(1);
  }
  server.serve();
}

void WINAPI serviceMain(DWORD argc, LPWSTR *argv) {
  std::vector<std::wstring> arguments(argv, argv + argc); // read, not used
  (void)arguments;

  SERVICE_STATUS_HANDLE handle =
      RegisterServiceCtrlHandlerExW(kServiceNameW, controlHandler, nullptr);
  if (!handle) return;
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = SERVICE_RUNNING;
  status.dwControlsAccepted = SERVICE_ACCEPT_STOP;
  if (!SetServiceStatus(handle, &status)) return;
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
