// Windows command-line quoting and the control table: plain functions that
// every platform builds, so they are checked on Linux too.
#include "windows/command_line.h"
#include "windows/control.h"

#include <gtest/gtest.h>

using namespace tw::service;

namespace {

TEST(HelperCommandLine, QuotesOneArgumentSoItReadsBackUnchanged) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"7890", L"7890"},         {L"", L"\"\""},
        {L"a b", L"\"a b\""},       {L"a\tb", L"\"a\tb\""},
        {L"a\"b", L"a\\\"b"},       {L"a\\\"b", L"a\\\\\\\"b"},
        {L"a\\b", L"a\\b"},         {L"a\\", L"a\\"},
        {L"a b\\", L"\"a b\\\\\""}, {L"a b\\\\", L"\"a b\\\\\\\\\""},
        {L"\"", L"\\\""},           {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
    };
    for (const auto &[argument, quoted] : cases)
        EXPECT_EQ(quoteWindowsArgument(argument), quoted);
    // Only the program path has a blank, so it gains quotes and the port stays bare.
    EXPECT_EQ(engineCommandLine(L"C:\\Program Files\\T\\TidewellCore.exe", L"7890"),
              L"\"C:\\Program Files\\T\\TidewellCore.exe\" 7890");
}

TEST(HelperServiceControl, StopsOnStopAnswersInterrogateRefusesTheRest) {
    EXPECT_EQ(controlActionFor(1), ControlAction::Stop);
    EXPECT_EQ(controlActionFor(4), ControlAction::Acknowledge);
    // 999 does not fit in a byte, so the code must be compared at full width.
    for (uint32_t code : {2u, 3u, 5u, 6u, 7u, 10u, 11u, 13u, 14u, 15u, 16u, 32u, 128u, 255u, 999u})
        EXPECT_EQ(controlActionFor(code), ControlAction::Refuse) << code;
}

} // namespace
