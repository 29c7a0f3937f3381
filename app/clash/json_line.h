#pragma once

// One JSON object per line, read and written in one pass: the engine link's
// lines are small objects of plain names, texts and literals, thousands per
// second under load. What is plain (names and texts of printable ASCII
// without escapes; true, false, null) is taken as it is; every other value
// goes to the JSON parser or serializer, and a line of any other form is
// left whole to the JSON parser by the caller.
//
// Plain C++ and nlohmann JSON only: the engine stand-in reads the app's
// requests with it as well.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw::jsonline {

using Json = nlohmann::ordered_json;

// One member of the object, pointing into the line: its name, without
// quotes, and the text of its value.
struct Member {
    std::string_view name;
    std::string_view value;
};

// Goes through the members of the object that makes up a line, in order.
// Blanks around the object and its parts are allowed. A value's text is only
// delimited here, by its quotes and brackets: whoever uses it checks it by
// reading it with value() below.
class ObjectReader {
public:
    explicit ObjectReader(std::string_view line)
        : m_text(line) {}

    // The next member; none at the end of the object, or when the line is not
    // of the plain form (a name with escapes, a missing comma, ...).
    std::optional<Member> next();
    // The same in two steps, for a caller that reads a value where it stands
    // instead of having it delimited first: the next member's name, its
    // value left at position(); then either valueText(), as next() delimits it,
    // or valueEndsAt() with where the caller's reading of it ended.
    std::optional<std::string_view> nextName();
    std::optional<std::string_view> valueText();
    void valueEndsAt(std::size_t end);
    // True when the whole line was one object of the plain form and every
    // member has been read.
    bool complete();
    // True once the object's closing brace has been read, whatever follows
    // it; position() is then just past the brace.
    bool closed() const { return m_state == State::after; }
    std::size_t position() const { return m_at; }

private:
    enum class State { before, inside, atValue, after, failed };

    // Inline steps of the reading loops, defined beside them in json_line.cpp
    // (nothing else calls them).
    inline bool take(char c);
    inline std::optional<std::string_view> plainToken();
    std::nullopt_t failed();

    std::string_view m_text;
    std::size_t m_at = 0;
    State m_state = State::before;
};

// Reads a line of the compact form its own writer makes (no blanks, the
// members in a known order, each value a text or a literal) by its fixed
// parts. Each step gives none, and reads no further, when the line is not of
// that form there; the caller then leaves the line to ObjectReader.
class CompactReader {
public:
    explicit CompactReader(std::string_view line)
        : m_line(line) {}

    // Moves past `part` when the line goes on with it.
    bool skip(std::string_view part);
    // A plain text's JSON text (quotes included), moved past.
    std::optional<std::string_view> plainTextToken();
    // A text, as value() gives it, or a literal, moved past.
    std::optional<Json> textOrLiteral();
    // A plain text's JSON text or "null", when the line ends with it and "}".
    std::optional<std::string_view> lastPlainTextOrNull();

private:
    std::string_view m_line;
    std::size_t m_at = 0;
};

// A blank between the parts of a line.
bool isBlank(char c);

// The characters of a value's text, without quotes, when it is a plain text.
std::optional<std::string_view> plainText(std::string_view valueText);

// The text value whose opening quote is at `at`, found and decoded in one
// pass: its characters, as value() gives them, and `at` just past its
// closing quote. None, `at` left as it was, when it is no text or holds what
// only the parser judges (a Unicode escape, a control character, bytes that
// are not UTF-8): value() then decides.
std::optional<std::string> textAt(std::string_view line, std::size_t &at);

// A value from its text: literals and plain texts directly, anything else
// through the JSON parser. None when it is not one valid JSON value.
std::optional<Json> value(std::string_view valueText);

// The JSON text of a value (invalid UTF-8 replaced): literals and plain texts
// directly, anything else through the serializer.
std::string text(const Json &value);

} // namespace tw::jsonline
