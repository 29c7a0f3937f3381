#pragma once

// The live lists' row titles laid out once and kept: a row places its title
// and draws it from the same layout, and a row drawn again (the list moves
// at every take of a flood) lays nothing out anew. The layouts hold for one
// font, width and direction; a change of any of them forgets them all, and a
// new text is a new layout.

#include "widgets/text_block.h"

#include <QFont>
#include <QHash>
#include <QString>

#include <memory>

namespace tw {

class RowTitles {
public:
    struct Title {
        TextBlock block;
        TextBlock::Prepared prepared;
        int height = 0; // at least one line of the font
    };

    std::shared_ptr<const Title> get(const QString &text, const QFont &font, int width,
                                     Qt::LayoutDirection direction);

    qsizetype size() const { return m_titles.size(); }
    // Titles laid out since the start.
    int layoutCount() const { return m_layoutCount; }

    // A few screens of rows; past that the kept titles start again.
    static constexpr qsizetype kKept = 512;

private:
    QFont m_font;
    int m_width = -1;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QHash<QString, std::shared_ptr<const Title>> m_titles;
    int m_layoutCount = 0;
};

} // namespace tw
