/*
 * Stores errors as finished lines in the order they are reported, prefixed with the file and,
 * where known, the line, until they are printed; quoting escapes nothing inside the text.
 */
#include "diagnostics.h"

#include <ostream>

namespace l10n_gen {

void Diagnostics::error(const SourcePos &pos, const std::string &message) {
    m_lines.push_back(pos.file + ":" + std::to_string(pos.line) + ": error: " + message);
}

void Diagnostics::error(const std::string &file, const std::string &message) {
    m_lines.push_back(file + ": error: " + message);
}

void Diagnostics::print(std::ostream &out) const {
    for (const std::string &line : m_lines)
        out << line << '\n';
}

std::string inQuotes(const std::string &text) {
    return "\"" + text + "\"";
}

} // namespace l10n_gen
