#pragma once

// A block of text laid out in lines of a given width, at most a number of
// lines, with character formats over ranges of it (the emoji font), cut at
// the last line either plainly or with an ellipsis at its end edge. Shared by
// the kit's text views.

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;

namespace tw {

enum class TextOverflow { clip, ellipsis };

class TextBlock {
public:
    void setText(const QString &text);
    void setFont(const QFont &font);
    void setFormats(const QList<QTextLayout::FormatRange> &formats);
    void setMaxLines(std::optional<int> maxLines);
    void setOverflow(TextOverflow overflow);
    void setDirection(Qt::LayoutDirection direction);

    const QString &text() const { return m_text; }
    const QList<QTextLayout::FormatRange> &formats() const { return m_formats; }

    // One line, no width limit.
    QSizeF naturalSize() const;
    double heightForWidth(double width) const;
    // True when the text does not fit in `width` within the line limit.
    bool isCut(double width) const;
    // Draws the block at the top of `rect`, aligned to the start edge.
    void paint(QPainter &painter, const QRectF &rect, const QColor &color) const;

    // The block laid out for one width, to be drawn again and again without
    // laying it out anew (a list's rows repainted at every frame).
    struct Prepared {
        std::shared_ptr<QTextLayout> layout;
        bool cut = false;
        double width = 0;
    };
    Prepared prepare(double width) const;
    // As paint(), with the layout prepared for `rect`'s width.
    void paint(QPainter &painter, const QRectF &rect, const QColor &color,
               const Prepared &prepared) const;

private:
    void layOut(QTextLayout &layout, double width, bool *cut) const;

    QString m_text;
    QFont m_font;
    QList<QTextLayout::FormatRange> m_formats;
    std::optional<int> m_maxLines;
    TextOverflow m_overflow = TextOverflow::clip;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

} // namespace tw
