#pragma once

// YAML colours for the editor, the same in light and dark theme: comments,
// keys, strings, numbers, the literals true/false/null and anchors and
// aliases. A line longer than kMaxHighlightedLine keeps the plain colour, so
// a one-line document of megabytes stays responsive.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace tw {

class YamlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    static constexpr int kMaxHighlightedLine = 4000;

    static constexpr QRgb kPlain = 0xFF383A42;
    static constexpr QRgb kBackground = 0xFFFAFAFA;
    static constexpr QRgb kComment = 0xFFA0A1A7;
    static constexpr QRgb kKeyword = 0xFFA626A4;
    static constexpr QRgb kString = 0xFF50A14F;
    static constexpr QRgb kKeyOrNumber = 0xFF986801;

    enum class Kind { plain, comment, keyword, string, key, number, anchor };
    struct Span {
        int start;
        int length;
        Kind kind;
        friend bool operator==(const Span &, const Span &) = default;
    };

    explicit YamlHighlighter(QTextDocument *document);

    // The coloured spans of one line (pure; what highlightBlock applies).
    static QList<Span> spansOf(const QString &line);
    static QTextCharFormat formatOf(Kind kind);

protected:
    void highlightBlock(const QString &text) override;
};

} // namespace tw
