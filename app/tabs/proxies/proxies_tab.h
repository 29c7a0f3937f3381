#pragma once

// The proxies view: one tab per group of the current mode over one card
// grid per group (kept while hidden). The selected tab sets the current
// group; each page's scroll offset goes into a map its creator keeps for as
// long as the app runs. While the tab strip is wider than the view a button
// at its end opens a sheet of every group. Ctrl+Tab and Ctrl+Shift+Tab
// change the group.

#include "pages/screen_context.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QShortcut;
class QStackedLayout;
class QTabBar;

namespace tw {

class IconButton;
class KeepStack;
class NullStatus;
class ProxyGroupView;
class TabStrip;
struct ProxiesSelectorState;

class ProxiesTab : public QWidget {
    Q_OBJECT
public:
    using OffsetMap = QHash<QString, double>;

    // The store (the groups, the view's width) and the proxy choices.
    struct Parts {
        AppStore *store = nullptr;
        ProxySelection *proxies = nullptr;

        Parts(const ScreenContext &context)
            : store(context.store)
            , proxies(context.proxies) {}
    };

    // `offsets` is kept by the creator and must outlive the view.
    ProxiesTab(const Parts &parts, OffsetMap &offsets, std::optional<QString> initialGroupName = {},
               QWidget *parent = nullptr);
    ~ProxiesTab() override;

    QTabBar *tabBar() const { return m_tabBar; }
    // The shown group's page (built the first time its tab is selected).
    ProxyGroupView *currentPage() const;
    ProxyGroupView *page(const QString &groupName) const;
    bool isEmptyShown() const;
    bool overflows() const { return m_overflow; }
    IconButton *moreButton() const { return m_more; }

    // The sheet of every group (the more button).
    void showGroupSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onSelectorState(const ProxiesSelectorState *previous, const ProxiesSelectorState &next);
    void rebuildTabs(const QList<QString> &names, int index);
    void setLabels(const QList<QString> &names);
    void onTabChanged(int index);
    void updateOverflow();
    void step(int delta);
    void bindGroupKeys();
    void chooseFromSheet(const QString &name, QWidget *sheet);

    AppStore *m_store;
    ProxySelection *m_proxies;
    OffsetMap &m_offsets;
    std::optional<QString> m_initialGroupName;
    QStackedLayout *m_stack;
    NullStatus *m_empty;
    QWidget *m_content;
    QWidget *m_strip;
    TabStrip *m_stripScroll;
    QTabBar *m_tabBar;
    IconButton *m_more;
    QWidget *m_fade;
    KeepStack *m_pages = nullptr;
    QList<QString> m_names;
    bool m_overflow = false;
    bool m_rebuilding = false;
    QPointer<QWidget> m_keyScope;
    QList<QPointer<QShortcut>> m_groupKeys;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace tw
