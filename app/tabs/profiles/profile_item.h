#pragma once

// One profile on the profiles page: a card, selected while it is the current
// profile (a tap makes it current), with its title, subscription info and
// update time, and at its end either a spinner (while it updates) or a menu
// of edit, sync (URL profiles only), export and delete.

#include "models/profile.h"

#include <QWidget>

#include <functional>

namespace tw {

class CommonCard;
class IconButton;

class ProfileItem : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString &id)> onChanged;
        std::function<void(const Profile &)> edit;
        std::function<void(const Profile &)> sync;
        std::function<void(const Profile &)> exportFile;
        std::function<void(const Profile &)> remove;
    };

    ProfileItem(const Profile &profile, const std::optional<QString> &currentId, Actions actions,
                QWidget *parent = nullptr);

    const Profile &profile() const { return m_profile; }
    CommonCard *card() const { return m_card; }
    IconButton *menuButton() const { return m_menuButton; }
    // The menu's entries as labels, in order (what the menu button opens).
    QStringList menuLabels() const;
    // Runs the entry with that label, as choosing it in the menu does.
    bool runMenuEntry(const QString &label);

private:
    QList<struct ActionItemData> menuItems() const;

    Profile m_profile;
    Actions m_actions;
    CommonCard *m_card;
    IconButton *m_menuButton = nullptr;
};

} // namespace tw
