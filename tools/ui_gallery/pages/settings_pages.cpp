// The settings pages over a store of their own (default settings): the
// engine settings with General, Network and DNS, the application settings
// with the access-code dialog, the theme and about pages. Their context holds
// the store only: the about page's update tile does nothing here.

#include "gallery.h"

#include "models/app_state.h"
#include "models/config.h"
#include "pages/screen_context.h"
#include "providers/app_store.h"
#include "tabs/settings/about_tab.h"
#include "tabs/settings/application_setting_tab.h"
#include "tabs/settings/config_tab.h"
#include "tabs/settings/dns_list_view.h"
#include "tabs/settings/general_items.h"
#include "tabs/settings/network_items.h"
#include "tabs/settings/theme_tab.h"
#include "widgets/list_item.h"

namespace {

using namespace tw;

// Each page here wraps one of the app's settings widgets in a titled frame, and some add a shot
// that taps an entry so that a second state can be captured. All of them get their context from
// galleryContext(), which points at the single AppStore made on the first call, so the pages share
// its state. The store is a child of qApp: the application object must exist before a page is
// built, and the pointer is not to be used after that object is gone.
AppStore &galleryStore() {
    static AppStore *store = new AppStore(Config{}, AppState{}, nullptr, qApp);
    return *store;
}

// Returned by value, but each copy carries the same store pointer. Fields other than the store
// keep their defaults.
ScreenContext galleryContext() {
    ScreenContext context;
    context.store = &galleryStore();
    return context;
}

TW_GALLERY_PAGE(
    settings_engine, 400, "Engine settings",
    [](tw::gallery::PageContext &context) {
        return gallery::framed(QStringLiteral("Override"), new ConfigTab(galleryContext()),
                               context.parent);
    },
    tw::gallery::Shot{"network", [](QWidget *page) {
                          // The shot receives a plain QWidget, so the tab is searched for among
                          // its descendants. If none is found, nothing is tapped and the page
                          // stays as it was.
                          if (auto *tab = page->findChild<ConfigTab *>())
                              tab->networkEntry()->tap();
                      }});

TW_GALLERY_PAGE(settings_general, 401, "General settings", [](tw::gallery::PageContext &context) {
    return gallery::framed(QStringLiteral("General"), makeGeneralPage(galleryContext()),
                           context.parent);
});

TW_GALLERY_PAGE(settings_dns, 402, "DNS settings", [](tw::gallery::PageContext &context) {
    return gallery::framed(QStringLiteral("DNS"), new DnsListView(galleryContext()),
                           context.parent);
});

TW_GALLERY_PAGE(settings_network, 403, "Network settings", [](tw::gallery::PageContext &context) {
    return gallery::framed(QStringLiteral("Network"), new NetworkListView(galleryContext()),
                           context.parent);
});

TW_GALLERY_PAGE(
    settings_application, 404, "Application settings",
    [](tw::gallery::PageContext &context) {
        return gallery::framed(QStringLiteral("Application"),
                               new ApplicationSettingTab(galleryContext()), context.parent);
    },
    tw::gallery::Shot{"access-code", [](QWidget *page) {
                          // The item is found by its object name, so this string must match the
                          // one the application tab sets. With no match, or a widget that is not a
                          // ListItem, the tap is skipped without an error.
                          if (QWidget *logs =
                                  page->findChild<QWidget *>(QStringLiteral("OpenLogsItem")))
                              if (auto *item = qobject_cast<ListItem *>(logs))
                                  item->tap();
                      }});

TW_GALLERY_PAGE(settings_theme, 405, "Theme settings", [](tw::gallery::PageContext &context) {
    return gallery::framed(QStringLiteral("Theme"), new ThemeTab(galleryContext()), context.parent);
});

TW_GALLERY_PAGE(settings_about, 406, "About", [](tw::gallery::PageContext &context) {
    // Only an empty version is filled in, so one set earlier by the program is kept. It is set
    // before AboutTab is constructed, so the tab can already read it in its constructor. The value
    // is process-wide and outlasts the page.
    if (QCoreApplication::applicationVersion().isEmpty())
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    return gallery::framed(QStringLiteral("About"), new AboutTab(galleryContext()), context.parent);
});

} // namespace
