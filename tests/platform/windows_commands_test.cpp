/*
 * Checks the text side of controlling Windows services and processes: the command lines built for
 * sc, tasklist, taskkill and cmd, and the reading of what such tools print. No test starts a
 * process; sample output goes in as strings, and the results are compared as command lines,
 * process ids or table rows. The pieces follow one path: list tasks, parse the rows, choose which
 * processes to end, then build the command that ends one.
 */
#include "platform/windows_commands.h"

#include <gtest/gtest.h>

using namespace tw::platform;

TEST(WindowsCommands, ServiceQueryAndRunningWord) {
    EXPECT_EQ(scQueryCommand(), (CommandLine{"sc", {"query", "TidewellHelperService"}}));
    // The state word sits among padding and before a carriage return, so the check has to find it
    // inside the line.
    EXPECT_TRUE(scQueryShowsRunning("        STATE              : 4  RUNNING \r\n"));
    EXPECT_FALSE(scQueryShowsRunning("        STATE              : 1  STOPPED \r\n"));
}

TEST(WindowsCommands, ListeningPidsReadOnlyListenersOfThePort) {
    // Most rows differ from a wanted one in a single point: 478901 merely begins with the port,
    // one row has 47890 only as its foreign port, one is an established connection, one has a
    // process id that is not a number, and the UDP row has no state at all.
    const std::string netstat =
        "\r\nActive Connections\r\n\r\n"
        "  Proto  Local Address          Foreign Address        State           PID\r\n"
        "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING       1000\r\n"
        "  TCP    127.0.0.1:47890        0.0.0.0:0              LISTENING       4242\r\n"
        "  TCP    [::1]:47890            [::]:0                 LISTENING       4242\r\n"
        "  TCP    127.0.0.1:478901       0.0.0.0:0              LISTENING       7\r\n"
        "  TCP    127.0.0.1:50000        127.0.0.1:47890        ESTABLISHED     8\r\n"
        "  TCP    127.0.0.1:47890        127.0.0.1:50000        ESTABLISHED     4242\r\n"
        "  TCP    127.0.0.1:47890        0.0.0.0:0              LISTENING       abc\r\n"
        "  UDP    0.0.0.0:47890          *:*                                    9\r\n";
    // Process 4242 listens on both the IPv4 and the IPv6 address but is reported once.
    EXPECT_EQ(listeningPids(netstat, 47890), (std::vector<std::uint32_t>{4242}));
    EXPECT_TRUE(listeningPids("", 47890).empty());
}

TEST(WindowsCommands, TasklistAndTaskkillArguments) {
    EXPECT_EQ(tasklistPidCommand(12),
              (CommandLine{"tasklist", {"/FI", "PID eq 12", "/FO", "CSV", "/NH"}}));
    // A session number adds a second /FI filter; std::nullopt below leaves that filter out.
    EXPECT_EQ(tasklistImageCommand("Tidewell*", 3u),
              (CommandLine{
                  "tasklist",
                  {"/FI", "IMAGENAME eq Tidewell*", "/FI", "SESSION eq 3", "/FO", "CSV", "/NH"}}));
    EXPECT_EQ(tasklistImageCommand("Tidewell.exe", std::nullopt),
              (CommandLine{"tasklist", {"/FI", "IMAGENAME eq Tidewell.exe", "/FO", "CSV", "/NH"}}));
    EXPECT_EQ(taskkillPidCommand(99), (CommandLine{"taskkill", {"/PID", "99", "/F"}}));
}

TEST(WindowsCommands, TasklistCsvRows) {
    // The memory column holds a comma inside its quotes, as in "80,120 K", so a row cannot be cut
    // at each comma. The heading and the INFO line give no entry, which leaves two rows.
    const std::string out = "\"Image Name\",\"PID\",\"Session Name\",\"Session#\",\"Mem Usage\"\r\n"
                            "\"Tidewell.exe\",\"100\",\"Console\",\"1\",\"80,120 K\"\r\n"
                            "\"TidewellCore.exe\",\"200\",\"Services\",\"0\",\"10,000 K\"\r\n"
                            "INFO: No tasks are running which match the specified criteria.\r\n";
    const auto rows = parseTasklistCsv(out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (TaskEntry{"Tidewell.exe", 100, 1u}));
    EXPECT_EQ(rows[1], (TaskEntry{"TidewellCore.exe", 200, 0u}));
}

TEST(WindowsCommands, ProcessesToEndSpareOwnProcessAndOtherSessions) {
    const std::vector<TaskEntry> rows{
        {"Tidewell.exe", 100, 1u}, // the app itself
        {"tidewell.EXE", 101, 1u}, // another copy, same session
        {"Tidewell.exe", 102, 2u}, // another customer's copy
        {"TidewellCore.exe", 200, 1u},       {"TidewellHelperService.exe", 300, 0u},
        {"Tidewell.exe", 103, std::nullopt},
    };
    // The last two arguments are the caller's own process id and session. Of the rows named
    // Tidewell.exe, 100 is the caller, 102 is in session 2 and 103 has no known session, so only
    // 101 is left; its different letter case does not matter.
    EXPECT_EQ(processesToEnd(rows, "Tidewell.exe", false, 100, 1),
              (std::vector<std::uint32_t>{101}));
    // With the flag set the name is a prefix, which adds TidewellCore.exe at 200. The helper at
    // 300 matches the prefix too but runs in session 0.
    EXPECT_EQ(processesToEnd(rows, "Tidewell", true, 100, 1),
              (std::vector<std::uint32_t>{101, 200}));
    // The name matches exactly here, yet session 0 is not the caller's session 1, so nothing is
    // chosen.
    EXPECT_TRUE(processesToEnd(rows, "TidewellHelperService.exe", false, 100, 1).empty());
}

TEST(WindowsCommands, ServiceInstallLineQuotesThePath) {
    const std::string path = R"(C:\Program Files (x86)\Tidewell\TidewellHelperService.exe)";
    // The path contains spaces. The outer quotes keep it one argument for sc, and the escaped
    // inner quotes become part of the stored binPath. The && starts the service only when creating
    // it succeeded.
    EXPECT_EQ(
        serviceInstallCommandLine(path, false).value(),
        R"(/c sc create TidewellHelperService binPath= "\"C:\Program Files (x86)\Tidewell\TidewellHelperService.exe\"" start= auto && sc start TidewellHelperService)");
    EXPECT_EQ(
        serviceInstallCommandLine(path, true).value(),
        R"(/c sc delete TidewellHelperService /force && sc create TidewellHelperService binPath= "\"C:\Program Files (x86)\Tidewell\TidewellHelperService.exe\"" start= auto && sc start TidewellHelperService)");
}

TEST(WindowsCommands, UnsafeServicePathsAreRefused) {
    // The path ends up inside a cmd line, where quotes, &, |, <, ^, % and ! have a meaning of
    // their own and a line break can end the command. The last three entries fail by their form
    // instead: a relative path, a folder and an empty text.
    for (const std::string path :
         {R"(C:\a"b\x.exe)", R"(C:\a&calc\x.exe)", R"(C:\%TEMP%\x.exe)", R"(C:\a|b\x.exe)",
          R"(C:\a^b\x.exe)", R"(C:\a<b\x.exe)", R"(C:\a!b\x.exe)", "C:\\a\nb\\x.exe",
          R"(relative\x.exe)", R"(C:\dir\)", ""}) {
        EXPECT_FALSE(serviceInstallCommandLine(path, false)) << path;
    }
    // Network paths and forward slashes are accepted, so the check is not limited to a drive
    // letter followed by backslashes.
    EXPECT_TRUE(isSafeServicePath(R"(\\server\share\TidewellHelperService.exe)"));
    EXPECT_TRUE(isSafeServicePath("C:/Tidewell/TidewellHelperService.exe"));
}

TEST(WindowsCommands, RelatedImageNamesFromExecutable) {
    const auto names = relatedImageNames(R"(C:\Program Files\Tidewell\Tidewell.exe)");
    EXPECT_EQ(names.base, "Tidewell");
    EXPECT_EQ(names.app, "Tidewell.exe");
    EXPECT_EQ(names.core, "TidewellCore.exe");
    EXPECT_EQ(names.helper, "TidewellHelperService.exe");
    // A path with forward slashes and no extension still gives a Windows image name, because .exe
    // is added to the base name.
    EXPECT_EQ(relatedImageNames("/opt/tidewell/bin/Tidewell").app, "Tidewell.exe");
}

TEST(WindowsCommands, ShellExecuteSuccessIsAbove32) {
    EXPECT_TRUE(shellExecuteSucceeded(42));
    // 33 and 32 lie on either side of the limit, so a comparison that is off by one fails here.
    EXPECT_TRUE(shellExecuteSucceeded(33));
    EXPECT_FALSE(shellExecuteSucceeded(32));
    EXPECT_FALSE(shellExecuteSucceeded(5)); // access denied: the prompt was declined
    EXPECT_FALSE(shellExecuteSucceeded(0));
}
