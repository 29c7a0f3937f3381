/*
 * Writes and reads the line format by which bench programs report to the harness. Lines that do
 * not fit the format are passed over, so programs may print other text in between.
 */
#include "figures.h"

#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace tw::bench {

namespace {

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Drops the carriage return of a CRLF line, which would otherwise stay in the last cell of
        // a row.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

} // namespace

void printFigure(std::ostream &out, const std::string &key, double value) {
    // The default six digits would turn 1234567.5 into 1.23457e+06.
    out << "figure " << key << ' ' << std::setprecision(12) << value << std::endl;
}

Figures parseFigures(const std::string &output) {
    Figures figures;
    for (const auto &line : lines(output)) {
        std::istringstream in(line);
        std::string word, key, number;
        if (!(in >> word >> key >> number) || word != "figure")
            continue;
        char *end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        // The whole word must be a number: "12.5" is kept, "12.5ms" is skipped.
        if (end && *end == '\0')
            figures[key] = value;
    }
    return figures;
}

std::vector<ReportedRow> parseRows(const std::string &output) {
    std::vector<ReportedRow> rows;
    for (const auto &line : lines(output)) {
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() != 7 || cells[0] != "row")
            continue;
        rows.push_back({cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    return rows;
}

} // namespace tw::bench
