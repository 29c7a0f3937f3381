// The Windows service program started by hand (not by the service control
// manager): one "Error: " line on standard error and exit code 1.
#include "test_paths.h"

#include "hub/engine_process.h"
#include "hub/log_ring.h"
#include "windows/windows_text.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace tw::service;
using namespace tw::service::test;

namespace {

TEST(HelperServiceEntry, AHandStartPrintsOneErrorLineAndEndsWithCodeOne) {
    std::wstring program =
        wideFromUtf8(joinPath(ownExecutableFolder(), "TidewellHelperService.exe"));
    // TRUE makes both pipe handles inheritable, which the child needs to write into the pipe.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    // Takes the read end back out of inheritance, so the child receives only the write end.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW info{};
    info.cb = sizeof(info);
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdError = writeEnd;
    // CreateProcessW may write into its command line, hence a mutable string and not a literal.
    std::wstring commandLine = L"\"" + program + L"\"";
    PROCESS_INFORMATION created{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, nullptr, &info, &created));
    // While this copy stays open the pipe never breaks, and the read loop below would hang after
    // the child ends.
    CloseHandle(writeEnd);

    std::string output;
    char buffer[512];
    DWORD n = 0;
    // One read may bring only part of the line. The loop ends when ReadFile fails on the broken
    // pipe.
    while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
        output.append(buffer, n);
    CloseHandle(readEnd);
    // Waiting comes after reading, since a child blocked on a full pipe could not end.
    WaitForSingleObject(created.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(created.hProcess, &code);
    CloseHandle(created.hProcess);
    CloseHandle(created.hThread);

    EXPECT_EQ(code, 1u);
    EXPECT_EQ(output.rfind("Error: ", 0), 0u) << output;
    EXPECT_NE(output.find("1063"), std::string::npos) << output;
    // back() on an empty string is undefined, so stop here.
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), '\n');
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output; // one line
}

} // namespace
