// Errors found in the catalogue files, reported the way a compiler does so that
// editors and build logs point straight at the offending line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace l10n_gen {

struct SourcePos {
    std::string file;
    int line = 0;
};

class Diagnostics {
public:
    void error(const SourcePos &pos, const std::string &message);
    void error(const std::string &file, const std::string &message);

    bool hasErrors() const { return !m_lines.empty(); }
    const std::vector<std::string> &lines() const { return m_lines; }
    void print(std::ostream &out) const;

private:
    std::vector<std::string> m_lines;
};

// "text" in double quotes, for messages.
std::string inQuotes(const std::string &text);

} // namespace l10n_gen
