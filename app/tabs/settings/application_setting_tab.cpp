/*
 * Builds the page of on/off application settings, each row bound to one bool member of
 * AppSettingProps. appFlag turns a member pointer into a field that reads and writes through the
 * store, and switchRow makes a ready row from it. Only the logs row is assembled by hand, because
 * switching it on must wait for the access code dialog.
 */
#include "tabs/settings/application_setting_tab.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "models/config.h"
#include "tabs/settings/access_code_dialog.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/list_section.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tw {

namespace {

// The write half takes the settings by value, changes the one member and returns the copy, so the
// other settings pass through untouched. With &AppSettingProps::openLogs and true, only openLogs
// differs in the result.
SettingField<AppSettingProps, bool> appFlag(AppStore &store, bool AppSettingProps::*member) {
    return {appSettingSource(store), [member](const AppSettingProps &a) { return a.*member; },
            [member](AppSettingProps a, const bool &v) {
                a.*member = v;
                return a;
            }};
}

// Off is written at once; on only after the access code.
ListItem *openLogsItem(AppStore &store) {
    const AppLocalizations &l = appLocalizations();
    const SettingField<AppSettingProps, bool> field = appFlag(store, &AppSettingProps::openLogs);
    auto *row = new ListItem(rowOptions({{}, l.logcat(), l.logcatDesc()}, rowInsets::switchRow));
    // The dialog answers later, when the row may be gone; the guarded pointer is null by then and
    // the write is skipped.
    QPointer<ListItem> self(row);
    // The delegate is rebuilt with each value bindField reports, so the switch follows the stored
    // setting and not the tap itself.
    bindField<AppSettingProps, bool>(row, field, [row, self, field](const bool &on) {
        row->setDelegate(SwitchDelegate{on, [self, field](bool next) {
                                            if (!next)
                                                field.write(false);
                                            else if (self)
                                                spawnLogged(whenConfirmed(askLogAccessCode(self),
                                                                          [self, field] {
                                                                              if (self)
                                                                                  field.write(true);
                                                                          }),
                                                            QStringLiteral("the log access code"));
                                        }});
    });
    return row;
}

// Hands the row back so that naming fits inside the list initialiser below.
QWidget *named(QWidget *row, const char *name) {
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

} // namespace

[[nodiscard]] QCoro::Task<std::optional<bool>> askLogAccessCode(const QWidget *from) {
    // The bool type matches what AccessCodeDialog passes to closeRoute: true for the right code,
    // false for a cancel.
    return showCommonDialog<bool>(from, new AccessCodeDialog, DialogOptions{false});
}

ApplicationSettingTab::ApplicationSettingTab(const Parts &parts, QWidget *parent)
    : QWidget(parent) {
    // parts.store must be set, as it is dereferenced without a check.
    AppStore &store = *parts.store;
    const AppLocalizations &l = appLocalizations();
    const QList<QWidget *> rows{
        named(switchRow<AppSettingProps>({{}, l.minimizeOnExit(), l.minimizeOnExitDesc()},
                                         appFlag(store, &AppSettingProps::minimizeOnExit)),
              "MinimizeItem"),
        named(openLogsItem(store), "OpenLogsItem"),
        named(
            switchRow<AppSettingProps>({{}, l.autoCloseConnections(), l.autoCloseConnectionsDesc()},
                                       appFlag(store, &AppSettingProps::closeConnections)),
            "CloseConnectionsItem"),
        named(switchRow<AppSettingProps>({{}, l.onlyStatisticsProxy(), l.onlyStatisticsProxyDesc()},
                                         appFlag(store, &AppSettingProps::onlyStatisticsProxy)),
              "UsageItem"),
        named(switchRow<AppSettingProps>({{}, l.autoCheckUpdate(), l.autoCheckUpdateDesc()},
                                         appFlag(store, &AppSettingProps::autoCheckUpdate)),
              "AutoCheckUpdateItem"),
    };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(generateSection(rows)));
}

} // namespace tw
