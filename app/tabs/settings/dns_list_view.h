#pragma once

// The DNS page of the engine settings: the override switch, then the
// options (15 rows) and the fallback filter (5 rows) of the customer's DNS
// settings. Its Reset restores the default DNS settings (the override switch
// keeps its value). Rows are named after their job (objectName "ListenItem").

#include "pages/screen_context.h"
#include "tabs/settings/setting_page.h"

namespace tw {

class AppStore;

class DnsListView : public SettingPage {
    Q_OBJECT
public:
    // The rows read and write the store's DNS settings, and nothing else.
    struct Parts {
        AppStore *store = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store) {}
    };

    explicit DnsListView(const Parts &parts, QWidget *parent = nullptr);
};

} // namespace tw
