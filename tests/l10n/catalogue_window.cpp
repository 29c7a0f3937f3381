/*
 * Builds a small window whose controls are created without text and carry their catalogue key as
 * object name. One function then fills in all the texts, finding the controls by those names. The
 * constructor calls it once everything exists, and a LanguageChange event calls it again, so the
 * first display and a language switch take the same path. A control added here therefore needs its
 * name set and, outside the tray menu, a line in that function.
 */
#include "catalogue_window.h"

#include "enum/enums.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw::test {

namespace {

// Labels in window order; their object names are the keys they show.
const char *const kLabelKeys[] = {"dashboard",        "profiles",
                                  "trafficResetDate", "remainingDays",
                                  "scancodetopay",    "webView2NotInstalledDesc",
                                  "languages",        "twoInputPasswordNotMatch"};

// The parent owns the new widget, so callers need not keep the pointer. The key becomes the object
// name, by which label(), button() and retranslate() find the widget later.
template <typename T> T *named(QWidget *parent, const QString &key) {
    auto *widget = new T(parent);
    widget->setObjectName(key);
    return widget;
}

} // namespace

CatalogueWindow::CatalogueWindow(QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    for (const char *key : kLabelKeys) {
        auto *label = named<QLabel>(this, QString::fromLatin1(key));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // Works only after the loop above has created the label. The size is scaled from the label's
    // own font, so 10 points become 15 whatever the platform's default is.
    QFont title = label("dashboard")->font();
    title.setPointSizeF(title.pointSizeF() * 1.5);
    title.setBold(true);
    label("dashboard")->setFont(title);

    layout->addWidget(named<QLineEdit>(this, QStringLiteral("pleaseInputEmail")));
    layout->addWidget(named<QCheckBox>(this, QStringLiteral("minimizeOnExit")));
    // Created without a parent; addLayout below hands it over to the main layout.
    auto *row = new QHBoxLayout;
    row->addWidget(named<QPushButton>(this, QStringLiteral("login")));
    row->addWidget(named<QPushButton>(this, QStringLiteral("register")));
    row->addStretch();
    layout->addLayout(row);
    // The texts of standard buttons come from Qt's own translations, so retranslate() leaves this
    // box alone.
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);

    m_trayMenu = new QMenu(this);
    // The actions start with no text. Their object name holds the key that retranslate() reads
    // back, so a new entry needs nothing more than its name.
    for (const Mode mode : {Mode::rule, Mode::global})
        m_trayMenu->addAction(QString())->setObjectName(modeKey(mode));
    m_trayMenu->addSeparator();
    for (const char *key : {"systemProxy", "tun", "exit"})
        m_trayMenu->addAction(QString())->setObjectName(QString::fromLatin1(key));
    // Has to come last, as it looks up every control by name and uses the results without a null
    // check.
    retranslate();
}

// Searches by type and name together and gives null when no label has that key.
QLabel *CatalogueWindow::label(const QString &key) const {
    return findChild<QLabel *>(key);
}

QPushButton *CatalogueWindow::button(const QString &key) const {
    return findChild<QPushButton *>(key);
}

void CatalogueWindow::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // Passed on for every event, the language change included, so that QWidget still does its own
    // handling.
    QWidget::changeEvent(event);
}

void CatalogueWindow::retranslate() {
    const AppLocalizations &t = appLocalizations();
    setWindowTitle(t.desc());
    label("dashboard")->setText(t.text(QStringLiteral("dashboard")));
    label("profiles")->setText(t.text(QStringLiteral("profiles")));
    // The count goes in as a number and the catalogue picks the form: with kDays at 12 the English
    // text reads "Traffic will reset in 12 days".
    label("trafficResetDate")->setText(t.trafficResetDate(kDays));
    label("remainingDays")->setText(t.remainingDays(kDays));
    label("scancodetopay")->setText(t.scancodetopay());
    label("webView2NotInstalledDesc")->setText(t.webView2NotInstalledDesc());
    // Puts the labels of all supported languages on one line, so a single label shows every script
    // at once.
    QStringList names;
    for (const LocaleId &locale : supportedLocales())
        names << localeLabel(locale.textForm());
    label("languages")->setText(names.join(QStringLiteral(" · ")));
    label("twoInputPasswordNotMatch")->setText(t.twoInputPasswordNotMatch());

    findChild<QLineEdit *>(QStringLiteral("pleaseInputEmail"))
        ->setPlaceholderText(t.pleaseInputEmail());
    findChild<QCheckBox *>(QStringLiteral("minimizeOnExit"))->setText(t.minimizeOnExit());
    button(QStringLiteral("login"))->setText(t.login());
    button(QStringLiteral("register"))->setText(t.register_());

    for (QAction *action : m_trayMenu->actions()) {
        // Separators are actions too, but they were given no key to look up.
        if (action->isSeparator())
            continue;
        action->setText(t.text(action->objectName()));
    }
}

} // namespace tw::test
