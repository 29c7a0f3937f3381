/*
 * Turns a request body into StartParams, or into one error message with a line and a column. A
 * strict recursive-descent JSON parser first builds a tree of Value nodes that carry byte offsets,
 * then mapParams picks the path and the argument out of that tree. A failure in either stage is
 * thrown as a ParseError with an offset, which readStartParams catches and withPosition converts.
 * The whole body must be valid JSON before its shape is looked at, so a syntax error near the end
 * is reported ahead of a missing key.
 */
#include "hub/start_params.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tw::service {
namespace {

// Bounds the recursion between parseValue, parseArray and parseObject, so a body of endless
// opening brackets gives an error rather than using up the stack. The outermost container has
// depth 1: 128 levels pass, the 129th fails.
constexpr int kMaxDepth = 128;

struct ParseError {
    std::string message;
    size_t offset; // byte offset the message refers to
};

// Value and Member contain each other; this works because std::vector may be declared with a type
// that is still incomplete.
struct Member;

// A parsed JSON value, kept only as far as the StartParams mapping needs it.
struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    std::string text; // string contents, number or literal text
    bool isInteger = false;
    // Errors about a value point at end - 1, its last byte. The parse functions set end after
    // consuming at least one byte, so that subtraction cannot wrap below zero.
    size_t end = 0; // offset just past the value
    std::vector<Value> items;
    std::vector<Member> members;
    size_t close = 0; // offset of the closing bracket of an array or object
};

struct Member {
    std::string key;
    // Offset just past the key's closing quote; the message for a doubled key points at keyEnd -
    // 1, the quote itself.
    size_t keyEnd = 0;
    Value value;
};

// One cursor, m_pos, moves forward through the text. A parse function is entered with the cursor
// on the first byte of its construct and leaves it just past the last one. The text is only
// viewed, so it must outlive the parser, while the Values returned own their strings.
class Parser {
public:
    explicit Parser(std::string_view text)
        : m_text(text) {}

    Value parseDocument() {
        skipSpace();
        if (atEnd())
            fail("the body is empty or only blanks", m_text.size());
        Value v = parseValue(0);
        skipSpace();
        // One value is the whole document: "{} x" fails here with offset 3.
        if (!atEnd())
            fail("unexpected text after the value", m_pos);
        return v;
    }

private:
    // Being noreturn lets callers end a branch with fail and leave variables such as the hex digit
    // or the sequence length unset there.
    [[noreturn]] void fail(std::string message, size_t offset) {
        throw ParseError{std::move(message), offset};
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Does no bounds check, so atEnd must have been ruled out first.
    char peek() const { return m_text[m_pos]; }

    void skipSpace() {
        while (!atEnd()) {
            char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++m_pos;
        }
    }

    Value parseValue(int depth) {
        if (atEnd())
            fail("the text ends where a value should start", m_pos);
        switch (peek()) {
        case '{':
            // Depth grows only on entering an object or array; their elements are parsed with the
            // depth of the container.
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"': {
            Value v;
            v.kind = Value::Kind::String;
            v.text = parseString();
            v.end = m_pos;
            return v;
        }
        case 't':
            return parseLiteral("true", Value::Kind::Bool);
        case 'f':
            return parseLiteral("false", Value::Kind::Bool);
        case 'n':
            return parseLiteral("null", Value::Kind::Null);
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return parseNumber();
            fail("a value was expected here", m_pos);
        }
    }

    Value parseLiteral(std::string_view word, Value::Kind kind) {
        // Comparing byte by byte makes the error point at the first wrong one: "trux" fails at
        // offset 3. A longer word such as "truex" passes here, and the caller then rejects the
        // extra "x".
        for (char c : word) {
            if (atEnd())
                fail("the text ends inside a word", m_pos);
            if (peek() != c)
                fail("unknown word (only true, false and null are words in JSON)", m_pos);
            ++m_pos;
        }
        Value v;
        v.kind = kind;
        v.text = std::string(word);
        v.end = m_pos;
        return v;
    }

    // Checks the JSON number grammar but never converts, so size and precision do not matter: the
    // digits are kept as written and serve only for messages.
    Value parseNumber() {
        size_t start = m_pos;
        auto digit = [this] { return !atEnd() && peek() >= '0' && peek() <= '9'; };
        bool integer = true;
        if (peek() == '-')
            ++m_pos;
        if (!digit())
            fail(atEnd() ? "the text ends inside a number" : "not a valid number", m_pos);
        // A leading zero must stand alone before any fraction or exponent: "0", "-0" and "0.5"
        // pass, "012" fails at offset 1.
        if (peek() == '0') {
            ++m_pos;
            if (digit())
                fail("not a valid number (no leading zeros)", m_pos);
        } else {
            while (digit())
                ++m_pos;
        }
        if (!atEnd() && peek() == '.') {
            integer = false;
            ++m_pos;
            // A point needs a digit behind it, so "1." is refused, as is an exponent without
            // digits below.
            if (!digit())
                fail(atEnd() ? "the text ends inside a number" : "not a valid number", m_pos);
            while (digit())
                ++m_pos;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            integer = false;
            ++m_pos;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_pos;
            if (!digit())
                fail(atEnd() ? "the text ends inside a number" : "not a valid number", m_pos);
            while (digit())
                ++m_pos;
        }
        Value v;
        v.kind = Value::Kind::Number;
        v.isInteger = integer;
        v.text = std::string(m_text.substr(start, m_pos - start));
        v.end = m_pos;
        return v;
    }

    // Expects the cursor just past the "u" and consumes exactly four digits of either case. "20AC"
    // builds up as 2, 32, 522, 8364, which is 0x20AC.
    unsigned readHex4() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd())
                fail("the text ends inside a string", m_pos);
            char c = peek();
            unsigned d;
            if (c >= '0' && c <= '9')
                d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = unsigned(c - 'A' + 10);
            else
                fail("not a valid \\u escape (four hex digits expected)", m_pos);
            value = value * 16 + d;
            ++m_pos;
        }
        return value;
    }

    // Encodes a code point in one to four bytes: 0x20AC takes the three-byte branch and gives E2
    // 82 AC. Surrogates are not checked here; parseString has to pair or reject them first.
    static void appendUtf8(std::string &out, uint32_t cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Copies one UTF-8 sequence that starts at m_pos, checking that it is valid.
    void copyUtf8(std::string &out) {
        auto byte = [this](size_t i) { return static_cast<unsigned char>(m_text[i]); };
        unsigned char lead = byte(m_pos);
        size_t length;
        uint32_t min;
        uint32_t cp;
        // The range starts at C2 because C0 and C1 could only introduce overlong forms of ASCII.
        // Bytes 80 to BF are continuation bytes and cannot lead, so they reach the failure branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            min = 0x80;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            min = 0x800;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            min = 0x10000;
            cp = lead & 0x07;
        } else
            fail("not valid UTF-8", m_pos);
        // Must come before the loop, since byte() reads without a bounds check and the sequence
        // may be cut off by the end of the text.
        if (m_pos + length > m_text.size())
            fail("not valid UTF-8", m_pos);
        for (size_t i = 1; i < length; ++i) {
            unsigned char b = byte(m_pos + i);
            if ((b & 0xC0) != 0x80)
                fail("not valid UTF-8", m_pos);
            cp = (cp << 6) | (b & 0x3F);
        }
        // Well-formed bits can still be an illegal code point: E0 80 80 decodes to 0, below the
        // minimum for three bytes, and ED A0 80 decodes to the surrogate D800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail("not valid UTF-8", m_pos);
        out.append(m_text.substr(m_pos, length));
        m_pos += length;
    }

    std::string parseString() {
        ++m_pos; // opening quote
        std::string out;
        while (true) {
            if (atEnd())
                fail("the text ends inside a string", m_pos);
            // Where char is signed, bytes from 0x80 up would be negative and would be mistaken for
            // control characters below.
            unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++m_pos;
                return out;
            }
            if (c < 0x20)
                fail("a control character inside a string (it must be escaped)", m_pos);
            if (c >= 0x80) {
                copyUtf8(out);
                continue;
            }
            if (c != '\\') {
                out += char(c);
                ++m_pos;
                continue;
            }
            ++m_pos;
            if (atEnd())
                fail("the text ends inside a string", m_pos);
            char e = peek();
            // The cursor is already past the escape letter when the switch runs, which is why the
            // default case reports m_pos - 1.
            ++m_pos;
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = readHex4();
                // A low surrogate is only valid as the second half of a pair, which the next
                // branch consumes, so meeting one here means it stands alone.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    fail("an escaped surrogate without its pair", m_pos);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (m_pos + 1 >= m_text.size() || m_text[m_pos] != '\\' ||
                        m_text[m_pos + 1] != 'u')
                        fail("an escaped surrogate without its pair", m_pos);
                    m_pos += 2;
                    uint32_t low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("an escaped surrogate without its pair", m_pos);
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("not a valid escape sequence", m_pos - 1);
            }
        }
    }

    Value parseArray(int depth) {
        if (depth > kMaxDepth)
            fail("nested too deeply", m_pos);
        ++m_pos;
        Value v;
        v.kind = Value::Kind::Array;
        skipSpace();
        // The empty array is handled before the loop, so a closing bracket where an element should
        // start can only follow a comma there: "[1,]" fails at offset 3.
        if (!atEnd() && peek() == ']') {
            v.close = m_pos++;
            v.end = m_pos;
            return v;
        }
        while (true) {
            skipSpace();
            if (atEnd())
                fail("the text ends inside an array", m_pos);
            if (peek() == ']')
                fail("a comma before the closing bracket", m_pos);
            v.items.push_back(parseValue(depth));
            skipSpace();
            if (atEnd())
                fail("the text ends inside an array", m_pos);
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == ']') {
                v.close = m_pos++;
                v.end = m_pos;
                return v;
            }
            fail("a comma or \"]\" was expected", m_pos);
        }
    }

    Value parseObject(int depth) {
        if (depth > kMaxDepth)
            fail("nested too deeply", m_pos);
        ++m_pos;
        Value v;
        v.kind = Value::Kind::Object;
        skipSpace();
        // As for arrays, "{}" is settled here so that the loop can treat a brace in place of a key
        // as a trailing comma.
        if (!atEnd() && peek() == '}') {
            v.close = m_pos++;
            v.end = m_pos;
            return v;
        }
        while (true) {
            skipSpace();
            if (atEnd())
                fail("the text ends inside an object", m_pos);
            if (peek() == '}')
                fail("a comma before the closing brace", m_pos);
            if (peek() != '"')
                fail("an object key must be a string", m_pos);
            Member member;
            member.key = parseString();
            member.keyEnd = m_pos;
            skipSpace();
            if (atEnd())
                fail("the text ends inside an object", m_pos);
            if (peek() != ':')
                fail("a colon was expected after the key", m_pos);
            ++m_pos;
            // parseValue does not skip blanks itself, so they have to be consumed before the call.
            skipSpace();
            member.value = parseValue(depth);
            // Members keep their source order and doubled keys are stored too; mapParams decides
            // which doubles matter.
            v.members.push_back(std::move(member));
            skipSpace();
            if (atEnd())
                fail("the text ends inside an object", m_pos);
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            if (peek() == '}') {
                v.close = m_pos++;
                v.end = m_pos;
                return v;
            }
            fail("a comma or \"}\" was expected", m_pos);
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

// What a value is, for the messages: "a number (5)", "an array".
std::string describe(const Value &v) {
    switch (v.kind) {
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Bool:
        return "a boolean (" + v.text + ")";
    case Value::Kind::Number:
        // The number appears as the client wrote it: 1e5 is reported as "a number (1e5)".
        return "a number (" + v.text + ")";
    case Value::Kind::String:
        return "a string";
    case Value::Kind::Array:
        return "an array";
    case Value::Kind::Object:
        return "an object";
    }
    return "a value";
}

// The second parameter opens the message, and the offset is the value's last byte. No conversion
// takes place: a number or null is an error, while an empty string is accepted.
std::string takeString(const Value &v, const std::string &what) {
    if (v.kind != Value::Kind::String)
        throw ParseError{what + " must be a string, not " + describe(v), v.end - 1};
    return v.text;
}

StartParams mapParams(const Value &v) {
    if (v.kind == Value::Kind::Array) {
        if (v.items.size() != 2) {
            throw ParseError{"the start parameters as an array must be exactly 2 strings "
                             "(path and argument), not " +
                                 std::to_string(v.items.size()) +
                                 (v.items.size() == 1 ? " value" : " values"),
                             v.end - 1};
        }
        // Braced initialisers are evaluated left to right, so when both elements are wrong the
        // path is the one reported.
        return StartParams{takeString(v.items[0], "the path (first element)"),
                           takeString(v.items[1], "the argument (second element)")};
    }
    if (v.kind != Value::Kind::Object) {
        throw ParseError{"the start parameters must be an object with \"path\" and \"arg\", not " +
                             describe(v),
                         v.end - 1};
    }

    // Optionals tell a key that was absent from one whose string is empty.
    std::optional<std::string> path;
    std::optional<std::string> arg;
    for (const auto &member : v.members) {
        std::optional<std::string> *slot = nullptr;
        if (member.key == "path")
            slot = &path;
        else if (member.key == "arg")
            slot = &arg;
        else
            continue;
        // Tested before the value's type, so {"path":"a","path":1} is reported as a doubled key
        // and not as a wrong type.
        if (slot->has_value())
            throw ParseError{"the key \"" + member.key + "\" appears twice", member.keyEnd - 1};
        *slot = takeString(member.value, "\"" + member.key + "\"");
    }
    // Missing keys point at the closing brace, and the path is reported first when both are
    // absent.
    if (!path)
        throw ParseError{"the key \"path\" is missing", v.end - 1};
    if (!arg)
        throw ParseError{"the key \"arg\" is missing", v.end - 1};
    return StartParams{*path, *arg};
}

std::string withPosition(std::string_view text, const ParseError &error) {
    // An offset equal to the text's size is normal: it means the text ended too early.
    size_t offset = std::min(error.offset, text.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // The column counts the bytes of the line up to and including the one the
    // message points at (for a value, its last byte); at the end of the text it
    // is the length of the last line.
    size_t column = offset - lineStart + (offset < text.size() ? 1 : 0);
    return error.message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

} // namespace

StartParamsRead readStartParams(std::string_view body) {
    try {
        Parser parser(body);
        Value document = parser.parseDocument();
        // Params are set with an empty error here, or left empty with a message in the handler.
        // Only ParseError is handled; anything else, such as a failed allocation, passes on to the
        // caller.
        return StartParamsRead{mapParams(document), {}};
    } catch (const ParseError &error) {
        return StartParamsRead{std::nullopt, withPosition(body, error)};
    }
}

} // namespace tw::service
