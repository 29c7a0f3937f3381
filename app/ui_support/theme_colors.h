#pragma once

// The primary colours the customer can choose for the app's scheme, in menu
// order: none first (the scheme the operating system gives), then the
// built-in default and thirteen more, as 32-bit ARGB. The theme page's
// swatches and the sign-in page's colour menu both show this table.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace tw {

inline const QList<std::optional<std::int64_t>> &themeColorChoices() {
    static const QList<std::optional<std::int64_t>> choices = {
        std::nullopt, 0xFF8B4513, 0xFF2196F3, 0xFFE91E63, 0xFF009688,
        0xFF673AB7,   0xFF3F51B5, 0xFF4CAF50, 0xFFFFC107, 0xFFE67E22,
        0xFFF44336,   0xFF1ABC9C, 0xFF9B59B6, 0xFF34495E, 0xFFF6E58D};
    return choices;
}

// What a screen reader calls a colour of the table, in the customer's
// language; a colour outside it (a stored one from an older version) is
// named by its hex code.
QString themeColorName(std::int64_t argb);

} // namespace tw
