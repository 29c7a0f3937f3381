#pragma once

// The home shell's pages with their views: the rows of the state layer's
// navigationTable() (models/navigation_table.h), each with one builder handle per
// page. Page areas register the builders of their views later; a row
// compares equal (and identical) before and after registration.

#include "models/common_records.h"
#include "ui_support/page_builder.h"

#include <QHash>
#include <QList>

namespace tw {

class Navigation {
public:
    Navigation();

    // Eight rows in table order, equal on every call but for the logs row,
    // which is listed on the wide bar and in the more-tools list only when
    // `openLogs` is set.
    QList<NavigationItem> getItems(bool openLogs = false) const;

    // The view builder of a page; the row's handle calls it. A page without
    // a builder gives no view (null) and logs that.
    void registerTab(PageLabel label, PageBuilder builder);
    bool hasTab(PageLabel label) const;

private:
    PageBuilderHandle handleFor(PageLabel label);

    QHash<PageLabel, PageBuilder> m_builders;
    QHash<PageLabel, PageBuilderHandle> m_handles;
};

// The one table, made by the application's root (see base/process_wide.h).
Navigation &navigation();
// The same, or none where no root made it (tests of single pages).
Navigation *findNavigation();

} // namespace tw
