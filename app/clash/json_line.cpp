#include "clash/json_line.h"

namespace tw::jsonline {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A text's characters that need neither an escape nor a UTF-8 check.
bool isPlain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '\\' && c != '"';
}

bool isPlainText(std::string_view text) {
    for (const char c : text) {
        if (!isPlain(c))
            return false;
    }
    return true;
}

bool isText(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

} // namespace

std::optional<Member> ObjectReader::next() {
    switch (m_state) {
    case State::before:
        if (!take('{'))
            return fail();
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
            return fail();
        break;
    case State::after:
    case State::failed:
        return std::nullopt;
    }
    m_state = State::inside;
    const auto name = plainToken();
    if (!name || !take(':'))
        return fail();
    const auto value = valueToken();
    if (!value)
        return fail();
    return Member{*name, *value};
}

bool ObjectReader::complete() {
    if (m_state != State::after)
        return false;
    skipBlanks();
    return m_at == m_text.size();
}

std::optional<Member> ObjectReader::fail() {
    m_state = State::failed;
    return std::nullopt;
}

bool ObjectReader::take(char c) {
    skipBlanks();
    if (m_at == m_text.size() || m_text[m_at] != c)
        return false;
    ++m_at;
    return true;
}

void ObjectReader::skipBlanks() {
    while (m_at < m_text.size() && isBlank(m_text[m_at]))
        ++m_at;
}

std::optional<std::string_view> ObjectReader::plainToken() {
    if (!take('"'))
        return std::nullopt;
    const std::size_t start = m_at;
    while (m_at < m_text.size() && isPlain(m_text[m_at]))
        ++m_at;
    if (m_at == m_text.size() || m_text[m_at] != '"')
        return std::nullopt;
    return m_text.substr(start, m_at++ - start);
}

std::optional<std::string_view> ObjectReader::valueToken() {
    skipBlanks();
    const std::size_t start = m_at;
    int depth = 0;
    while (m_at < m_text.size()) {
        const char c = m_text[m_at];
        if (c == '"') {
            if (!skipText())
                return std::nullopt;
            if (depth == 0)
                break;
        } else if (c == '{' || c == '[') {
            ++depth;
            ++m_at;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break; // the end of the object itself
            ++m_at;
            if (--depth == 0)
                break;
        } else if (depth == 0 && (c == ',' || isBlank(c))) {
            break;
        } else {
            ++m_at;
        }
    }
    if (depth != 0 || m_at == start)
        return std::nullopt;
    return m_text.substr(start, m_at - start);
}

// From an opening quote to just past its closing quote.
bool ObjectReader::skipText() {
    ++m_at;
    for (; m_at < m_text.size(); ++m_at) {
        if (m_text[m_at] == '\\')
            ++m_at;
        else if (m_text[m_at] == '"')
            break;
    }
    if (m_at >= m_text.size())
        return false;
    ++m_at;
    return true;
}

std::optional<std::string_view> plainText(std::string_view valueText) {
    if (!isText(valueText))
        return std::nullopt;
    const std::string_view chars = valueText.substr(1, valueText.size() - 2);
    if (!isPlainText(chars))
        return std::nullopt;
    return chars;
}

std::optional<Json> value(std::string_view valueText) {
    if (const auto chars = plainText(valueText))
        return Json(std::string(*chars));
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

} // namespace tw::jsonline
