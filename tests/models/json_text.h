#pragma once

// JSON that a test writes as text.

#include "models/json_error.h"
#include "models/qt_json.h"

#include <gtest/gtest.h>

#include <functional>

namespace tw::test {

// Parses text the test knows to be valid JSON.
inline Json parse(const char *text) {
    return Json::parse(text);
}

// Parses text through the app's own reader, failing the test when it refuses.
inline Json j(const char *text) {
    auto parsed = parseJson(QByteArray(text));
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(Json());
}

// The kind of JsonReadError that `read` raises; fails the test when it raises none.
inline JsonReadError::Kind readErrorKind(const std::function<void()> &read) {
    try {
        read();
    } catch (const JsonReadError &e) {
        return e.kind();
    }
    ADD_FAILURE() << "no JsonReadError raised";
    return JsonReadError::Kind::BadFormat;
}

} // namespace tw::test
