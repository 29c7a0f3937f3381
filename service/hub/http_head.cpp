/*
 * Finds the end of an HTTP/1.x request head in received bytes and parses the head into method,
 * path, version and header fields. httpHeadLength only measures; readHttpHead does the checking
 * and stops at the first problem with a status and a text for the reply. The text given to
 * readHttpHead should end at its first blank line, the place httpHeadLength reports, because the
 * field loop looks at the first character of each line.
 */
#include "hub/http_head.h"

#include "hub/http_text.h"

#include <algorithm>

namespace tw::service {
namespace {

constexpr std::size_t kMaxFields = 64;

// Splits the head into lines, accepting "\r\n" and a bare "\n".
std::vector<std::string_view> headLines(std::string_view head) {
    // The lines are views into the caller's text, so they hold only as long as that text does.
    std::vector<std::string_view> lines;
    while (!head.empty()) {
        const auto lf = head.find('\n');
        std::string_view line = head.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos)
            break;
        head.remove_prefix(lf + 1);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

HttpHeadRead refuse(int status, std::string error) {
    HttpHeadRead read;
    read.status = status;
    read.error = std::move(error);
    return read;
}

bool hasControl(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without this cast; UTF-8 text therefore passes.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

} // namespace

// Gives nothing both for an absent field and for a repeated one; count() tells the two apart.
// Names are stored in lower case and compared exactly, so the argument must be lower case too.
std::optional<std::string> HttpHead::single(std::string_view lowerName) const {
    std::optional<std::string> value;
    for (const auto &[name, fieldValue] : fields) {
        if (name != lowerName)
            continue;
        if (value)
            return std::nullopt;
        value = fieldValue;
    }
    return value;
}

std::size_t HttpHead::count(std::string_view lowerName) const {
    return std::size_t(std::count_if(fields.begin(), fields.end(),
                                     [&](const auto &field) { return field.first == lowerName; }));
}

std::optional<std::size_t> httpHeadLength(std::string_view bytes) {
    // A blank line ends the head; blank lines before the request line are
    // skipped by the reader.
    std::size_t start = 0;
    // The skipped bytes still count in the result, which is measured from the start of the buffer.
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    for (std::size_t i = bytes.find('\n', start); i != std::string_view::npos;
         i = bytes.find('\n', i + 1)) {
        // For "GET / HTTP/1.1\r\n\r\n" the first line feed is at 15, the one of the blank line at
        // 17, and the length is 18.
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            return i + 2;
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n')
            return i + 3;
    }
    // No blank line has arrived yet, so the head is still incomplete.
    return std::nullopt;
}

HttpHeadRead readHttpHead(std::string_view text) {
    while (!text.empty() && (text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    const std::vector<std::string_view> lines = headLines(text);
    if (lines.empty())
        return refuse(400, "the request line is missing");

    HttpHead head;
    const std::string_view requestLine = lines.front();
    const auto firstSpace = requestLine.find(' ');
    const auto lastSpace = requestLine.rfind(' ');
    // Splitting at the first and last space leaves any extra space inside the target, where the
    // check further down refuses it.
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return refuse(400, "the request line is not \"method target version\"");
    const std::string_view method = requestLine.substr(0, firstSpace);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (!isToken(method))
        return refuse(400, "the method is not a token");
    // The length test comes first so that the indexed characters exist. "HTTP/2.0" has the right
    // shape and goes on to the 505 below, while "HTTP/2" gets 400.
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
        version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9')
        return refuse(400, "the protocol version is not HTTP/1.x");
    if (version[5] != '1')
        return refuse(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
    head.method = std::string(method);
    head.minorVersion = version[7] - '0';

    if (target.empty() || target.find_first_of(" \t") != std::string_view::npos ||
        hasControl(target))
        return refuse(400, "the request target is not valid");
    std::string_view path = target;
    if (target.front() != '/') {
        // The absolute form (http://host:port/path) is read; the authority
        // form (CONNECT) and "*" are not served.
        const auto scheme = lowerAscii(target.substr(0, std::min<std::size_t>(target.size(), 7)));
        if (scheme != "http://")
            return refuse(400, "the request target must be a path or an http address");
        const std::string_view rest = target.substr(7);
        const auto pathStart = rest.find_first_of("/?");
        const std::string_view authority = rest.substr(0, pathStart);
        if (authority.empty() || authority.find('@') != std::string_view::npos)
            return refuse(400, "the request target's host is not valid");
        head.authority = std::string(authority);
        path = pathStart == std::string_view::npos ? std::string_view("/") : rest.substr(pathStart);
        if (path.front() == '?')
            path = "/";
    }
    // Drops the query, so "/start?x=1" is kept as "/start"; percent escapes stay as they were
    // sent.
    head.path = std::string(path.substr(0, path.find('?')));

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // A leading blank would mark the line as a continuation of the one before.
        if (line.front() == ' ' || line.front() == '\t')
            return refuse(400, "folded header lines are not accepted");
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return refuse(400, "a header line is not \"name: value\"");
        const std::string_view value = trimBlanks(line.substr(colon + 1));
        // Also catches a carriage return within the value, since headLines removes just one at the
        // end of the line.
        if (hasControl(value))
            return refuse(400, "a header value holds a control character");
        // The 64th field is still stored; a well-formed 65th gets 431.
        if (head.fields.size() == kMaxFields)
            return refuse(431, "too many header fields");
        // Repeated fields are kept as separate entries in the order received, which single() and
        // count() depend on.
        head.fields.emplace_back(lowerAscii(line.substr(0, colon)), std::string(value));
    }
    HttpHeadRead read;
    read.head = std::move(head);
    return read;
}

} // namespace tw::service
