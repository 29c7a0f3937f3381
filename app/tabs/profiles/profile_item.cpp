/*
 * Shows one profile as a selectable card with its title, subscription figures, age and a trailing
 * menu. The widget changes nothing itself: a press on the card passes the profile's id to the
 * onChanged action, and each menu entry passes a copy of the profile to its own action. The
 * profile is taken once at construction and the layout is built from it there, so a changed
 * profile needs a new item. The menu, its labels and runMenuEntry() all draw on menuItems(), which
 * keeps them in step.
 */
#include "tabs/profiles/profile_item.h"

#include "common/date_ext_l10n.h"
#include "l10n/app_localizations.h"
#include "models/common_records.h"
#include "tabs/profiles/profile_rules.h"
#include "ui_support/color_ext.h"
#include "widgets/busy_spinner.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/popup.h"
#include "widgets/popup_menu.h"
#include "widgets/start_label.h"
#include "widgets/subscription_info_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tw {

ProfileItem::ProfileItem(const Profile &profile, const std::optional<QString> &currentId,
                         Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_actions(std::move(actions)) {
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    const TextTheme &theme = textTheme(this);
    auto *title = new StartLabel(profileTitle(profile));
    title->setFont(theme.titleMedium.font);
    // Keeps a title that contains markup, such as <b>, from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    // The title's own width is ignored, so a long name cannot force the card wider than its list.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    texts->addSpacing(8);
    if (!profile.url.isEmpty() && profile.subscriptionInfo)
        texts->addWidget(new SubscriptionInfoView(*profile.subscriptionInfo));
    auto *updated = new StartLabel(
        profile.lastUpdateDate ? lastUpdateTimeDesc(*profile.lastUpdateDate) : QString());
    updated->setFont(theme.labelMedium.font);
    QPalette soft = updated->palette();
    soft.setColor(QPalette::WindowText, toLight(colorScheme(this).onSurface));
    updated->setPalette(soft);
    texts->addWidget(updated);
    row->addLayout(texts, 1);

    auto *trailing = new QWidget;
    // The same 40 by 40 box serves both states, so the row does not shift when an update starts:
    // the spinner's 24 plus margins of 8 on both sides also makes 40.
    trailing->setFixedSize(40, 40);
    auto *trailingLayout = new QVBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    // While the profile updates, the spinner takes the place of the button, so the menu cannot be
    // opened from the row.
    if (profile.isUpdating) {
        auto *spinner = new BusySpinner(trailing, 24);
        trailingLayout->setContentsMargins(8, 8, 8, 8);
        trailingLayout->addWidget(spinner);
    } else {
        m_menuButton = new IconButton(QStringLiteral("more_vert"),
                                      profileTitle(profile) + QStringLiteral(" …"));
        // The box holds the button and opens the menu beside it.
        auto *box = new CommonPopupBox(
            m_menuButton, [this] { return new CommonPopupMenu(menuItems()); }, trailing);
        trailingLayout->addWidget(box);
        connect(m_menuButton, &QAbstractButton::clicked, box, &CommonPopupBox::pop);
    }
    row->addWidget(trailing, 0, Qt::AlignVCenter);

    CommonCard::Options options;
    options.child = content;
    // Comparing the optional with the id is false when there is no current profile, so then no
    // card is selected.
    options.isSelected = currentId == profile.id;
    options.accessibleName = profileTitle(profile);
    const QString id = profile.id;
    // An action may be left unset, and calling an empty std::function throws, hence the test.
    options.onPressed = [this, id] {
        if (m_actions.onChanged)
            m_actions.onChanged(id);
    };
    m_card = new CommonCard(options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card->view());
}

QList<ActionItemData> ProfileItem::menuItems() const {
    const Profile profile = m_profile;
    // Wraps an action together with its own copies of the function and the profile, so an entry
    // still works if this item is deleted while its menu is open.
    auto run = [profile](const std::function<void(const Profile &)> &action) {
        return [action, profile] {
            if (action)
                action(profile);
        };
    };
    QList<ActionItemData> items;
    items.append({std::nullopt, appLocalizations().edit(), run(m_actions.edit),
                  QStringLiteral("edit"), std::nullopt});
    // Only a profile with a URL has something to sync: it gets four entries, a file profile three.
    if (!profile.url.isEmpty())
        items.append({std::nullopt, appLocalizations().sync(), run(m_actions.sync),
                      QStringLiteral("sync"), std::nullopt});
    items.append({std::nullopt, appLocalizations().exportFile(), run(m_actions.exportFile),
                  QStringLiteral("file_copy"), std::nullopt});
    items.append({20.0, appLocalizations().delete_(), run(m_actions.remove),
                  QStringLiteral("delete"), ActionType::danger});
    return items;
}

QStringList ProfileItem::menuLabels() const {
    QStringList labels;
    for (const ActionItemData &item : menuItems())
        labels.append(item.label);
    return labels;
}

// Finds the entry by its translated label, so the text must be in the current language. True means
// the entry exists, even if its action is unset; asking a file profile for the sync label gives
// false.
bool ProfileItem::runMenuEntry(const QString &label) {
    for (const ActionItemData &item : menuItems()) {
        if (item.label == label) {
            // The action may lead to this item being deleted. The list belongs to the loop, and no
            // member is read afterwards.
            item.onPressed();
            return true;
        }
    }
    return false;
}

} // namespace tw
