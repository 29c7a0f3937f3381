/*
 * Checks how a request body becomes the path and argument of a start, or an error that says what
 * is wrong and where. Each body goes through readStartParams, whose result holds either params or
 * an error text. Two tables cover accepted and refused bodies, and two further tests take an
 * embedded NUL and extreme nesting. The refused bodies are compared with the whole message, so a
 * change of wording or of position counting in the parser shows up here.
 */
#include "hub/start_params.h"

#include <gtest/gtest.h>

using tw::service::readStartParams;

namespace {

// An accepted body and the two strings it must give, already unescaped. The expected values are C
// strings, so a value with a NUL inside cannot be listed here.
struct Good {
    const char *body;
    const char *path;
    const char *arg;
};

TEST(HelperStartParams, ReadsObjectAndArrayForms) {
    const Good cases[] = {
        {R"({"path":"C:\\app\\TidewellCore.exe","arg":"5000"})", "C:\\app\\TidewellCore.exe",
         "5000"},
        {R"({"arg":"1","path":"p"})", "p", "1"},
        {" \r\n\t{\"path\":\"p\",\"arg\":\"1\"}\n ", "p", "1"},
        {R"({"path":"p","arg":"1","extra":{"deep":[1,2,{"x":null}]},"n":-1.5e3})", "p", "1"},
        {R"({"x":1,"x":2,"path":"p","arg":"1"})", "p", "1"}, // unknown keys may repeat
        {R"(["p","1"])", "p", "1"},
        {R"({"path":"\u00e9\ud83d\ude00\/\"\\","arg":"\t"})", "\xC3\xA9\xF0\x9F\x98\x80/\"\\",
         "\t"},
        {"{\"path\":\"caf\xC3\xA9\",\"arg\":\"\"}", "caf\xC3\xA9", ""},
    };
    for (const auto &c : cases) {
        auto read = readStartParams(c.body);
        // Must be an ASSERT: the next lines dereference params.
        ASSERT_TRUE(read.params.has_value()) << c.body << " -> " << read.error;
        EXPECT_EQ(read.params->path, c.path) << c.body;
        EXPECT_EQ(read.params->arg, c.arg) << c.body;
    }
}

TEST(HelperStartParams, KeepsAnEscapedNulForTheStartToRefuse) {
    auto read = readStartParams(R"({"path":"a\u0000b","arg":"1"})");
    // The explicit length 3 keeps the NUL and the b; built from the literal alone, the expected
    // string would end after the a.
    ASSERT_TRUE(read.params.has_value());
    EXPECT_EQ(read.params->path, std::string("a\0b", 3));
}

struct Bad {
    const char *body;
    const char *message; // the whole message, position included
};

TEST(HelperStartParams, ExplainsWhatIsWrongAndWhere) {
    const Bad cases[] = {
        {"", "the body is empty or only blanks at line 1 column 0"},
        {"   \n  ", "the body is empty or only blanks at line 2 column 2"},
        {R"({"path":"p"})", "the key \"arg\" is missing at line 1 column 12"},
        {R"({"arg":"1"})", "the key \"path\" is missing at line 1 column 11"},
        {R"({"path":"p","arg":5})",
         "\"arg\" must be a string, not a number (5) at line 1 column 19"},
        {R"({"path":null,"arg":"1"})", "\"path\" must be a string, not null at line 1 column 12"},
        {R"({"path":"p","arg":"1","path":"q"})",
         "the key \"path\" appears twice at line 1 column 28"},
        {R"(["p"])", "the start parameters as an array must be exactly 2 strings (path and "
                     "argument), not 1 value at line 1 column 5"},
        {R"(["p","1","2"])", "the start parameters as an array must be exactly 2 strings (path "
                             "and argument), not 3 values at line 1 column 13"},
        {R"(["p",1])",
         "the argument (second element) must be a string, not a number (1) at line 1 column 6"},
        {R"("text")", "the start parameters must be an object with \"path\" and \"arg\", not a "
                      "string at line 1 column 6"},
        {"5", "the start parameters must be an object with \"path\" and \"arg\", not a number (5) "
              "at line 1 column 1"},
        {R"({"path":"p","arg":"1"} x)", "unexpected text after the value at line 1 column 24"},
        {R"({"path":"p","arg":"1"}{})", "unexpected text after the value at line 1 column 23"},
        {"{\n\"path\":\"p\",\n\"arg\" \"1\"}",
         "a colon was expected after the key at line 3 column 7"},
        {R"({"path":"p",})", "a comma before the closing brace at line 1 column 13"},
        {R"(["p",])", "a comma before the closing bracket at line 1 column 6"},
        {R"({path:"p"})", "an object key must be a string at line 1 column 2"},
        {R"({"path":"p)", "the text ends inside a string at line 1 column 10"},
        {R"({"path":"p","arg":"1")", "the text ends inside an object at line 1 column 21"},
        {R"({"path":"\q","arg":"1"})", "not a valid escape sequence at line 1 column 11"},
        {R"({"path":"\ud800","arg":"1"})",
         "an escaped surrogate without its pair at line 1 column 16"},
        {"{\"path\":\"\xFF\",\"arg\":\"1\"}", "not valid UTF-8 at line 1 column 10"},
        {"{\"path\":\"a\nb\",\"arg\":\"1\"}",
         "a control character inside a string (it must be escaped) at line 1 column 11"},
        {R"({"path":01})", "not a valid number (no leading zeros) at line 1 column 10"},
        {"tru", "the text ends inside a word at line 1 column 3"},
        {"nul!", "unknown word (only true, false and null are words in JSON) at line 1 column 4"},
        {R"({"path" "p"})", "a colon was expected after the key at line 1 column 9"},
        {R"(["p" "1"])", "a comma or \"]\" was expected at line 1 column 6"},
        {R"({"path":"p" "arg":"1"})", "a comma or \"}\" was expected at line 1 column 13"},
    };
    for (const auto &c : cases) {
        auto read = readStartParams(c.body);
        // EXPECT is enough here, as the error can be read without params, and the remaining cases
        // still run.
        EXPECT_FALSE(read.params.has_value()) << c.body;
        EXPECT_EQ(read.error, c.message) << c.body;
    }
}

TEST(HelperStartParams, RefusesDeepNestingWithoutCrashing) {
    // The brackets sit under an unknown key, so values that are skipped must obey the depth limit
    // too. None is closed, so the parser has to stop on depth before it reaches the end of the
    // text.
    std::string body = R"({"path":"p","arg":"1","x":)" + std::string(100000, '[');
    auto read = readStartParams(body);
    EXPECT_FALSE(read.params.has_value());
    EXPECT_NE(read.error.find("nested too deeply"), std::string::npos);
}

} // namespace
