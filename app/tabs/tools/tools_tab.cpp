/*
 * Builds a scrolling menu of rows that open other pages, and rebuilds as little of it as a change
 * requires. The constructor subscribes to the store and calls rebuild(), which makes the settings
 * rows and an empty container for the more section, then has refreshMore() fill that container. A
 * later change of the more list goes through refreshMore() alone, while a locale or language
 * change goes through rebuild(). Rows hold factories, so a page is made when its row asks for it.
 * rebuild() must set both m_more and m_list before refreshMore() runs, since that method uses the
 * two.
 */
#include "tabs/tools/tools_tab.h"

#include "common/locale_ext.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "log/common_print.h"
#include "models/view_state.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/placeholder_page.h"
#include "ui_support/navigation.h"
#include "ui_support/page_builder.h"
#include "widgets/icons.h"
#include "widgets/list_item.h"
#include "widgets/list_section.h"

#include <QDir>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

namespace {

constexpr int kPanelWidth = 360;

QWidget *icon(const QString &name) {
    auto *view = new IconView(name);
    return view;
}

// The page keeps the row's title, in the language of the moment.
ListItem *openRow(const QString &iconName, const SheetTitle &title,
                  const std::optional<QString> &subtitle, const ToolsTab::PageFactory &page,
                  std::optional<int> width) {
    // The row's own texts are fixed here in the current language, which is why a language change
    // has to make the rows again. The delegate gets the title function itself and can ask for the
    // text later. Without a subtitle the option is left unset, and without a width the page gets
    // no fixed one.
    ListItemOptions options;
    options.leading = icon(iconName);
    options.title = listText(title.text());
    if (subtitle)
        options.subtitle = listText(*subtitle);
    OpenDelegate open;
    open.content = page;
    open.title = title;
    open.extendPageWidth = width;
    return new ListItem(options, open);
}

} // namespace

ToolsTab::ToolsTab(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_parts(parts) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A change of the more list (the view mode, logs turned on or off) swaps
    // only that section: the other rows stay the same widgets and the list
    // keeps its place, so the next tap lands on the row the customer sees.
    m_parts.store->derived().moreToolsSelectorState().subscribe(
        this, [this](const MoreToolsSelectorState &) { refreshMore(); });
    // Other settings live in the same record, so the locales are compared to keep an unrelated
    // change from rebuilding the page. With no previous value there is nothing to compare, and the
    // list is rebuilt.
    m_parts.store->appSetting().subscribe(
        this, [this](const AppSettingProps *previous, const AppSettingProps &next) {
            if (!previous || previous->locale != next.locale)
                rebuild();
        });
    rebuild();
}

// Both lists are kept up to date by their builders: refreshMore() replaces the first, rebuild()
// the second. The order matches the page, with the more section on top.
QStringList ToolsTab::headers() const {
    return m_moreHeaders + m_settingsHeaders;
}

namespace {

// A section's views mix headers with rows and other widgets; the cast picks out the headers, whose
// accessible name serves as their text.
QStringList headersOf(const QList<QWidget *> &views) {
    QStringList headers;
    for (QWidget *view : views)
        if (auto *header = qobject_cast<ListHeader *>(view))
            headers.append(header->accessibleName());
    return headers;
}

} // namespace

void ToolsTab::rebuild() {
    // Read before the old list is given up; the first call has no list and starts at 0.
    const int position = m_list ? m_list->verticalScrollBar()->value() : 0;
    if (m_list) {
        // Deletion waits for the event loop because the call may come from a row inside this list,
        // such as the language choice. Hiding it at once keeps the old list from showing beside
        // the new one until then.
        m_list->hide();
        m_list->deleteLater();
    }
    // Emptying both makes refreshMore() below fill the new container. With the old rows still
    // listed, an unchanged set of items would count as already shown and the section would stay
    // empty.
    m_moreShown.clear();
    m_moreRows.clear();
    m_more = new QWidget;
    auto *moreColumn = new QVBoxLayout(m_more);
    moreColumn->setContentsMargins(0, 0, 0, 0);
    moreColumn->setSpacing(0);
    m_settingsRows.clear();
    QList<QWidget *> settings = buildSettings();
    m_settingsHeaders = headersOf(settings);
    // The container goes in first and still empty, so the more section stays above the settings
    // whenever its rows are swapped.
    m_list = generateListView(QList<QWidget *>{m_more} + settings, this);
    layout()->addWidget(m_list);
    // Comes after m_list is assigned, because refreshMore() reads that list's scroll bar.
    refreshMore();
    // A new language rebuilds every row; the list stays where it was.
    if (position > 0)
        QTimer::singleShot(0, m_list, [list = m_list, position] {
            list->verticalScrollBar()->setValue(position);
        });
}

void ToolsTab::refreshMore() {
    // A notification that arrives before the first rebuild() finds no container; rebuild() fills
    // the section itself later.
    if (!m_more)
        return;
    const QList<NavigationItem> items =
        m_parts.store->derived().moreToolsSelectorState().get().navigationItems;
    // The same items leave the widgets alone, so a notification without a real change costs no
    // rows. An empty m_moreRows means nothing has been built yet, or the last list was empty, and
    // the section is then built regardless.
    if (!m_moreRows.isEmpty() && items == m_moreShown)
        return;
    QScrollBar *bar = m_list->verticalScrollBar();
    const int position = bar->value();
    // The cast holds because rebuild() gives m_more a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_more->layout());
    // takeAt() hands over the layout item but not its widget, so the item is deleted here and the
    // widget separately, through the event loop, in case one of its own handlers is still running.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *view = item->widget()) {
            view->hide();
            view->deleteLater();
        }
        delete item;
    }
    m_moreRows.clear();
    m_moreShown = items;
    const QList<QWidget *> views = buildMore(items);
    for (QWidget *view : views)
        column->addWidget(view);
    m_moreHeaders = headersOf(views);
    // Removing and adding rows can move the scroll bar; setting the old value again keeps the
    // customer's place, limited to the range the bar has now.
    bar->setValue(position);
}

QList<QWidget *> ToolsTab::buildMore(const QList<NavigationItem> &items) {
    const AppLocalizations &l10n = appLocalizations();
    QList<QWidget *> rows;
    for (const NavigationItem &item : items) {
        const QString titleKey = pageLabelKey(item.label);
        // Captures the key, not the text, so the title follows the language at the time it is
        // read.
        const SheetTitle title = [titleKey] { return appLocalizations().text(titleKey); };
        std::optional<QString> subtitle;
        if (item.description)
            subtitle = l10n.text(*item.description);
        // The state's table carries no views; the pages registered with the
        // app's navigation table are built from there.
        PageBuilderHandle builder = item.fragment;
        // Used only when the item brings no builder of its own. The table is asked with true so
        // that the logs entry is among the items whatever the current log setting. The handle
        // found looks its view up when called.
        if (Navigation *table = findNavigation(); !builder && table && table->hasTab(item.label))
            for (const NavigationItem &known : table->getItems(true))
                if (known.label == item.label)
                    builder = known.fragment;
        const QString route = QStringLiteral("/tools/") + pageLabelKey(item.label);
        // The handle and route are captured by value, so the factory does not depend on this page
        // or on the item. A missing handle, or one that returns null because no view is
        // registered, ends in a placeholder showing the route.
        PageFactory page = [builder, route]() -> QWidget * {
            if (builder)
                if (QWidget *view = (*builder)(static_cast<QWidget *>(nullptr)))
                    return view;
            return new PlaceholderPage(route);
        };
        ListItem *row = openRow(item.icon, title, subtitle, page, kPanelWidth);
        m_moreRows.append(row);
        rows.append(row);
    }
    return generateSection(rows, l10n.more());
}

QList<QWidget *> ToolsTab::buildSettings() {
    const AppLocalizations &l10n = appLocalizations();

    // Language: none (follow the system) and the supported languages.
    ListItemOptions language;
    language.leading = icon(QStringLiteral("language"));
    language.title = listText(l10n.language());
    // An empty value means follow the system, and localeLabel() turns it into the row's subtitle
    // as well as the first option's text.
    const std::optional<QString> stored = m_parts.store->appSetting().get().locale;
    language.subtitle = listText(localeLabel(stored));
    QList<std::optional<LocaleId>> options{std::nullopt};
    for (const LocaleId &locale : supportedLocales())
        options.append(locale);
    OptionsDelegate<std::optional<LocaleId>> choice;
    choice.title = l10n.language();
    choice.options = options;
    choice.value = other::getLocaleForString(stored);
    choice.textBuilder = [](const std::optional<LocaleId> &locale) {
        return localeLabel(locale ? std::optional<QString>(locale->textForm()) : std::nullopt);
    };
    // Two levels of optional keep two answers apart: an empty outer value is a closed dialog and
    // changes nothing, while a filled outer value with an empty inner one is the first option,
    // follow the system, and clears the stored locale.
    choice.onChanged = [this](const std::optional<std::optional<LocaleId>> &picked) {
        if (!picked)
            return; // dismissed
        chooseLocale(*picked ? std::optional<QString>((*picked)->textForm()) : std::nullopt);
    };
    auto *languageRow = new ListItem(language, choice);

    ListItemOptions loopback;
    loopback.leading = icon(QStringLiteral("lock"));
    loopback.title = listText(l10n.loopback());
    loopback.subtitle = listText(l10n.loopbackDesc());
    loopback.onTap = [this] { startLoopback(); };
    auto *loopbackRow = new ListItem(loopback);

    // The order here is the order on screen and the one settingsRows() reports. Each factory
    // captures a copy of its page's parts, so every opening starts from the same parts.
    m_settingsRows = {
        languageRow,
        openRow(
            QStringLiteral("style"), [] { return appLocalizations().theme(); }, l10n.themeDesc(),
            [parts = m_parts.themeTab] { return new ThemeTab(parts); }, kPanelWidth),
        openRow(
            QStringLiteral("keyboard"), [] { return appLocalizations().hotkeyManagement(); },
            l10n.hotkeyManagementDesc(),
            [parts = m_parts.hotKeyTab] { return new HotKeyTab(parts); }, std::nullopt),
        loopbackRow,
        openRow(
            QStringLiteral("edit"), [] { return appLocalizations().override(); },
            l10n.overrideDesc(), [parts = m_parts.configTab] { return new ConfigTab(parts); },
            std::nullopt),
        openRow(
            QStringLiteral("settings"), [] { return appLocalizations().application(); },
            l10n.applicationDesc(),
            [parts = m_parts.applicationTab] { return new ApplicationSettingTab(parts); },
            std::nullopt),
    };
    // Kept out of m_settingsRows because it stands in a section of its own, under the other
    // header.
    m_aboutRow = openRow(
        QStringLiteral("info"), [] { return appLocalizations().about(); }, std::nullopt,
        [parts = m_parts.aboutTab] { return new AboutTab(parts); }, std::nullopt);

    QList<QWidget *> settings(m_settingsRows.begin(), m_settingsRows.end());
    QList<QWidget *> views = generateSection(settings, l10n.settings());
    views += generateSection({m_aboutRow}, l10n.other());
    return views;
}

void ToolsTab::chooseLocale(const std::optional<QString> &locale) {
    // Only the stored setting changes here. The constructor's subscription sees the new locale and
    // rebuilds the rows, so picking the current language again rebuilds nothing.
    m_parts.store->appSetting().updateState([locale](AppSettingProps props) {
        props.locale = locale;
        return props;
    });
}

void ToolsTab::startLoopback() {
    if (!m_parts.runElevated)
        return;
    const QString path = QDir::toNativeSeparators(
        QDir(m_parts.executableDir).filePath(QStringLiteral("EnableLoopback.exe")));
    // The quotes keep a path with spaces, such as one under Program Files, together as one
    // argument.
    m_parts.runElevated(QLatin1Char('"') + path + QLatin1Char('"'));
}

void ToolsTab::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The rebuild is put off until the event has been delivered, because it replaces child
    // widgets.
    if (event->type() == QEvent::LanguageChange && !m_rebuildPending) {
        // One rebuild for the burst of changes a language switch sends.
        m_rebuildPending = true;
        // Tied to this object, so a page destroyed in the meantime gets no call. The flag is
        // cleared before rebuild(), which lets a language change arriving during the rebuild
        // schedule another one.
        QTimer::singleShot(0, this, [this] {
            m_rebuildPending = false;
            rebuild();
        });
    }
}

} // namespace tw
