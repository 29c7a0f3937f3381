/*
 * Lays out result rows as plain text columns. printTable turns each row into six cells, finds the
 * widest cell of each column in a first pass, then prints the header, a line of dashes and the
 * rows through one shared lambda. The small functions before it word the result cell.
 */
#include "table.h"

#include <algorithm>
#include <array>

namespace tw::bench {

std::string verdict(bool met) {
    return met ? "met" : "not met";
}

std::string notBuiltYet(const std::string &needs) {
    return "not built yet: needs " + needs;
}

std::string couldNotMeasure(const std::string &why) {
    return "could not measure: " + why;
}

namespace {

// Width on a terminal: UTF-8 continuation bytes take no column.
size_t columns(const std::string &text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::array<std::string, 6> cells(const Row &row) {
    // The indent is part of the cell, so the width pass counts it too.
    return {(row.detail ? "  " : "") + row.benchmark,
            row.app,
            row.baseline,
            row.ratio,
            row.goal,
            row.result};
}

} // namespace

void printTable(std::ostream &out, const std::vector<Row> &rows) {
    const std::array<std::string, 6> header = {"benchmark", "app",  "baseline",
                                               "ratio",     "goal", "result"};
    std::array<size_t, 6> width{};
    for (size_t c = 0; c < 6; ++c)
        width[c] = columns(header[c]);
    for (const Row &row : rows) {
        const auto text = cells(row);
        for (size_t c = 0; c < 6; ++c)
            width[c] = std::max(width[c], columns(text[c]));
    }
    const auto printLine = [&](const std::array<std::string, 6> &text) {
        std::string line;
        for (size_t c = 0; c < 6; ++c) {
            // No cell is wider than its column's width, so the unsigned subtraction can't wrap.
            // "app" in a column of width 8 is followed by 7 spaces; the last column gets no
            // padding.
            line += text[c];
            if (c + 1 < 6)
                line += std::string(width[c] - columns(text[c]) + 2, ' ');
        }
        out << line << '\n';
    };
    printLine(header);
    std::array<std::string, 6> rule;
    for (size_t c = 0; c < 6; ++c)
        rule[c] = std::string(width[c], '-');
    printLine(rule);
    for (const Row &row : rows)
        printLine(cells(row));
}

} // namespace tw::bench
