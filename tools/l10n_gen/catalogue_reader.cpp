/*
 * Reads a manifest and the key lists and tables it names into one Catalogue. readCatalogue goes
 * through the whole manifest first, recording the tables and registering each key list under its
 * name, and opens those files only afterwards. Their content passes through readLines, which
 * numbers the lines; key lines are then split by tokens and parseKeyKind, and table rows are taken
 * apart by parseRow. A malformed line is reported with its position and reading continues, so the
 * result can be partial. Rules that compare entries with each other, such as key order or missing
 * keys, are not checked here.
 */
#include "catalogue_reader.h"

#include "utf8.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace l10n_gen {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

struct Line {
    int number = 0;
    std::string text;
};

// Returns nullopt only when the file cannot be opened; an empty file gives an empty vector. Binary
// mode hands over the bytes unchanged, so line endings are treated the same on every platform.
std::optional<std::vector<Line>> readLines(const std::string &path, Diagnostics &diag) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diag.error(path, "cannot open the file");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string data = buffer.str();
    // Left in place, the UTF-8 byte-order mark would stick to the first word of the file and make
    // it an unknown directive or an invalid key.
    if (data.rfind("\xEF\xBB\xBF", 0) == 0)
        data.erase(0, 3);
    std::vector<Line> lines;
    std::size_t start = 0;
    int number = 0;
    // The <= lets the last piece through even when it is empty. For "a\nb\n" (size 4) the pieces
    // start at 0, 2 and 4; the one at 4 is empty and is dropped below, then start becomes 5 and
    // the loop ends.
    while (start <= data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        std::string text = data.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        ++number;
        // Drops only the empty piece after a final line feed. Empty lines in the middle stay.
        if (!(end == data.size() && text.empty()))
            lines.push_back({number, text});
        start = end + 1;
    }
    return lines;
}

// Splits at blanks and drops a trailing "# comment"; empty for blank and comment lines.
std::vector<std::string> tokens(const std::string &text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        // "#" opens a comment only at the start of a word: "a #b" gives "a", while "a#b" stays one
        // word.
        if (i >= text.size() || text[i] == '#')
            break;
        std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        out.push_back(text.substr(start, i - start));
    }
    return out;
}

// Characters that take no room on screen (joiners, direction marks, soft hyphen,
// byte-order mark): written as themselves they are lost on review and in editors.
bool isInvisible(char32_t cp) {
    return cp == 0x00AD || cp == 0x061C || cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x2064) ||
           (cp >= 0x2066 && cp <= 0x206F) || cp == 0xFEFF;
}

// Names are relative to the manifest's directory, not to the working directory; an absolute name
// replaces that base. Normalising is purely textual: "../x/keys" named in "l10n/manifest" becomes
// "x/keys" without touching the disk.
std::string resolvePath(const std::string &manifestPath, const std::string &name) {
    const std::filesystem::path base = std::filesystem::path(manifestPath).parent_path();
    return (base / name).lexically_normal().string();
}

// Fills entry as it goes, so after false it may hold a kind and some arguments and must be
// discarded, as readKeyList does.
bool parseKeyKind(const std::string &word, KeyEntry &entry) {
    if (word == "runtime") {
        entry.kind = KeyKind::runtime;
        return true;
    }
    const std::pair<const char *, KeyKind> kinds[] = {
        {"function(", KeyKind::function}, {"counted(", KeyKind::counted}, {"form(", KeyKind::form}};
    std::string prefix;
    for (const auto &[name, kind] : kinds)
        if (word.rfind(name, 0) == 0) {
            prefix = name;
            entry.kind = kind;
        }
    // Since a prefix ends in "(", a word ending in ")" is at least one character longer, so the
    // length below cannot wrap. For "function(a,b)" it is 13 - 9 - 1 = 3, which leaves "a,b".
    if (prefix.empty() || word.back() != ')')
        return false;
    std::string inner = word.substr(prefix.size(), word.size() - prefix.size() - 1);
    std::stringstream parts(inner);
    std::string param;
    while (std::getline(parts, param, ',')) {
        if (!isIdentifier(param))
            return false;
        entry.params.push_back(param);
    }
    // A counted text counts one thing.
    return entry.kind == KeyKind::function ? !entry.params.empty() : entry.params.size() == 1;
}

// Records in list.loaded whether the file could be opened; the checks skip a list for which it is
// false.
void readKeyList(KeyList &list, Diagnostics &diag) {
    const auto lines = readLines(list.path, diag);
    list.loaded = lines.has_value();
    if (!lines)
        return;
    for (const Line &line : *lines) {
        const std::vector<std::string> words = tokens(line.text);
        if (words.empty())
            continue;
        const SourcePos pos{list.path, line.number};
        KeyEntry entry;
        entry.key = words[0];
        entry.pos = pos;
        if (!isIdentifier(entry.key)) {
            diag.error(pos, "the key " + inQuotes(entry.key) +
                                " is not a name of ASCII letters, digits and \"_\"");
            continue;
        }
        // parseKeyKind runs only when there are exactly two words. A key standing alone keeps the
        // default kind of KeyEntry.
        if (words.size() > 2 || (words.size() == 2 && !parseKeyKind(words[1], entry))) {
            diag.error(pos, "after the key " + inQuotes(entry.key) +
                                " only \"runtime\", \"function(<argument>, ...)\", "
                                "\"counted(<argument>)\" or \"form(<argument>)\" may follow");
            continue;
        }
        // File order and duplicates are kept on purpose of the later checks: checkKeyList needs
        // both to report them.
        list.keys.push_back(entry);
    }
}

// Parses one row: key, blanks, "text", optional blanks and "# comment".
std::optional<Row> parseRow(const Line &line, const std::string &path, Diagnostics &diag) {
    const SourcePos pos{path, line.number};
    const std::string &s = line.text;
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    std::size_t keyStart = i;
    // Stopping at a quote as well keeps the key intact when the blanks are forgotten, so key"text"
    // gets the message about blanks below and not one about a bad key.
    while (i < s.size() && !isBlank(s[i]) && s[i] != '"')
        ++i;
    Row row;
    row.key = s.substr(keyStart, i - keyStart);
    row.pos = pos;
    if (!isIdentifier(row.key)) {
        diag.error(pos, "the key " + inQuotes(row.key) +
                            " is not a name of ASCII letters, digits and \"_\"");
        return std::nullopt;
    }
    const std::size_t blanksStart = i;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    if (i >= s.size() || s[i] != '"' || i == blanksStart) {
        diag.error(pos, "the key " + inQuotes(row.key) +
                            " must be followed by blanks and its text in double quotes");
        return std::nullopt;
    }
    ++i;
    // Distinguishes a text ended by its quote from one cut off by the end of the line.
    bool closed = false;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            closed = true;
            ++i;
            break;
        }
        if (c != '\\') {
            row.text += c;
            ++i;
            continue;
        }
        // A lone backslash at the end of the line leaves closed false and is reported as a missing
        // quote.
        if (i + 1 >= s.size())
            break;
        const char e = s[i + 1];
        if (e == '"' || e == '\\') {
            row.text += e;
            i += 2;
        } else if (e == 'u') {
            // i + 2 is at most s.size() after the test above, so substr cannot throw; near the end
            // of the line it just returns fewer than four characters, which the size test catches.
            const std::string hex = s.substr(i + 2, 4);
            if (hex.size() != 4 ||
                hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                diag.error(pos, "the text of " + inQuotes(row.key) +
                                    " has \\u without four hexadecimal digits");
                return std::nullopt;
            }
            // The digits were checked, so stoul cannot fail, and four of them reach at most
            // 0xFFFF. Characters beyond that must stand in the file as themselves, since surrogate
            // pairs are refused rather than combined.
            const auto cp = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                diag.error(pos, "the text of " + inQuotes(row.key) + " has \\u" + hex +
                                    ", a surrogate, which is no character");
                return std::nullopt;
            }
            appendUtf8(row.text, cp);
            // The backslash, the "u" and four digits.
            i += 6;
        } else {
            diag.error(pos, "the text of " + inQuotes(row.key) + " has the unknown escape \\" +
                                std::string(1, e) + " (known: \\\" \\\\ \\uXXXX)");
            return std::nullopt;
        }
    }
    if (!closed) {
        diag.error(pos, "the text of " + inQuotes(row.key) + " has no closing double quote");
        return std::nullopt;
    }
    while (i < s.size() && isBlank(s[i]))
        ++i;
    // An unescaped quote inside a text ends up here: in "a "b" c" the text closes after "a ", and
    // b is unexpected. A "#" may follow the closing quote directly.
    if (i < s.size() && s[i] != '#') {
        diag.error(pos, "unexpected characters after the text of " + inQuotes(row.key) +
                            " (a quote inside a text is written \\\")");
        return std::nullopt;
    }
    return row;
}

void readTable(TableEntry &table, Diagnostics &diag) {
    const auto lines = readLines(table.path, diag);
    table.loaded = lines.has_value();
    if (!lines)
        return;
    for (const Line &line : *lines) {
        // Used only to recognise blank and comment lines; the row itself is parsed from the raw
        // line.
        if (tokens(line.text).empty())
            continue;
        // Decoding comes before parsing so that stored texts are valid UTF-8. The whole line is
        // tested, so a bad byte in a trailing comment also costs the row.
        const auto codePoints = decodeUtf8(line.text);
        if (!codePoints) {
            diag.error(SourcePos{table.path, line.number}, "the line is not valid UTF-8");
            continue;
        }
        auto row = parseRow(line, table.path, diag);
        if (!row)
            continue;
        // Escapes are ASCII, so an invisible character in the line stands as itself.
        const auto invisible = std::find_if(codePoints->begin(), codePoints->end(), isInvisible);
        if (invisible != codePoints->end())
            diag.error(row->pos,
                       "the text of " + inQuotes(row->key) + " holds the invisible character " +
                           codePointName(*invisible) + " as itself; write it \\u" +
                           codePointName(*invisible).substr(2) + " so that it shows in the file");
        // The row is stored even when an invisible character was reported, otherwise checkTable
        // would also call its key missing. The move comes last because the message above still
        // reads the row.
        table.rows.push_back(std::move(*row));
    }
}

// Only registers the list; readKeyList fills it later. A list shared by several tables is thus
// read and checked once, but the map goes by the name as written, so two spellings of one path
// make two lists.
void addKeyList(Catalogue &catalogue, const std::string &name) {
    if (catalogue.keyLists.count(name))
        return;
    KeyList list;
    list.name = name;
    list.path = resolvePath(catalogue.manifestPath, name);
    catalogue.keyLists.emplace(name, list);
}

} // namespace

// Explicit ASCII ranges keep the result independent of the system's locale settings. A digit may
// not come first: "a1" passes and "1a" does not.
bool isIdentifier(const std::string &text) {
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

Catalogue readCatalogue(const std::string &manifestPath, Diagnostics &diag) {
    Catalogue catalogue;
    catalogue.manifestPath = manifestPath;
    const auto lines = readLines(manifestPath, diag);
    // The catalogue then holds nothing but the path, and no further messages about absent lines
    // are added.
    if (!lines)
        return catalogue;
    bool haveLocales = false;
    bool haveAccessors = false;
    for (const Line &line : *lines) {
        const std::vector<std::string> words = tokens(line.text);
        if (words.empty())
            continue;
        const SourcePos pos{manifestPath, line.number};
        const std::string &directive = words[0];
        if (directive == "locales") {
            if (haveLocales)
                diag.error(pos, "\"locales\" is given twice");
            // Set even when the line names nothing, so the message about a missing line does not
            // appear as well. A second line is reported but still replaces the first.
            haveLocales = true;
            catalogue.locales.assign(words.begin() + 1, words.end());
            catalogue.localesPos = pos;
            if (catalogue.locales.empty())
                diag.error(pos, "\"locales\" names no locale");
        } else if (directive == "accessors") {
            if (haveAccessors)
                diag.error(pos, "\"accessors\" is given twice");
            haveAccessors = true;
            if (words.size() != 3) {
                diag.error(pos, "expected \"accessors <key list> <locale>\"");
                // Leaves the accessor locale as it was; if that is empty, checkCatalogue stays
                // silent about it.
                continue;
            }
            catalogue.accessorKeyList = words[1];
            catalogue.accessorLocale = words[2];
            catalogue.accessorsPos = pos;
            addKeyList(catalogue, words[1]);
        } else if (directive == "table") {
            // Valid lines have exactly four words, or "except" as the fifth and at least one key
            // after it: "table de de.txt keys except a b" has seven words and excludes a and b.
            const bool hasExcept = words.size() > 4 && words[4] == "except";
            if (words.size() < 4 || (words.size() > 4 && !hasExcept) ||
                (hasExcept && words.size() == 5)) {
                diag.error(pos, "expected \"table <locale> <table file> <key list> "
                                "[except <key> ...]\"");
                continue;
            }
            TableEntry table;
            table.locale = words[1];
            table.fileName = words[2];
            table.path = resolvePath(manifestPath, words[2]);
            table.keyList = words[3];
            if (hasExcept)
                table.except.assign(words.begin() + 5, words.end());
            table.pos = pos;
            catalogue.tables.push_back(table);
            addKeyList(catalogue, words[3]);
        } else {
            diag.error(pos, "unknown line " + inQuotes(directive) +
                                " (expected \"locales\", \"accessors\" or \"table\")");
        }
    }
    if (!haveLocales)
        diag.error(manifestPath, "the \"locales\" line is missing");
    if (!haveAccessors)
        diag.error(manifestPath, "the \"accessors\" line is missing");

    // Runs after the whole manifest was read, when the lists are all registered. The reference is
    // needed so that the keys land in the catalogue and not in a copy.
    for (auto &[name, list] : catalogue.keyLists)
        readKeyList(list, diag);
    for (TableEntry &table : catalogue.tables)
        readTable(table, diag);
    return catalogue;
}

} // namespace l10n_gen
