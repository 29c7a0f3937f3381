// The little UTF-8 handling the generator needs: decoding to code points and
// encoding them back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace l10n_gen {

// Code points of a UTF-8 text, or nothing when the bytes are not valid UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<std::vector<char32_t>> decodeUtf8(const std::string &bytes);

void appendUtf8(std::string &out, char32_t codePoint);

// "U+200C": a code point as messages name it, at least four hexadecimal digits.
std::string codePointName(char32_t codePoint);

} // namespace l10n_gen
