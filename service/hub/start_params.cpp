#include "hub/start_params.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tw::service {
namespace {

constexpr int kMaxDepth = 128;

struct ParseError {
    std::string message;
    size_t offset; // byte offset the message refers to
};

struct Member;

// A parsed JSON value, kept only as far as the StartParams mapping needs it.
struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    std::string text; // string contents, number or literal text
    bool isInteger = false;
    size_t end = 0; // offset just past the value
    std::vector<Value> items;
    std::vector<Member> members;
    size_t close = 0; // offset of the closing bracket of an array or object
};

struct Member {
    std::string key;
    size_t keyEnd = 0;
    Value value;
};

class Parser {
public:
    explicit Parser(std::string_view text)
        : text_(text) {}

    Value parseDocument() {
        skipSpace();
        if (atEnd())
            fail("the body is empty or only blanks", text_.size());
        Value v = parseValue(0);
        skipSpace();
        if (!atEnd())
            fail("unexpected text after the value", pos_);
        return v;
    }

private:
    [[noreturn]] void fail(std::string message, size_t offset) {
        throw ParseError{std::move(message), offset};
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    void skipSpace() {
        while (!atEnd()) {
            char c = peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++pos_;
        }
    }

    Value parseValue(int depth) {
        if (atEnd())
            fail("the text ends where a value should start", pos_);
        switch (peek()) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"': {
            Value v;
            v.kind = Value::Kind::String;
            v.text = parseString();
            v.end = pos_;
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
            fail("a value was expected here", pos_);
        }
    }

    Value parseLiteral(std::string_view word, Value::Kind kind) {
        for (char c : word) {
            if (atEnd())
                fail("the text ends inside a word", pos_);
            if (peek() != c)
                fail("unknown word (only true, false and null are words in JSON)", pos_);
            ++pos_;
        }
        Value v;
        v.kind = kind;
        v.text = std::string(word);
        v.end = pos_;
        return v;
    }

    Value parseNumber() {
        size_t start = pos_;
        auto digit = [this] { return !atEnd() && peek() >= '0' && peek() <= '9'; };
        bool integer = true;
        if (peek() == '-')
            ++pos_;
        if (!digit())
            fail(atEnd() ? "the text ends inside a number" : "not a valid number", pos_);
        if (peek() == '0') {
            ++pos_;
            if (digit())
                fail("not a valid number (no leading zeros)", pos_);
        } else {
            while (digit())
                ++pos_;
        }
        if (!atEnd() && peek() == '.') {
            integer = false;
            ++pos_;
            if (!digit())
                fail(atEnd() ? "the text ends inside a number" : "not a valid number", pos_);
            while (digit())
                ++pos_;
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            integer = false;
            ++pos_;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++pos_;
            if (!digit())
                fail(atEnd() ? "the text ends inside a number" : "not a valid number", pos_);
            while (digit())
                ++pos_;
        }
        Value v;
        v.kind = Value::Kind::Number;
        v.isInteger = integer;
        v.text = std::string(text_.substr(start, pos_ - start));
        v.end = pos_;
        return v;
    }

    unsigned readHex4() {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd())
                fail("the text ends inside a string", pos_);
            char c = peek();
            unsigned d;
            if (c >= '0' && c <= '9')
                d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = unsigned(c - 'A' + 10);
            else
                fail("not a valid \\u escape (four hex digits expected)", pos_);
            value = value * 16 + d;
            ++pos_;
        }
        return value;
    }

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

    // Copies one UTF-8 sequence that starts at pos_, checking that it is valid.
    void copyUtf8(std::string &out) {
        auto byte = [this](size_t i) { return static_cast<unsigned char>(text_[i]); };
        unsigned char lead = byte(pos_);
        size_t length;
        uint32_t min;
        uint32_t cp;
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
            fail("not valid UTF-8", pos_);
        if (pos_ + length > text_.size())
            fail("not valid UTF-8", pos_);
        for (size_t i = 1; i < length; ++i) {
            unsigned char b = byte(pos_ + i);
            if ((b & 0xC0) != 0x80)
                fail("not valid UTF-8", pos_);
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail("not valid UTF-8", pos_);
        out.append(text_.substr(pos_, length));
        pos_ += length;
    }

    std::string parseString() {
        ++pos_; // opening quote
        std::string out;
        while (true) {
            if (atEnd())
                fail("the text ends inside a string", pos_);
            unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20)
                fail("a control character inside a string (it must be escaped)", pos_);
            if (c >= 0x80) {
                copyUtf8(out);
                continue;
            }
            if (c != '\\') {
                out += char(c);
                ++pos_;
                continue;
            }
            ++pos_;
            if (atEnd())
                fail("the text ends inside a string", pos_);
            char e = peek();
            ++pos_;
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
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    fail("an escaped surrogate without its pair", pos_);
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                        fail("an escaped surrogate without its pair", pos_);
                    pos_ += 2;
                    uint32_t low = readHex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("an escaped surrogate without its pair", pos_);
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("not a valid escape sequence", pos_ - 1);
            }
        }
    }

    Value parseArray(int depth) {
        if (depth > kMaxDepth)
            fail("nested too deeply", pos_);
        ++pos_;
        Value v;
        v.kind = Value::Kind::Array;
        skipSpace();
        if (!atEnd() && peek() == ']') {
            v.close = pos_++;
            v.end = pos_;
            return v;
        }
        while (true) {
            skipSpace();
            if (atEnd())
                fail("the text ends inside an array", pos_);
            if (peek() == ']')
                fail("a comma before the closing bracket", pos_);
            v.items.push_back(parseValue(depth));
            skipSpace();
            if (atEnd())
                fail("the text ends inside an array", pos_);
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                v.close = pos_++;
                v.end = pos_;
                return v;
            }
            fail("a comma or \"]\" was expected", pos_);
        }
    }

    Value parseObject(int depth) {
        if (depth > kMaxDepth)
            fail("nested too deeply", pos_);
        ++pos_;
        Value v;
        v.kind = Value::Kind::Object;
        skipSpace();
        if (!atEnd() && peek() == '}') {
            v.close = pos_++;
            v.end = pos_;
            return v;
        }
        while (true) {
            skipSpace();
            if (atEnd())
                fail("the text ends inside an object", pos_);
            if (peek() == '}')
                fail("a comma before the closing brace", pos_);
            if (peek() != '"')
                fail("an object key must be a string", pos_);
            Member member;
            member.key = parseString();
            member.keyEnd = pos_;
            skipSpace();
            if (atEnd())
                fail("the text ends inside an object", pos_);
            if (peek() != ':')
                fail("a colon was expected after the key", pos_);
            ++pos_;
            skipSpace();
            member.value = parseValue(depth);
            v.members.push_back(std::move(member));
            skipSpace();
            if (atEnd())
                fail("the text ends inside an object", pos_);
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == '}') {
                v.close = pos_++;
                v.end = pos_;
                return v;
            }
            fail("a comma or \"}\" was expected", pos_);
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// What a value is, for the messages: "a number (5)", "an array".
std::string describe(const Value &v) {
    switch (v.kind) {
    case Value::Kind::Null:
        return "null";
    case Value::Kind::Bool:
        return "a boolean (" + v.text + ")";
    case Value::Kind::Number:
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
        return StartParams{takeString(v.items[0], "the path (first element)"),
                           takeString(v.items[1], "the argument (second element)")};
    }
    if (v.kind != Value::Kind::Object) {
        throw ParseError{"the start parameters must be an object with \"path\" and \"arg\", not " +
                             describe(v),
                         v.end - 1};
    }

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
        if (slot->has_value())
            throw ParseError{"the key \"" + member.key + "\" appears twice", member.keyEnd - 1};
        *slot = takeString(member.value, "\"" + member.key + "\"");
    }
    if (!path)
        throw ParseError{"the key \"path\" is missing", v.end - 1};
    if (!arg)
        throw ParseError{"the key \"arg\" is missing", v.end - 1};
    return StartParams{*path, *arg};
}

std::string withPosition(std::string_view text, const ParseError &error) {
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
        return StartParamsRead{mapParams(document), {}};
    } catch (const ParseError &error) {
        return StartParamsRead{std::nullopt, withPosition(body, error)};
    }
}

} // namespace tw::service
