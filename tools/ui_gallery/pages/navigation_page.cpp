// The navigation table: every row with its icon, title, description and the
// places it is listed, with and without the logs page.

#include "gallery.h"

#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "ui_support/navigation.h"
#include "widgets/icons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace {

using namespace tw;

// Joins the names in list order, and gives a dash for an empty list so the cell is not blank.
QString modesText(const QList<NavigationItemMode> &modes) {
    QStringList names;
    for (NavigationItemMode mode : modes)
        names << enumName(mode);
    return names.isEmpty() ? QStringLiteral("—") : names.join(QStringLiteral(", "));
}

// Rebuilds the whole table for the given flag. It runs once when the page is made and again at
// each toggle, so it first has to empty the grid.
void fill(QGridLayout *grid, bool openLogs) {
    // Taking index 0 until null empties the grid, as the remaining items move down each time. The
    // item does not own its widget, so both are deleted; otherwise the old labels would stay
    // visible on the table.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int row = 0;
    for (const NavigationItem &item : navigation().getItems(openLogs)) {
        grid->addWidget(new IconView(item.icon, 24), row, 0);
        auto *title = new QLabel(pageTitle(item.label));
        grid->addWidget(title, row, 1);
        // The description is an optional localization key. Without one an empty label still fills
        // the cell, so each row has the same five columns.
        auto *description =
            new QLabel(item.description ? appLocalizations().text(*item.description) : QString());
        description->setWordWrap(true);
        grid->addWidget(description, row, 2);
        grid->addWidget(new QLabel(item.keep ? QStringLiteral("kept") : QStringLiteral("rebuilt")),
                        row, 3);
        grid->addWidget(new QLabel(modesText(item.modes)), row, 4);
        ++row;
    }
    // The wrapping description column takes the spare width, while the others stay near the size
    // of their content.
    grid->setColumnStretch(2, 1);
}

QWidget *navigationPage(QWidget *parent) {
    auto *table = new QWidget;
    auto *grid = new QGridLayout(table);
    grid->setHorizontalSpacing(16);
    // The first fill is explicit because toggled is emitted only on a change. Its false matches
    // the check box, which starts unchecked.
    fill(grid, false);
    auto *logs = new QCheckBox(QStringLiteral("openLogs"));
    // The table is the context of the connection and also owns the grid, so the handler is
    // disconnected when the table is destroyed and cannot reach a deleted grid.
    QObject::connect(logs, &QCheckBox::toggled, table, [grid](bool on) { fill(grid, on); });
    return gallery::framed(QStringLiteral("Navigation"), gallery::column({logs, table}), parent);
}

TW_GALLERY_PAGE(navigation, 100, "Navigation table",
                [](tw::gallery::PageContext &context) { return navigationPage(context.parent); });

} // namespace
