#pragma once

// The contract between a page and the frame that shows it. A page widget
// that also derives from PageContract declares what it wants in the frame's
// app bar and button slot and how it reacts to search, and calls
// initPageState(this) whenever it becomes the page the customer sees.
//
// initPageState installs after the current event cycle (behind the frame's
// reset on a change of title) and reads the getters then, not at the call.
// Without a frame above the page nothing happens. Controls handed over should
// have the page as parent: the frame gives them back when they are replaced.

#include "models/view_state.h"
#include "widgets/scaffold.h"

#include <QList>

class QWidget;

namespace tw {

class PageContract {
public:
    virtual ~PageContract() = default;

    virtual QList<QWidget *> actions() const { return {}; }
    virtual QWidget *floatingActionButton() const { return nullptr; }
    virtual SearchHandlerHandle onSearch() const { return {}; }
    virtual KeywordsHandler onKeywordsUpdate() const { return {}; }
};

// `page` must derive from PageContract.
void initPageState(QWidget *page);

} // namespace tw
