#include "tabs/proxies/proxies_tab.h"

#include "controller/proxy_selection.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "models/view_state.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "tabs/proxies/proxy_group_view.h"
#include "tabs/proxies/tab_rules.h"
#include "widgets/context.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/keep_stack.h"
#include "widgets/navigator.h"
#include "widgets/setting_text_card.h"
#include "widgets/sheets.h"
#include "widgets/tab_strip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

// The surface fading out under the more button: from the surface at 10 %
// at the start to the full surface where the button begins, so that the
// tabs run out over a ramp wide enough to see, not at a sharp edge.
class StripFade : public QWidget {
public:
    using QWidget::QWidget;
    static constexpr int kRamp = 32;

    // The width of the opaque part at the end (the button and its inset).
    void setSolidWidth(int solid) {
        m_solid = solid;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QLinearGradient gradient(rtl ? QPointF(width(), 0) : QPointF(0, 0),
                                 rtl ? QPointF(0, 0) : QPointF(width(), 0));
        QColor surface = colorScheme(this).surface;
        QColor faint = surface;
        faint.setAlphaF(0.1);
        const double ramp =
            width() > 0 ? std::clamp(double(width() - m_solid) / width(), 0.1, 1.0) : 0.1;
        gradient.setColorAt(0.0, faint);
        gradient.setColorAt(ramp, surface);
        painter.fillRect(rect(), gradient);
    }

private:
    int m_solid = 0;
};

// The group sheet's body: the wrap of names scrolls once it is taller than
// the sheet (a bottom sheet stops at 9/16 of the window), and asks for the
// height its wrap needs at a width, so a short list still gets a short sheet.
class GroupSheetScroll : public QScrollArea {
public:
    explicit GroupSheetScroll(QWidget *wrap) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidget(wrap);
        setAccessibleName(wrap->accessibleName());
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return widget() ? widget()->heightForWidth(width) : 0;
    }
    QSize sizeHint() const override {
        const QSize wrap = widget() ? widget()->sizeHint() : QSize();
        return {wrap.width(), heightForWidth(wrap.width())};
    }
};

QList<QString> currentGroupNames(ProxySelection &controller) {
    QList<QString> names;
    for (const Group &group : controller.getCurrentGroups())
        names.append(group.name);
    return names;
}

} // namespace

struct ProxiesTab::Watch {
    reactive::Subscription selector;
    reactive::Subscription names;
};

ProxiesTab::ProxiesTab(const Parts &parts, OffsetMap &offsets,
                       std::optional<QString> initialGroupName, QWidget *parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_proxies(parts.proxies)
    , m_offsets(offsets)
    , m_initialGroupName(std::move(initialGroupName))
    , m_stack(new QStackedLayout(this))
    , m_empty(new NullStatus(appLocalizations().nullProxies(), this))
    , m_content(new QWidget(this))
    , m_strip(new QWidget(m_content))
    , m_stripScroll(new TabStrip(m_strip))
    , m_tabBar(m_stripScroll->tabBar())
    , m_more(
          new IconButton(QStringLiteral("expand_more"), appLocalizations().proxyGroup(), m_strip))
    , m_fade(new StripFade(m_strip))
    , m_watch(std::make_unique<Watch>()) {
    setAccessibleName(appLocalizations().proxyGroup());
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_content);

    // The kit's strip: the wheel scrolls it and never changes the group.
    m_tabBar->setAccessibleName(appLocalizations().proxyGroup());
    m_tabBar->installEventFilter(this);
    connect(m_stripScroll, &TabStrip::overflowChanged, this, &ProxiesTab::updateOverflow);
    auto *stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(16, 0, 16, 0);
    stripLayout->addWidget(m_stripScroll);
    m_more->hide();
    m_fade->setObjectName(QStringLiteral("stripFade"));
    m_fade->hide();
    connect(m_more, &QAbstractButton::clicked, this, &ProxiesTab::showGroupSheet);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_strip);

    connect(m_tabBar, &QTabBar::currentChanged, this, &ProxiesTab::onTabChanged);
    bindGroupKeys();

    DerivedStates &derived = m_store->derived();
    m_watch->selector = derived.proxiesSelectorState().subscribe(
        [this](const ProxiesSelectorState *previous, const ProxiesSelectorState &next) {
            onSelectorState(previous, next);
        },
        {.fireImmediately = true});
    m_watch->names = derived.groupNamesState().subscribe(
        [this](const GroupNamesState &next) { setLabels(next.groupNames); });
}

ProxiesTab::~ProxiesTab() {
    // Keys bound on the route around the view go with the view.
    for (const QPointer<QShortcut> &key : m_groupKeys)
        delete key.data();
}

// Ctrl+Tab and Ctrl+Shift+Tab change the group wherever the keyboard is in
// the route that shows the view (the server sheet's header buttons too), not
// only inside the view: after a click on the sheet's test button they did
// nothing. Bound again when the view is shown in another route.
void ProxiesTab::bindGroupKeys() {
    QWidget *scope = this;
    if (const Navigator *navigator = Navigator::of(this))
        if (const Route *route = navigator->routeOf(this); route && route->host())
            scope = route->host();
    if (scope == m_keyScope && !m_groupKeys.isEmpty())
        return;
    for (const QPointer<QShortcut> &key : m_groupKeys)
        delete key.data();
    m_groupKeys.clear();
    m_keyScope = scope;
    QPointer<ProxiesTab> self(this);
    const auto bind = [this, scope, self](const QKeySequence &keys, int delta) {
        auto *key = new QShortcut(keys, scope);
        key->setContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [self, delta] {
            if (self && self->isVisible())
                self->step(delta);
        });
        m_groupKeys.append(key);
    };
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    // X11 and Windows report Shift+Tab as Backtab; either form goes back.
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
}

void ProxiesTab::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    bindGroupKeys();
}

void ProxiesTab::onSelectorState(const ProxiesSelectorState *previous,
                                 const ProxiesSelectorState &next) {
    const TabDecision decision = decideTabs(previous, next, m_initialGroupName);
    switch (decision.kind) {
    case TabDecision::Kind::nothing:
        return;
    case TabDecision::Kind::labelsOnly:
        setLabels(next.groupNames);
        return;
    case TabDecision::Kind::remove:
        rebuildTabs({}, 0);
        return;
    case TabDecision::Kind::rebuild:
        rebuildTabs(next.groupNames, decision.index);
        return;
    }
}

void ProxiesTab::rebuildTabs(const QList<QString> &names, int index) {
    m_rebuilding = true;
    while (m_tabBar->count() > 0)
        m_tabBar->removeTab(0);
    if (m_pages) {
        m_pages->deleteLater();
        m_pages->hide();
        m_pages = nullptr;
    }
    m_names.clear();
    if (names.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        m_rebuilding = false;
        return;
    }
    m_pages = new KeepStack(m_content);
    m_content->layout()->addWidget(m_pages);
    setLabels(names);
    m_stack->setCurrentWidget(m_content);
    m_rebuilding = false;
    m_tabBar->setCurrentIndex(index);
    onTabChanged(index);
    updateOverflow();
}

void ProxiesTab::setLabels(const QList<QString> &names) {
    if (!m_pages)
        return;
    const bool wasRebuilding = m_rebuilding;
    m_rebuilding = true;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (i < m_tabBar->count()) {
            m_tabBar->setTabText(i, name);
        } else {
            m_tabBar->addTab(name);
        }
        m_tabBar->setAccessibleTabName(i, name);
        if (!m_pages->hasPage(name)) {
            m_pages->addPage(
                name,
                [this, name](QWidget *parent) -> QWidget * {
                    ProxyGroupView::Options options;
                    options.groupName = name;
                    if (m_offsets.contains(name))
                        options.initialOffset = m_offsets.value(name);
                    options.onScroll = [offsets = &m_offsets, name](double offset) {
                        offsets->insert(name, offset);
                    };
                    return new ProxyGroupView(*m_store, *m_proxies, std::move(options), parent);
                },
                true);
        }
    }
    m_names = names;
    m_tabBar->adjustSize();
    m_rebuilding = wasRebuilding;
    // A renamed group shows its own page. While the tabs are rebuilt the
    // first tab is current only until the rebuild selects its own: building
    // that page (thousands of cards in a large group) would be for nothing.
    const int current = m_tabBar->currentIndex();
    if (!wasRebuilding && current >= 0 && current < m_names.size() &&
        m_pages->currentKey() != m_names.at(current))
        m_pages->showPage(m_names.at(current));
    updateOverflow();
}

void ProxiesTab::onTabChanged(int index) {
    if (m_rebuilding || !m_pages || index < 0 || index >= m_names.size())
        return;
    m_pages->showPage(m_names.at(index)); // the strip brings the tab into view
    // The current group follows after this event cycle; an index the groups
    // no longer have is ignored.
    QPointer<ProxiesTab> self(this);
    QTimer::singleShot(0, this, [self, index] {
        if (!self)
            return;
        const auto name = groupForTab(index, currentGroupNames(*self->m_proxies));
        if (name)
            self->m_proxies->updateCurrentGroupName(*name);
    });
}

void ProxiesTab::step(int delta) {
    const int count = m_tabBar->count();
    if (count == 0)
        return;
    m_tabBar->setCurrentIndex((m_tabBar->currentIndex() + delta + count) % count);
    if (ProxyGroupView *shown = currentPage())
        shown->setFocus(Qt::ShortcutFocusReason);
}

ProxyGroupView *ProxiesTab::currentPage() const {
    if (!m_pages)
        return nullptr;
    return qobject_cast<ProxyGroupView *>(m_pages->currentWidget());
}

ProxyGroupView *ProxiesTab::page(const QString &groupName) const {
    if (!m_pages)
        return nullptr;
    return qobject_cast<ProxyGroupView *>(m_pages->pageWidget(groupName));
}

bool ProxiesTab::isEmptyShown() const {
    return m_stack->currentWidget() == m_empty;
}

void ProxiesTab::updateOverflow() {
    const int stripHeight = std::max(m_tabBar->sizeHint().height(), 40);
    m_strip->setFixedHeight(stripHeight);
    const bool overflow = m_stripScroll->overflows();
    if (overflow != m_overflow) {
        m_overflow = overflow;
        // 32 px at the end while the strip overflows, as room for the button.
        m_strip->layout()->setContentsMargins(16, 0, overflow ? 32 : 16, 0);
    }
    m_more->setIconName(m_store->viewWidth().isMobileView() ? QStringLiteral("expand_more")
                                                            : QStringLiteral("chevron_right"));
    m_more->setVisible(m_overflow);
    m_fade->setVisible(m_overflow);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int buttonWidth = m_more->sizeHint().width();
    const int fadeWidth = buttonWidth + 4 + StripFade::kRamp;
    static_cast<StripFade *>(m_fade)->setSolidWidth(buttonWidth + 4);
    const int y = (stripHeight - m_more->sizeHint().height()) / 2;
    m_fade->setGeometry(rtl ? 0 : m_strip->width() - fadeWidth, 0, fadeWidth, stripHeight);
    m_more->setGeometry(rtl ? 4 : m_strip->width() - buttonWidth - 4, y, buttonWidth,
                        m_more->sizeHint().height());
    m_fade->raise();
    m_more->raise();
    // The fade reaches past the strip's end margin over the tabs themselves.
    const int viewEnd = rtl ? m_stripScroll->geometry().left()
                            : m_strip->width() - m_stripScroll->geometry().right() - 1;
    m_stripScroll->setCoveredEnd(m_overflow ? fadeWidth - viewEnd : 0);
}

void ProxiesTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateOverflow();
}

bool ProxiesTab::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, &ProxiesTab::updateOverflow);
    return QWidget::eventFilter(watched, event);
}

void ProxiesTab::showGroupSheet() {
    auto *body = new QWidget;
    body->setAccessibleName(appLocalizations().proxyGroup());
    auto *flow = new FlowLayout(body, 8, 8);
    flow->setContentsMargins(16, 16, 16, 16);
    QPointer<QWidget> sheet(body);
    auto fill = [this, body, flow](const ProxiesSelectorState &state) {
        while (QLayoutItem *item = flow->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        for (const QString &name : state.groupNames) {
            const bool selected = state.currentGroupName == name;
            auto *card = new SettingTextCard(
                name, selected, [this, name, body] { chooseFromSheet(name, body); }, body);
            flow->addWidget(card);
        }
    };
    auto &selector = m_store->derived().proxiesSelectorState();
    fill(selector.get());
    selector.subscribe(body, [fill](const ProxiesSelectorState &next) { fill(next); });
    auto *scroll = new GroupSheetScroll(body);
    spawnLogged(ignoringResult(showSheet<bool>(
                    this, scroll, [] { return appLocalizations().proxyGroup(); }, false, 380)),
                QStringLiteral("the proxy group sheet"));
}

void ProxiesTab::chooseFromSheet(const QString &name, QWidget *sheet) {
    const int index = int(m_store->derived().proxiesSelectorState().get().groupNames.indexOf(name));
    if (index < 0)
        return;
    if (index < m_tabBar->count())
        m_tabBar->setCurrentIndex(index);
    m_proxies->updateCurrentGroupName(name);
    closeRoute(sheet);
}

} // namespace tw
