// The staggered grid: cards of different heights and spans in three columns.

#include "gallery.h"

#include "widgets/card.h"
#include "widgets/grid.h"
#include "widgets/start_label.h"

#include <QLabel>
#include <QScrollArea>

namespace {

using namespace tw;

QWidget *tile(int index, int lines) {
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << QStringLiteral("Line %1").arg(i + 1);
    auto *label = new StartLabel(text.join('\n'));
    label->setContentsMargins(16, 12, 16, 12);
    CommonCard::Options options;
    options.child = label;
    options.info = Info{QStringLiteral("Profile %1").arg(index + 1), QStringLiteral("description")};
    // A callback that does nothing is still a callback, which an unset field is not.
    options.onPressed = [] {};
    return new CommonCard(options);
}

QWidget *gridPage(QWidget *parent) {
    auto *body = new QWidget;
    auto *grid = new Grid(GridSettings{3, 16, 16}, body);
    grid->setContentsMargins(16, 8, 16, 16);
    // One line count per card; the loop bound below must match the length of this array.
    // Neighbouring counts differ, which gives the grid uneven heights to stagger.
    const int lines[] = {1, 3, 2, 1, 4, 2, 1, 2};
    // The card at index 3, shown as "Profile 4", spans two columns and the others one.
    for (int i = 0; i < 8; ++i)
        grid->addWidget(tile(i, lines[i]), i == 3 ? 2 : 1);
    auto *scroll = new QScrollArea;
    // Lets the body follow the width of the view, so the columns are laid out for the visible
    // width and not for the body's size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAccessibleName(QStringLiteral("Content"));
    scroll->setWidget(body);
    return gallery::framed(QStringLiteral("Grid"), scroll, parent);
}

TW_GALLERY_PAGE(grid, 120, "Grid",
                [](tw::gallery::PageContext &context) { return gridPage(context.parent); });

} // namespace
