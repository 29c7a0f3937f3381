// The elevated install line run through the real cmd and sc (wine runs as an
// administrator): the service entry must hold the executable path quoted.
#include "platform/windows_commands.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace tw::platform;

namespace {

DWORD runCmd(const std::string &arguments) {
    std::string line = "cmd.exe " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
        return 9999;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

std::string imagePath(const std::string &service) {
    const std::string key = "SYSTEM\\CurrentControlSet\\Services\\" + service;
    char value[1024] = {};
    DWORD size = sizeof(value);
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) !=
        ERROR_SUCCESS)
        return "<none>";
    const LONG rc = RegQueryValueExA(handle, "ImagePath", nullptr, nullptr,
                                     reinterpret_cast<BYTE *>(value), &size);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS ? std::string(value) : "<unreadable>";
}

} // namespace

TEST(ServiceInstallLine, StoresTheExecutablePathQuoted) {
    const std::string service = "TwQuotedPathTest";
    const std::string path = R"(C:\Program Files (x86)\Tw Test\TidewellHelperService.exe)";
    runCmd("/c sc delete " + service);
    const auto line = serviceInstallCommandLine(path, false, service);
    ASSERT_TRUE(line.has_value());
    runCmd(*line); // "sc start" fails: there is no such executable
    EXPECT_EQ(imagePath(service), "\"" + path + "\"");

    // The reinstall line deletes first and creates the entry again.
    const std::string moved = R"(C:\Tidewell 2\TidewellHelperService.exe)";
    const auto again = serviceInstallCommandLine(moved, true, service);
    ASSERT_TRUE(again.has_value());
    runCmd(*again);
    EXPECT_EQ(imagePath(service), "\"" + moved + "\"");
    runCmd("/c sc delete " + service);
    EXPECT_EQ(imagePath(service), "<none>");
}
