#include "hub/start_params.h"

#include <gtest/gtest.h>

using tw::service::readStartParams;

namespace {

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
        ASSERT_TRUE(read.params.has_value()) << c.body << " -> " << read.error;
        EXPECT_EQ(read.params->path, c.path) << c.body;
        EXPECT_EQ(read.params->arg, c.arg) << c.body;
    }
}

TEST(HelperStartParams, KeepsAnEscapedNulForTheStartToRefuse) {
    auto read = readStartParams(R"({"path":"a\u0000b","arg":"1"})");
    ASSERT_TRUE(read.params.has_value());
    EXPECT_EQ(read.params->path, std::string("a\0b", 3));
}

struct Bad {
    const char *body;
    const char *message; // the whole message, position included
};

TEST(HelperStartParams, ExplainsWhatIsWrongAndWhere) {
    const Bad cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   \n  ", "EOF while parsing a value at line 2 column 2"},
        {R"({"path":"p"})", "missing field `arg` at line 1 column 12"},
        {R"({"arg":"1"})", "missing field `path` at line 1 column 11"},
        {R"({"path":"p","arg":5})",
         "invalid type: integer `5`, expected a string at line 1 column 19"},
        {R"({"path":null,"arg":"1"})", "invalid type: null, expected a string at line 1 column 12"},
        {R"({"path":"p","arg":"1","path":"q"})", "duplicate field `path` at line 1 column 28"},
        {R"(["p"])",
         "invalid length 1, expected struct StartParams with 2 elements at line 1 column 5"},
        {R"(["p","1","2"])",
         "invalid length 3, expected struct StartParams with 2 elements at line 1 column 13"},
        {R"(["p",1])", "invalid type: integer `1`, expected a string at line 1 column 6"},
        {R"("text")",
         "invalid type: string \"text\", expected struct StartParams at line 1 column 6"},
        {"5", "invalid type: integer `5`, expected struct StartParams at line 1 column 1"},
        {R"({"path":"p","arg":"1"} x)", "trailing characters at line 1 column 24"},
        {R"({"path":"p","arg":"1"}{})", "trailing characters at line 1 column 23"},
        {"{\n\"path\":\"p\",\n\"arg\" \"1\"}", "expected `:` at line 3 column 7"},
        {R"({"path":"p",})", "trailing comma at line 1 column 13"},
        {R"({path:"p"})", "key must be a string at line 1 column 2"},
        {R"({"path":"p)", "EOF while parsing a string at line 1 column 10"},
        {R"({"path":"p","arg":"1")", "EOF while parsing an object at line 1 column 21"},
        {R"({"path":"\q","arg":"1"})", "invalid escape at line 1 column 11"},
        {R"({"path":"\ud800","arg":"1"})", "unexpected end of hex escape at line 1 column 16"},
        {"{\"path\":\"\xFF\",\"arg\":\"1\"}", "invalid unicode code point at line 1 column 10"},
        {"{\"path\":\"a\nb\",\"arg\":\"1\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
        {R"({"path":01})", "invalid number at line 1 column 10"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
    };
    for (const auto &c : cases) {
        auto read = readStartParams(c.body);
        EXPECT_FALSE(read.params.has_value()) << c.body;
        EXPECT_EQ(read.error, c.message) << c.body;
    }
}

TEST(HelperStartParams, RefusesDeepNestingWithoutCrashing) {
    std::string body = R"({"path":"p","arg":"1","x":)" + std::string(100000, '[');
    auto read = readStartParams(body);
    EXPECT_FALSE(read.params.has_value());
    EXPECT_NE(read.error.find("recursion limit exceeded"), std::string::npos);
}

} // namespace
