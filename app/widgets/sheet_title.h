#pragma once

// The title of a sheet or a side page: a fixed text, or a reading of the
// catalogue that the sheet repeats on every change of language, so that an
// open sheet is renamed together with the texts of the page it shows.
//
//   showExtendPage(this, tools, [] { return appLocalizations().theme(); }, 360);

#include <QString>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

namespace tw {

// Something that reads a title anew (a lambda), as opposed to a text.
template <class Read>
concept TitleReading =
    std::is_invocable_r_v<QString, Read> && !std::convertible_to<Read, QString> &&
    !std::convertible_to<Read, const char *>;

class SheetTitle {
public:
    SheetTitle() = default;
    SheetTitle(const QString &text)
        : m_fixed(text) {}
    SheetTitle(const char *text)
        : m_fixed(QString::fromUtf8(text)) {}
    template <TitleReading Read>
    SheetTitle(Read read)
        : m_read(std::move(read)) {}

    // The title in the language now in effect.
    QString text() const { return m_read ? m_read() : m_fixed; }
    bool followsLanguage() const { return bool(m_read); }

private:
    QString m_fixed;
    std::function<QString()> m_read;
};

// For a title that follows the language: calls `rename` with it anew on each
// change of language that reaches `watched` (the window hands the
// application's one down to every widget), for as long as `watched` lives.
// A fixed title asks for nothing.
void followLanguage(QWidget *watched, const SheetTitle &title,
                    std::function<void(const QString &)> rename);

} // namespace tw
