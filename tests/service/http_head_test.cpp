// Request heads as the helper service's server reads them.
#include "hub/http_head.h"

#include <gtest/gtest.h>

using namespace tw::service;

namespace {

TEST(HelperHttpHead, FindsTheEndOfAHeadWithEitherLineEnding) {
    // The length includes the closing blank line but not the body: 16 bytes of request line, 9 of
    // Host and 2 for the blank line make 27.
    EXPECT_EQ(httpHeadLength("GET / HTTP/1.1\r\nHost: a\r\n\r\nbody"), 27u);
    EXPECT_EQ(httpHeadLength("GET / HTTP/1.1\nHost: a\n\nbody"), 24u);
    // A blank line ahead of the request line does not end the head, but its bytes count: 2 + 16 +
    // 2 = 20.
    EXPECT_EQ(httpHeadLength("\r\nGET / HTTP/1.1\r\n\r\n"), 20u);
    // An unfinished head gives no value rather than a length of 0.
    EXPECT_FALSE(httpHeadLength("GET / HTTP/1.1\r\nHost: a\r\n").has_value());
    EXPECT_FALSE(httpHeadLength("").has_value());
}

TEST(HelperHttpHead, ReadsTargetsVersionsAndFields) {
    // One request covers several rules: the query is cut from the path, blanks around a field
    // value are trimmed, and field names match in any case, so X-A and x-a count as the same
    // field.
    auto read = readHttpHead("POST /start/x?y=1 HTTP/1.0\r\nHost:  127.0.0.1:1 \r\n"
                             "X-A: 1\r\nx-a: 2\r\nContent-Type: application/json\r\n\r\n");
    // Must be an ASSERT, since the lines after it dereference the head.
    ASSERT_TRUE(read.head) << read.error;
    EXPECT_EQ(read.head->method, "POST");
    EXPECT_EQ(read.head->path, "/start/x");
    EXPECT_EQ(read.head->minorVersion, 0);
    EXPECT_FALSE(read.head->authority);
    EXPECT_EQ(read.head->single("host"), "127.0.0.1:1");
    EXPECT_EQ(read.head->count("x-a"), 2u);
    EXPECT_FALSE(read.head->single("x-a")); // sent twice: no single value
    EXPECT_EQ(read.head->single("content-type"), "application/json");

    // In an absolute target the authority ends at the first slash or question mark, or at the end
    // of the target; without a path the result is "/". The scheme matches in any case, and no Host
    // field is needed at this level.
    const std::pair<const char *, const char *> absolute[] = {
        {"GET http://127.0.0.1:47890/ping HTTP/1.1\r\n\r\n", "/ping"},
        {"GET HTTP://127.0.0.1:47890 HTTP/1.1\r\n\r\n", "/"},
        {"GET http://127.0.0.1:47890?x HTTP/1.1\r\n\r\n", "/"},
    };
    for (const auto &[text, path] : absolute) {
        auto abs = readHttpHead(text);
        ASSERT_TRUE(abs.head) << text;
        EXPECT_EQ(abs.head->authority, "127.0.0.1:47890") << text;
        EXPECT_EQ(abs.head->path, path) << text;
    }
}

TEST(HelperHttpHead, RefusesWhatItCannotReadWithCertainty) {
    // A well-formed version other than 1.x gets 505, while a malformed one gets 400 like the rest.
    // The control character's literal is split because "\x01b" would be read as the single
    // character 0x1B.
    const std::pair<const char *, int> cases[] = {
        {"", 400},
        {"GET /\r\n\r\n", 400},                        // no version
        {"GET / HTTP/2.0\r\n\r\n", 505},               // another protocol
        {"GET / HTTX/1.1\r\n\r\n", 400},               // not HTTP
        {"G(T / HTTP/1.1\r\n\r\n", 400},               // the method is no token
        {"CONNECT 127.0.0.1:1 HTTP/1.1\r\n\r\n", 400}, // authority form
        {"OPTIONS * HTTP/1.1\r\n\r\n", 400},           // asterisk form
        {"GET ftp://h/x HTTP/1.1\r\n\r\n", 400},       // another scheme
        {"GET http://user@h/x HTTP/1.1\r\n\r\n", 400}, // user information
        {"GET / HTTP/1.1\r\nHost: a\r\n folded\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400}, // blank before the colon
        {"GET / HTTP/1.1\r\nNo colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: a\x01"
         "b\r\n\r\n",
         400}, // a control character
    };
    for (const auto &[text, status] : cases) {
        // Each refusal must carry a status and an error text as well as lacking a head.
        auto read = readHttpHead(text);
        EXPECT_FALSE(read.head) << text;
        EXPECT_EQ(read.status, status) << text;
        EXPECT_FALSE(read.error.empty()) << text;
    }
    // 65 short fields, X0 to X64, make a head of only 528 bytes, so this checks the number of
    // fields, not the length of the head.
    std::string many = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 65; ++i)
        many += "X" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(readHttpHead(many + "\r\n").status, 431);
}

} // namespace
