#pragma once

// What bench programs print on standard output for the harness.
//
//   figure <key> <number>
//       one measurement of one run (the bench programs of this folder);
//   row<TAB>benchmark<TAB>app<TAB>baseline<TAB>ratio<TAB>goal<TAB>result
//       a finished table row (benchmarks of other areas that do their own
//       runs); "-" for an empty cell, result "met", "not met" or "-".
//
// Any other line is the program's own commentary and is not read.

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tw::bench {

using Figures = std::map<std::string, double>;

struct ReportedRow {
    std::string benchmark;
    std::string app;
    std::string baseline;
    std::string ratio;
    std::string goal;
    std::string result;
};

// Writes "figure <key> <value>" and flushes, so nothing is lost if the
// program is stopped right after.
void printFigure(std::ostream &out, const std::string &key, double value);
// The figures found in a program's output; a key given twice keeps the last.
Figures parseFigures(const std::string &output);
// The rows found in a program's output, in order; rows with a wrong number
// of cells are skipped.
std::vector<ReportedRow> parseRows(const std::string &output);

} // namespace tw::bench
