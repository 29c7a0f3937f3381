#include "clash/json_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tw::jsonline {

namespace {

// The reader's small steps run several times for every character of a line,
// thousands of lines a second: they are inlined into the loops that call them.
#define TW_JSONLINE_STEP [[gnu::always_inline]] inline

TW_JSONLINE_STEP bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

bool isBlank(char c) {
    return blank(c);
}

namespace {

// A text's characters that need neither an escape nor a UTF-8 check.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> table{};
    for (int byte = 0x20; byte < 0x80; ++byte)
        table[std::size_t(byte)] = byte != '\\' && byte != '"';
    return table;
}();

TW_JSONLINE_STEP bool isPlain(char c) {
    return kPlain[static_cast<unsigned char>(c)];
}

TW_JSONLINE_STEP bool isPlainText(std::string_view text) {
    for (const char c : text) {
        if (!isPlain(c))
            return false;
    }
    return true;
}

TW_JSONLINE_STEP bool isText(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

bool isContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The length of the UTF-8 character that starts `text` (its first byte is
// not ASCII), or 0 when it is not one the parser takes: no overlong forms,
// no surrogates, nothing past U+10FFFF.
std::size_t utf8Length(std::string_view text) {
    const auto at = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    const unsigned char lead = at(0);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(at(i)))
            return 0;
    }
    return length;
}

// Of eight bytes read as one little-endian word, a mark (the byte's high
// bit) at the first that is not plain: a quote, a backslash, a control
// character or not ASCII. Marks above the first may be wrong (a borrow
// carries into them); only the lowest is used.
TW_JSONLINE_STEP std::uint64_t firstSpecialMark(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto zeroByte = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    return zeroByte(word ^ (ones * '"')) | zeroByte(word ^ (ones * '\\')) |
           ((word - ones * 0x20) & ~word & highs) | (word & highs);
}

// Copies plain characters from `at` to `to` up to the first that is not
// (or `end`); both move past the run. A reply that carries JSON as a text has
// an escape every few bytes and megabytes of it a second: eight bytes are
// looked at in one step.
TW_JSONLINE_STEP void copyPlainRun(const char *&at, const char *const end, char *&to) {
    if constexpr (std::endian::native == std::endian::little) {
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            // The destination has room for the eight: decoding never
            // lengthens a text, so `to` trails `at` within a buffer as long
            // as the input.
            std::memcpy(to, &word, 8);
            const std::uint64_t mark = firstSpecialMark(word);
            if (mark == 0) {
                at += 8;
                to += 8;
                continue;
            }
            const int plain = std::countr_zero(mark) / 8;
            at += plain;
            to += plain;
            return;
        }
    }
    while (at < end && isPlain(*at))
        *to++ = *at++;
}

// Decodes a text's characters from `at` on, as the parser decodes them, into
// `out`: up to `end`, or, when `toQuote`, up to the first quote no backslash
// escapes. Gives where it stopped; null when it met what only the parser
// judges (a Unicode escape, a control character, UTF-8 it does not take, a
// bare quote when not `toQuote`). A text of tens of thousands of escapes (a
// reply that carries JSON as a text) is read here in one pass.
const char *decodeText(const char *at, const char *const end, bool toQuote, std::string &out) {
    // Never longer than what is left: written in place, then cut to size.
    out.assign(std::size_t(end - at), '\0');
    char *to = out.data();
    while (true) {
        copyPlainRun(at, end, to);
        if (at == end)
            break;
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '\\') {
            if (at + 1 == end)
                return nullptr;
            switch (at[1]) {
            case '"':
                *to++ = '"';
                break;
            case '\\':
                *to++ = '\\';
                break;
            case '/':
                *to++ = '/';
                break;
            case 'b':
                *to++ = '\b';
                break;
            case 'f':
                *to++ = '\f';
                break;
            case 'n':
                *to++ = '\n';
                break;
            case 'r':
                *to++ = '\r';
                break;
            case 't':
                *to++ = '\t';
                break;
            default:
                return nullptr;
            }
            at += 2;
        } else if (byte >= 0x80) {
            const std::size_t length =
                utf8Length(std::string_view(at, static_cast<std::size_t>(end - at)));
            if (length == 0)
                return nullptr;
            to = std::copy_n(at, length, to);
            at += length;
        } else if (byte == '"' && toQuote) {
            break;
        } else {
            return nullptr; // a control character or a bare quote
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return at;
}

// The characters of a text with escapes or UTF-8 in it, decoded; none when it
// holds what only the parser judges.
std::optional<std::string> escapedText(std::string_view chars) {
    std::string out;
    if (!decodeText(chars.data(), chars.data() + chars.size(), false, out))
        return std::nullopt;
    return out;
}

} // namespace

namespace {

TW_JSONLINE_STEP void skipBlanksAt(std::string_view text, std::size_t &at) {
    while (at < text.size() && blank(text[at]))
        ++at;
}

TW_JSONLINE_STEP bool takeAt(std::string_view text, std::size_t &at, char c) {
    skipBlanksAt(text, at);
    if (at == text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// From an opening quote to just past its closing quote: the first quote
// after it that an odd run of backslashes does not escape. Found with memchr,
// as an id or a text of kilobytes is passed over on every line.
bool skipTextAt(std::string_view text, std::size_t &at) {
    const char *const chars = text.data() + at + 1;
    const char *const end = text.data() + text.size();
    const char *from = chars;
    while (from < end) {
        const auto *quote =
            static_cast<const char *>(std::memchr(from, '"', static_cast<std::size_t>(end - from)));
        if (!quote)
            return false;
        const char *run = quote;
        while (run > chars && run[-1] == '\\')
            --run;
        if ((quote - run) % 2 == 0) {
            at = static_cast<std::size_t>(quote + 1 - text.data());
            return true;
        }
        from = quote + 1;
    }
    return false;
}

// The characters that delimit a value: quotes, brackets, commas and blanks.
constexpr std::array<bool, 256> kDelimiting = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : std::string_view("\"{}[], \t\n\r"))
        table[c] = true;
    return table;
}();

// A value's text, only delimited: by its quotes and brackets, or up to the
// next comma, blank or closing bracket.
std::optional<std::string_view> valueTokenAt(std::string_view text, std::size_t &at) {
    skipBlanksAt(text, at);
    const std::size_t start = at;
    int depth = 0;
    while (at < text.size()) {
        // Letters, digits and the like in one tight run: most of a large value.
        while (at < text.size() && !kDelimiting[static_cast<unsigned char>(text[at])])
            ++at;
        if (at == text.size())
            break;
        const char c = text[at];
        if (c == '"') {
            if (!skipTextAt(text, at))
                return std::nullopt;
            if (depth == 0)
                break;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++at;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break; // the end of the enclosing object or array
            ++at;
            if (--depth == 0)
                break;
        } else if (depth == 0 && (c == ',' || blank(c))) {
            break;
        } else {
            ++at;
        }
    }
    if (depth != 0 || at == start)
        return std::nullopt;
    return text.substr(start, at - start);
}

} // namespace

std::optional<Member> ObjectReader::next() {
    const auto name = nextName();
    if (!name)
        return std::nullopt;
    const auto text = valueText();
    if (!text)
        return std::nullopt;
    return Member{*name, *text};
}

std::optional<std::string_view> ObjectReader::nextName() {
    switch (m_state) {
    case State::before:
        if (!take('{'))
            return failed();
        if (take('}')) {
            m_state = State::after;
            return std::nullopt;
        }
        break;
    case State::inside:
        if (take('}')) {
            m_state = State::after;
            return std::nullopt;
        }
        if (!take(','))
            return failed();
        break;
    case State::atValue:
    case State::after:
    case State::failed:
        return std::nullopt;
    }
    const auto name = plainToken();
    if (!name || !take(':'))
        return failed();
    skipBlanksAt(m_text, m_at);
    m_state = State::atValue;
    return name;
}

std::optional<std::string_view> ObjectReader::valueText() {
    if (m_state != State::atValue)
        return std::nullopt;
    const auto text = valueTokenAt(m_text, m_at);
    if (!text)
        return failed();
    m_state = State::inside;
    return text;
}

void ObjectReader::valueEndsAt(std::size_t end) {
    if (m_state != State::atValue || end <= m_at || end > m_text.size()) {
        failed();
        return;
    }
    m_at = end;
    m_state = State::inside;
}

bool ObjectReader::complete() {
    if (m_state != State::after)
        return false;
    skipBlanksAt(m_text, m_at);
    return m_at == m_text.size();
}

std::nullopt_t ObjectReader::failed() {
    m_state = State::failed;
    return std::nullopt;
}

TW_JSONLINE_STEP bool ObjectReader::take(char c) {
    return takeAt(m_text, m_at, c);
}

TW_JSONLINE_STEP std::optional<std::string_view> ObjectReader::plainToken() {
    if (!take('"'))
        return std::nullopt;
    const std::size_t start = m_at;
    while (m_at < m_text.size() && isPlain(m_text[m_at]))
        ++m_at;
    if (m_at == m_text.size() || m_text[m_at] != '"')
        return std::nullopt;
    return m_text.substr(start, m_at++ - start);
}

bool CompactReader::skip(std::string_view part) {
    if (!m_line.substr(m_at).starts_with(part))
        return false;
    m_at += part.size();
    return true;
}

std::optional<std::string_view> CompactReader::plainTextToken() {
    if (m_at >= m_line.size() || m_line[m_at] != '"')
        return std::nullopt;
    const std::size_t end = m_line.find('"', m_at + 1);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view token = m_line.substr(m_at, end + 1 - m_at);
    if (!isPlainText(token.substr(1, token.size() - 2)))
        return std::nullopt;
    m_at = end + 1;
    return token;
}

std::optional<Json> CompactReader::textOrLiteral() {
    if (auto chars = textAt(m_line, m_at))
        return Json(std::move(*chars));
    if (skip("null"))
        return Json(nullptr);
    if (skip("true"))
        return Json(true);
    if (skip("false"))
        return Json(false);
    return std::nullopt;
}

std::optional<std::string_view> CompactReader::lastPlainTextOrNull() {
    if (m_line.substr(m_at) == "null}")
        return m_line.substr(m_at, 4);
    const std::size_t at = m_at;
    const auto token = plainTextToken();
    if (!token || m_line.substr(m_at) != "}") {
        m_at = at;
        return std::nullopt;
    }
    return token;
}

std::optional<std::string_view> plainText(std::string_view valueText) {
    if (!isText(valueText))
        return std::nullopt;
    const std::string_view chars = valueText.substr(1, valueText.size() - 2);
    if (!isPlainText(chars))
        return std::nullopt;
    return chars;
}

std::optional<std::string> textAt(std::string_view line, std::size_t &at) {
    if (at >= line.size() || line[at] != '"')
        return std::nullopt;
    const char *const end = line.data() + line.size();
    std::string out;
    const char *const stop = decodeText(line.data() + at + 1, end, true, out);
    if (!stop || stop == end)
        return std::nullopt; // no closing quote: not a text
    at = std::size_t(stop - line.data()) + 1;
    return out;
}

std::optional<Json> value(std::string_view valueText) {
    if (const auto chars = plainText(valueText))
        return Json(std::string(*chars));
    if (isText(valueText)) {
        if (auto chars = escapedText(valueText.substr(1, valueText.size() - 2)))
            return Json(std::move(*chars));
    }
    const std::string_view text = valueText;
    if (text == "true")
        return Json(true);
    if (text == "false")
        return Json(false);
    if (text == "null")
        return Json(nullptr);
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::string text(const Json &value) {
    if (value.is_null())
        return "null";
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_string()) {
        const auto &chars = value.get_ref<const std::string &>();
        if (isPlainText(chars))
            return '"' + chars + '"';
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

#undef TW_JSONLINE_STEP

} // namespace tw::jsonline
