/*
 * Builds argument lists for the Windows tools and turns their text output into values the caller
 * can act on. Listening process ids come from netstat text; tasklist rows become TaskEntry
 * records, which processesToEnd() narrows to the ids that fit taskkillPidCommand(). Numbers read
 * from tool output pass through parseDecimal(), so a malformed row drops out instead of yielding a
 * wrong id. The service command line is built only for a path that isSafeServicePath() accepts. No
 * state is kept between calls.
 */
#include "platform/windows_commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace tw::platform {

namespace {

// Stream extraction skips runs of blanks, so padded columns give no empty words and the '\r' of a
// CRLF line disappears.
std::vector<std::string> splitWhitespace(const std::string &line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// The whole text must be one number that fits 32 bits: "1234" gives 1234, while "12 K" stops at
// the blank and gives none, as do a sign, a leading blank or 4294967296.
std::optional<std::uint32_t> parseDecimal(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool endsWith(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Without the unsigned cast, a non-ASCII byte could reach tolower as a negative value, for which
// its behaviour is undefined.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// One CSV row: fields in double quotes, "" inside a field is a quote.
std::vector<std::string> splitCsvRow(const std::string &line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                // Skips the second quote of the pair, which would otherwise close the field:
                // "a""b" reads as a"b.
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here; an empty line therefore gives one
    // empty field.
    fields.push_back(field);
    return fields;
}

} // namespace

CommandLine scQueryCommand() {
    return {"sc", {"query", helper::kServiceName}};
}

bool scQueryShowsRunning(const std::string &output) {
    return output.find("RUNNING") != std::string::npos;
}

CommandLine netstatCommand() {
    return {"netstat", {"-ano"}};
}

std::vector<std::uint32_t> listeningPids(const std::string &output, std::uint16_t port) {
    std::vector<std::uint32_t> pids;
    const std::string suffix = ":" + std::to_string(port);
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        // UDP rows have no state column, so they split into four fields and fail the size test
        // below.
        const auto fields = splitWhitespace(line);
        // Proto, local address, foreign address, state, pid.
        if (fields.size() < 5 || fields[3] != "LISTENING" || !endsWith(fields[1], suffix))
            continue;
        const auto pid = parseDecimal(fields.back());
        // A process listening on both IPv4 and IPv6 has a row for each; its id is kept once.
        if (pid && std::find(pids.begin(), pids.end(), *pid) == pids.end())
            pids.push_back(*pid);
    }
    return pids;
}

CommandLine tasklistPidCommand(std::uint32_t pid) {
    return {"tasklist", {"/FI", "PID eq " + std::to_string(pid), "/FO", "CSV", "/NH"}};
}

CommandLine tasklistImageCommand(const std::string &imageFilter,
                                 std::optional<std::uint32_t> session) {
    CommandLine cmd{"tasklist", {"/FI", "IMAGENAME eq " + imageFilter}};
    // tasklist applies repeated /FI filters together, so the session narrows the image match
    // instead of replacing it.
    if (session) {
        cmd.args.push_back("/FI");
        cmd.args.push_back("SESSION eq " + std::to_string(*session));
    }
    cmd.args.insert(cmd.args.end(), {"/FO", "CSV", "/NH"});
    return cmd;
}

CommandLine taskkillPidCommand(std::uint32_t pid) {
    return {"taskkill", {"/PID", std::to_string(pid), "/F"}};
}

std::vector<TaskEntry> parseTasklistCsv(const std::string &output) {
    std::vector<TaskEntry> entries;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() != '"')
            continue;
        // "a.exe","4312","Console","1","52,340 K" gives five fields, as the comma inside quotes
        // doesn't split; the id is 4312 and the session 1.
        const auto fields = splitCsvRow(line);
        if (fields.size() < 2)
            continue;
        const auto pid = parseDecimal(fields[1]);
        if (!pid)
            continue; // the header row
        TaskEntry entry{fields[0], *pid, std::nullopt};
        if (fields.size() >= 4)
            entry.session = parseDecimal(fields[3]);
        entries.push_back(entry);
    }
    return entries;
}

// Equal sizes are checked first, since std::equal is given no end for b and would read past a
// shorter one.
bool sameImageName(const std::string &a, const std::string &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

bool imageNameStartsWith(const std::string &image, const std::string &prefix) {
    return image.size() >= prefix.size() && sameImageName(image.substr(0, prefix.size()), prefix);
}

std::vector<std::uint32_t> processesToEnd(const std::vector<TaskEntry> &entries,
                                          const std::string &image, bool prefix,
                                          std::uint32_t ownPid, std::uint32_t ownSession) {
    std::vector<std::uint32_t> pids;
    for (const auto &entry : entries) {
        const bool nameMatches =
            prefix ? imageNameStartsWith(entry.image, image) : sameImageName(entry.image, image);
        // An entry whose session could not be read compares unequal to any number, so a process of
        // unknown session is never selected.
        if (!nameMatches || entry.pid == ownPid || entry.session != ownSession)
            continue;
        if (std::find(pids.begin(), pids.end(), entry.pid) == pids.end())
            pids.push_back(entry.pid);
    }
    return pids;
}

bool isSafeServicePath(const std::string &path) {
    // Also keeps the reads of path[0] to path[2] below within the text.
    if (path.size() < 4)
        return false;
    // Absolute: drive letter ("C:\") or UNC ("\\server\share").
    const bool drive = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       (path[2] == '\\' || path[2] == '/');
    const bool unc = path[0] == '\\' && path[1] == '\\';
    if (!drive && !unc)
        return false;
    for (const char c : path) {
        // The cast lets UTF-8 bytes from 0x80 up pass; as negative chars they would count as
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
        switch (c) {
        case '"':
        case '%':
        case '!':
        case '^':
        case '&':
        case '|':
        case '<':
        case '>':
            return false;
        default:
            break;
        }
    }
    // A closing backslash would stand right before the escaped quote that ends the path in the
    // service command line and change how the quotes are read.
    return path.back() != '\\';
}

std::optional<std::string> serviceInstallCommandLine(const std::string &helperPath,
                                                     bool deleteFirst,
                                                     const std::string &serviceName) {
    if (!isSafeServicePath(helperPath))
        return std::nullopt;
    const std::string &name = serviceName;
    // cmd runs what follows && only after success, so the service is started only when sc create
    // has succeeded.
    std::vector<std::string> words{"/c"};
    if (deleteFirst)
        words.insert(words.end(), {"sc", "delete", name, "/force", "&&"});
    // binPath= "\"<path>\"": sc receives the path with its quotes and stores
    // it quoted in the service entry.
    words.insert(words.end(), {"sc", "create", name, "binPath=", "\"\\\"" + helperPath + "\\\"\"",
                               "start=", "auto", "&&", "sc", "start", name});
    // Words are joined by single blanks without further quoting: the path word brings its own
    // quotes, and sc expects its values as separate words after "binPath=" and "start=".
    std::string line;
    for (const auto &word : words) {
        if (!line.empty())
            line += ' ';
        line += word;
    }
    return line;
}

RelatedImages relatedImageNames(const std::string &executablePath) {
    const auto slash = executablePath.find_last_of("/\\");
    std::string file =
        slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    // The ending is cut in any letter case, so "Tidewell.EXE" also gives the base "Tidewell"; a
    // name without it is used whole.
    if (file.size() >= 4 && sameImageName(file.substr(file.size() - 4), ".exe"))
        file.resize(file.size() - 4);
    return {file, file + ".exe", file + "Core.exe", file + "HelperService.exe"};
}

bool shellExecuteSucceeded(std::intptr_t code) {
    return code > 32;
}

} // namespace tw::platform
