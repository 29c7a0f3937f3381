#include "tabs/tools/tools_screens.h"

#include "enum/enums.h"
#include "pages/screen_context.h"
#include "tabs/tools/connections_tab.h"
#include "tabs/tools/logs_tab.h"
#include "tabs/tools/requests_tab.h"
#include "tabs/tools/resources_tab.h"
#include "ui_support/navigation.h"

namespace tw {

void registerToolsTabs(const ScreenContext &context) {
    // The requests and the logs lists reopen where the customer left them,
    // for as long as the app runs: the pages made here share one position
    // per list.
    const RememberedPosition requestsPosition = std::make_shared<double>(0);
    const RememberedPosition logsPosition = std::make_shared<double>(0);
    navigation().registerTab(PageLabel::requests,
                             [context, requestsPosition](QWidget *parent) -> QWidget * {
                                 return new RequestsTab(context, requestsPosition, parent);
                             });
    navigation().registerTab(PageLabel::connections, [context](QWidget *parent) -> QWidget * {
        return new ConnectionsTab(context, parent);
    });
    navigation().registerTab(PageLabel::resources, [context](QWidget *parent) -> QWidget * {
        return new Resources(context, parent);
    });
    navigation().registerTab(PageLabel::logs,
                             [context, logsPosition](QWidget *parent) -> QWidget * {
                                 return new LogsTab(context, logsPosition, parent);
                             });
}

} // namespace tw
