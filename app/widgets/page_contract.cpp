/*
 * Carries a page's declared actions, button and search handlers over to the scaffold around it,
 * one event-loop turn after the request.
 */
#include "widgets/page_contract.h"

#include "log/common_print.h"
#include "widgets/context.h"

#include <QPointer>
#include <QTimer>

namespace tw {

void initPageState(QWidget *page) {
    auto *contract = dynamic_cast<PageContract *>(page);
    if (!contract) {
        commonPrint().log(QStringLiteral("page contract: the page does not offer one"));
        return;
    }
    // The page is the timer's context object: if it is destroyed before the turn comes, Qt drops
    // the call and neither captured pointer is used.
    QTimer::singleShot(0, page, [page, contract] {
        CommonScaffold *frame = commonScaffoldState(page);
        if (!frame)
            return;
        frame->setActions(contract->actions());
        frame->setFloatingActionButton(contract->floatingActionButton());
        frame->setOnSearch(contract->onSearch());
        frame->setOnKeywordsUpdate(contract->onKeywordsUpdate());
    });
}

} // namespace tw
