/*
 * Shows text through a TextBlock whose emoji ranges carry the emoji font family. Changes to the
 * text or the layout direction go through sync(), which refills the block and announces new
 * geometry; size hints and painting then read from that block.
 */
#include "widgets/emoji_text.h"

#include "widgets/emoji_runs.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace tw {

EmojiText::EmojiText(const QString &text, const TextStyle &style, std::optional<int> maxLines,
                     std::optional<TextOverflow> overflow, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_overflow(overflow.value_or(TextOverflow::clip)) {
    m_block.setMaxLines(maxLines);
    m_block.setOverflow(m_overflow);
    m_text = text;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sync();
}

void EmojiText::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    sync();
}

void EmojiText::sync() {
    m_block.setFont(m_style.font);
    m_block.setDirection(layoutDirection());
    setEmojiText(m_block, m_text);
    // Assistive technology gets the original text, not the laid-out one with keycap selectors
    // removed.
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize EmojiText::sizeHint() const {
    const QSizeF natural = m_block.naturalSize();
    return {int(std::ceil(natural.width())), int(std::ceil(natural.height()))};
}

QSize EmojiText::minimumSizeHint() const {
    // Width may shrink to nothing, but height is measured at a very large width so that wrapping
    // does not raise the minimum.
    return {0, int(std::ceil(m_block.heightForWidth(1e6)))};
}

int EmojiText::heightForWidth(int width) const {
    return int(std::ceil(m_block.heightForWidth(width)));
}

void EmojiText::paintEvent(QPaintEvent *) {
    m_block.setDirection(layoutDirection());
    QPainter painter(this);
    // The fallback colour is read from the palette at each paint, so it is not stored in the
    // block.
    m_block.paint(painter, rect(), m_style.color.value_or(palette().color(QPalette::WindowText)));
}

void EmojiText::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        sync();
    QWidget::changeEvent(event);
}

void setEmojiText(TextBlock &block, const QString &text) {
    QList<QTextLayout::FormatRange> formats;
    const QString family = emojiFontFamily();
    const EmojiLayoutText shown = emojiLayoutText(text);
    // The ranges below count positions in shown.text, so this string must go into the block, not
    // the caller's.
    block.setText(shown.text);
    for (const TextRun &match : shown.emoji) {
        QTextCharFormat format;
        format.setFontFamilies(QStringList{family});
        formats.append(QTextLayout::FormatRange{match.start, match.length, format});
    }
    block.setFormats(formats);
}

} // namespace tw
