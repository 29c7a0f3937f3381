// Rows: every delegate kind in titled sections, as a settings screen shows
// them. The demo holds the settings and gives the rows their new values, as
// a screen does.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/icons.h"
#include "widgets/list_item.h"
#include "widgets/list_page.h"
#include "widgets/list_section.h"

#include <QLabel>

namespace {

using namespace tw;

QWidget *icon(const char *name) {
    return new IconView(QString::fromLatin1(name), 24);
}

// Gathers the options most rows share. A null subtitle suits rows whose subtitle is set later, as
// refresh() does for the log level and the port.
ListItemOptions rowOf(QWidget *leading, QWidget *title, QWidget *subtitle,
                      const QMargins &insets = rowInsets::standard) {
    ListItemOptions options;
    options.leading = leading;
    options.title = title;
    options.subtitle = subtitle;
    options.insets = insets;
    return options;
}

// Owns the values behind the rows, which only display them. A change goes one way: a delegate's
// callback stores the new value in a field, then refresh() hands every row with a delegate a new
// one built from the fields.
class RowsDemo : public QObject {
public:
    explicit RowsDemo(QObject *parent)
        : QObject(parent) {}

    // Creates the rows, fills them through refresh() and returns them grouped in sections. Call it
    // once per demo: m_modes is appended to, and refresh() uses its positions as indexes into
    // kModes, so a second call would run past the three modes.
    QList<QWidget *> build() {
        const AppLocalizations &texts = appLocalizations();
        m_lan = new ListItem(rowOf(icon("lan"), listText(texts.allowLan()),
                                   listText(texts.allowLanDesc()), rowInsets::switchRow));
        m_ipv6 = new ListItem(rowOf(icon("water"), listText(QStringLiteral("IPv6")),
                                    listText(texts.ipv6Desc()), rowInsets::switchRow));
        m_level = new ListItem(rowOf(icon("feedback"), listText(texts.logLevel()), nullptr));
        m_level->setObjectName(QStringLiteral("options"));
        m_port = new ListItem(rowOf(icon("adjust"), listText(texts.proxyPort()), nullptr));
        m_port->setObjectName(QStringLiteral("input"));
        // Rows are appended in the order of kModes, which lets refresh() match row and mode by
        // index alone.
        for (const QString &mode : kModes) {
            ListItemOptions options;
            options.title = listText(texts.text(mode));
            options.insets = rowInsets::radioOption;
            options.horizontalTitleGap = 8;
            m_modes.append(new ListItem(options));
        }
        m_bypass = new ListItem(rowOf(icon("arrow_forward"), listText(texts.bypassDomain()),
                                      listText(texts.bypassDomainDesc())));
        m_bypass->setObjectName(QStringLiteral("open"));
        ListItemOptions plain;
        plain.leading = icon("info");
        plain.title = listText(texts.about());
        // This row has a tap handler that does nothing and gets no delegate. It has no setting
        // behind it, so it is a local variable and refresh() leaves it out.
        plain.onTap = [] {};
        auto *about = new ListItem(plain);
        // Must come after all the rows exist, since refresh() uses their pointers without checking
        // them.
        refresh();

        QList<QWidget *> items;
        items += generateSection({m_lan, m_ipv6, m_level, m_port}, texts.general());
        // A list of ListItem pointers does not convert to a list of QWidget pointers, so it is
        // copied element by element.
        QList<QWidget *> modes(m_modes.begin(), m_modes.end());
        items += generateSection(modes, texts.outboundMode());
        items += generateSection({m_bypass, about}, texts.network());
        return items;
    }

private:
    // Each string serves twice: as the key for the row's translated title and as the value its
    // radio delegate stands for.
    inline static const QStringList kModes{QStringLiteral("rule"), QStringLiteral("global"),
                                           QStringLiteral("direct")};

    // Sets all delegates again, whichever value changed, so no callback has to know which rows
    // depend on it. It must not call the callbacks itself, because they end by calling refresh().
    void refresh() {
        const AppLocalizations &texts = appLocalizations();
        m_lan->setDelegate(SwitchDelegate{m_allowLan, [this](bool on) {
                                              m_allowLan = on;
                                              refresh();
                                          }});
        m_ipv6->setDelegate(SwitchDelegate{m_ipv6On, [this](bool on) {
                                               m_ipv6On = on;
                                               refresh();
                                           }});
        // The current level appears both as the row's subtitle and as the selected option, so both
        // are renewed together.
        m_level->setSubtitle(listText(m_logLevel));
        m_level->setDelegate(OptionsDelegate<QString>{
            texts.logLevel(),
            {QStringLiteral("debug"), QStringLiteral("info"), QStringLiteral("warning"),
             QStringLiteral("error"), QStringLiteral("silent")},
            m_logLevel,
            [](const QString &value) { return value; },
            [this](const std::optional<QString> &value) {
                // An empty optional carries no choice: the level stays as it was and the rows are
                // not refreshed.
                if (value) {
                    m_logLevel = *value;
                    refresh();
                }
            }});
        m_port->setSubtitle(listText(m_portValue));
        m_port->setDelegate(InputDelegate{texts.proxyPort(), m_portValue, QStringLiteral("port"),
                                          QStringLiteral("7890"),
                                          [this](const std::optional<QString> &value) {
                                              if (value) {
                                                  // The field is updated before refresh(), which reads
                                                  // it for both the subtitle and the delegate's value.
                                                  m_portValue = *value;
                                                  refresh();
                                              }
                                          }});
        // Each radio gets its own mode and the selected one. Choosing "global" stores it in
        // m_mode, and the refresh then tells all three rows, so "rule" learns that it is no longer
        // selected.
        for (int i = 0; i < m_modes.size(); ++i)
            m_modes[i]->setDelegate(
                RadioDelegate<QString>{kModes[i], m_mode, [this](const QString &value) {
                                           m_mode = value;
                                           refresh();
                                       }});
        // The delegate gets a function, not a finished page, so each page it builds starts from
        // the list as it is at that moment.
        m_bypass->setDelegate(
            OpenDelegate{[this] { return bypassPage(); }, texts.bypassDomain(), 360});
    }

    // Builds the list page from the stored domains, so edits made on an earlier page are there
    // again.
    QWidget *bypassPage() {
        ListPage<QString>::Options options;
        options.title = appLocalizations().bypassDomain();
        options.items = m_bypassList;
        auto *page = new ListPage<QString>(options);
        // The page reports to the demo, which gives it the new list back.
        QPointer<ListPage<QString>> guard(page);
        page->setOnChange([this, guard](const QList<QString> &items) {
            // The new list is stored before the page is looked at, so the edit is kept even if the
            // page is already gone. The QPointer turns null when the page is destroyed, and
            // setItems is then skipped.
            m_bypassList = items;
            if (guard)
                guard->setItems(items);
        });
        return page;
    }

    bool m_allowLan = true;
    bool m_ipv6On = false;
    // Should be one of the values listed in refresh(), so that the options have a selected entry.
    QString m_logLevel = QStringLiteral("info");
    QString m_portValue = QStringLiteral("7890");
    QString m_mode = QStringLiteral("rule");
    QList<QString> m_bypassList{QStringLiteral("localhost"), QStringLiteral("*.local"),
                                QStringLiteral("127.*"), QStringLiteral("10.*")};
    // The row pointers are null until build() has run. The demo never deletes the rows; it only
    // uses them.
    ListItem *m_lan = nullptr;
    ListItem *m_ipv6 = nullptr;
    ListItem *m_level = nullptr;
    ListItem *m_port = nullptr;
    QList<ListItem *> m_modes;
    ListItem *m_bypass = nullptr;
};

// The rows need the demo, and the frame needs the rows, so the demo has to exist before the frame
// that will own it. A bare QObject holds it meanwhile and is then made a child of the frame, so
// that the demo and the callbacks' target live as long as the page.
QWidget *rowsPage(QWidget *parent) {
    auto *holder = new QObject;
    auto *demo = new RowsDemo(holder);
    QWidget *frame =
        gallery::framed(appLocalizations().settings(), generateListView(demo->build()), parent);
    holder->setParent(frame);
    return frame;
}

// Finds a row by the object name given in build() and returns null for an unknown name. The shots
// call tap() on the result directly, so their names must match those in build().
ListItem *row(QWidget *page, const char *name) {
    return page->findChild<ListItem *>(QString::fromLatin1(name));
}

TW_GALLERY_PAGE(
    rows, 100, "Rows", [](tw::gallery::PageContext &context) { return rowsPage(context.parent); },
    gallery::Shot{QStringLiteral("options"), [](QWidget *page) { row(page, "options")->tap(); }},
    gallery::Shot{QStringLiteral("input"), [](QWidget *page) { row(page, "input")->tap(); }},
    gallery::Shot{QStringLiteral("open"), [](QWidget *page) { row(page, "open")->tap(); }});

} // namespace
