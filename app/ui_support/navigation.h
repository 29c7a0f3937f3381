#pragma once

// The fixed table of the home shell's pages: which pages exist, in which
// order, with which icon and description, whether a page lives on while
// another shows, and where each is listed. Page areas register the builders
// of their views; the table's rows keep one builder handle per page, so a
// row compares equal (and identical) before and after registration.

#include "models/common_records.h"

#include <QHash>
#include <QList>

namespace tw {

class Navigation {
public:
    Navigation();

    // Eight rows in table order. Seven are the same rows on every call; the
    // logs row is made anew, listed on the wide bar and in the more-tools list
    // only when `openLogs` is set.
    QList<NavigationItem> getItems(bool openLogs = false) const;

    // The view builder of a page; the row's handle calls it. A page without
    // a builder gives no view (null) and logs that.
    void registerFragment(PageLabel label, PageBuilder builder);
    bool hasFragment(PageLabel label) const;

private:
    PageBuilderHandle handleFor(PageLabel label);

    QHash<PageLabel, PageBuilder> m_builders;
    QHash<PageLabel, PageBuilderHandle> m_handles;
    QList<NavigationItem> m_rows; // every row but logs, which is made per call
};

// The one table, made at its first use.
Navigation &navigation();

} // namespace tw
