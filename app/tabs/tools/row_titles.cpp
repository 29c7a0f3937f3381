/*
 * Hands out laid-out titles from a map keyed by text alone, which is why a change of font, width
 * or direction has to empty it first.
 */
#include "tabs/tools/row_titles.h"

#include <QFontMetrics>

#include <cmath>

namespace tw {

std::shared_ptr<const RowTitles::Title> RowTitles::get(const QString &text, const QFont &font,
                                                       int width, Qt::LayoutDirection direction) {
    if (width != m_width || direction != m_direction || font != m_font) {
        m_titles.clear();
        m_width = width;
        m_direction = direction;
        m_font = font;
    }
    if (const auto known = m_titles.constFind(text); known != m_titles.cend())
        return *known;
    auto title = std::make_shared<Title>();
    title->block.setText(text);
    title->block.setFont(font);
    title->block.setDirection(direction);
    title->prepared = title->block.prepare(std::max(1, width));
    ++m_layoutCount;
    const QTextLayout &layout = *title->prepared.layout;
    double height = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        height += layout.lineAt(i).height();
    // An empty text still gets one line's height, and fractions round up.
    title->height = int(std::ceil(std::max(height, double(QFontMetrics(font).height()))));
    // Drops all 512 at once rather than the oldest; titles a caller still holds live on through
    // their shared pointers.
    if (m_titles.size() >= kKept)
        m_titles.clear();
    m_titles.insert(text, title);
    return title;
}

} // namespace tw
