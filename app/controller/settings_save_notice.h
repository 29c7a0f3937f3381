#pragma once

// Tells the customer when the settings could not be saved, and why, in a
// transient message ("Settings could not be saved: <reason>"). A disk that
// stays full fails every retry: the customer hears of it once, and again only
// for a failure after a save that succeeded. Each save still tries; nothing
// here holds one back.

#include <QObject>

namespace tw {

class AppUi;
class Preferences;

class SettingsSaveNotice : public QObject {
    Q_OBJECT
public:
    SettingsSaveNotice(Preferences &preferences, AppUi &ui, QObject *parent);

    // Whether the last save failed (and the customer was told).
    bool isFailing() const { return m_failing; }

private:
    void onFailure(const QString &reason);

    AppUi &m_ui;
    bool m_failing = false;
};

} // namespace tw
