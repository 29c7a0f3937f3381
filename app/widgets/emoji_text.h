#pragma once

// A text whose emoji are drawn with the app's emoji family (emoji_runs.h):
// character formats over the emoji ranges of one text layout. Optional line
// limit; what does not fit is clipped unless an ellipsis is asked for.

#include "ui_support/text_style.h"
#include "widgets/text_block.h"

#include <QWidget>

#include <optional>

namespace tw {

class EmojiText : public QWidget {
    Q_OBJECT
public:
    EmojiText(const QString &text, const TextStyle &style,
              std::optional<int> maxLines = std::nullopt,
              std::optional<TextOverflow> overflow = std::nullopt, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    TextOverflow overflow() const { return m_overflow; }
    // The format ranges: one per emoji match, in the emoji family, over the
    // text as laid out (emojiLayoutText).
    QList<QTextLayout::FormatRange> emojiFormats() const { return m_block.formats(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sync();

    QString m_text;
    TextStyle m_style;
    TextOverflow m_overflow;
    TextBlock m_block;
};

// Gives a text block the text with its emoji in the emoji family, as
// EmojiText lays it out (item delegates paint such blocks themselves).
void setEmojiText(TextBlock &block, const QString &text);

} // namespace tw
