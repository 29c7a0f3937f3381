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
    navigation().registerTab(PageLabel::requests, [context](QWidget *parent) -> QWidget * {
        return new RequestsTab(context, parent);
    });
    navigation().registerTab(PageLabel::connections, [context](QWidget *parent) -> QWidget * {
        return new ConnectionsTab(context, parent);
    });
    navigation().registerTab(PageLabel::resources, [context](QWidget *parent) -> QWidget * {
        return new Resources(context, parent);
    });
    navigation().registerTab(PageLabel::logs, [context](QWidget *parent) -> QWidget * {
        return new LogsTab(context, parent);
    });
}

} // namespace tw
