// The icons the kit and the navigation table use, from the embedded font.

#include "gallery.h"

#include "widgets/flow_layout.h"
#include "widgets/icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace tw;

// Lays out one cell per name, with the icon above its caption, and lets the flow layout wrap the
// cells to the width available.
QWidget *iconGrid() {
    // Each string is both the key of the icon and the caption under it, so it must be spelled
    // exactly as the icon lookup expects. The names are plain ASCII, which is why the Latin-1
    // conversion below is enough.
    static const char *names[] = {
        "search",        "close",     "arrow_back", "cancel",  "dashboard",       "folder",
        "view_timeline", "ballot",    "storage",    "adb",     "card_membership", "person",
        "add",           "sync",      "sort",       "refresh", "settings",        "colorize",
        "check",         "more_vert", "delete",     "edit",    "upload",          "download"};
    auto *grid = new QWidget;
    auto *flow = new FlowLayout(grid, 12, 12);
    for (const char *name : names) {
        auto *cell = new QWidget;
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setAlignment(Qt::AlignHCenter);
        column->addWidget(new IconView(QString::fromLatin1(name), 32), 0, Qt::AlignHCenter);
        auto *label = new QLabel(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
        // Equal widths keep the icons in columns, however long the captions are: "add" takes as
        // much room as "card_membership".
        cell->setFixedWidth(112);
        flow->addWidget(cell);
    }
    return grid;
}

TW_GALLERY_PAGE(icons, 20, "Icons", [](tw::gallery::PageContext &context) {
    return gallery::framed(QStringLiteral("Icons"), gallery::column({iconGrid()}), context.parent);
});

} // namespace
