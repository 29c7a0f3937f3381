#pragma once

// The harness's result table: one row per benchmark, detail rows indented
// below it.

#include <ostream>
#include <string>
#include <vector>

namespace tw::bench {

struct Row {
    std::string benchmark;
    std::string app = "-";
    std::string baseline = "-";
    std::string ratio = "-";
    std::string goal = "-";
    std::string result = "-";
    bool detail = false;
};

// What one benchmark gives: its rows, what made it fail to measure (the
// harness then exits non-zero) and reports of programs that print their own.
struct Outcome {
    std::vector<Row> rows;
    std::vector<std::string> failures;
    std::vector<std::string> reports;
};

// "met" or "not met".
std::string verdict(bool met);
std::string notBuiltYet(const std::string &needs);
std::string couldNotMeasure(const std::string &why);

void printTable(std::ostream &out, const std::vector<Row> &rows);

} // namespace tw::bench
