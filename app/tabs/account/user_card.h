#pragma once

// The account tab's user card: the avatar (to "/change_password"), the
// e-mail, the plan, and either the balance and usage lines with a thin usage
// bar (collapsed) or the expanded section: expiry text, usage, the balance
// and commission boxes and the transfer and withdraw buttons (off while the
// commission is 0).

#include "pages/support/support_rules.h"

#include "models/panel_records.h"
#include "widgets/outlined_box.h"

#include <QWidget>

class QLabel;

namespace tw {

class FilledButton;
class OutlinedButton;
class IconView;
class PushButton;
class StartLabel;

// The usage bar: its share filled, coloured by the level.
class UsageBar : public QWidget {
    Q_OBJECT
public:
    UsageBar(int thickness, QWidget *parent = nullptr);
    void setUsage(std::int64_t used, std::int64_t allowed);
    support::UsageLevel level() const { return m_level; }
    QColor fillColour() const;
    QSize sizeHint() const override { return {100, m_thickness}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_thickness;
    double m_share = 0;
    support::UsageLevel m_level = support::UsageLevel::normal;
};

class UserCard : public OutlinedBox {
    Q_OBJECT
public:
    explicit UserCard(QWidget *parent = nullptr);

    void display(const UserInfo &user, const SubscribeInfo &subscribe, bool expanded,
                 std::int64_t nowSeconds);

    PushButton *avatar() const { return m_avatar; }
    PushButton *row() const { return m_row; }
    PushButton *expiry() const { return m_expiry; }
    OutlinedButton *transferButton() const { return m_transfer; }
    FilledButton *withdrawButton() const { return m_withdraw; }
    UsageBar *collapsedBar() const { return m_collapsedBar; }
    QWidget *expandedSection() const { return m_expanded; }
    support::Expiry expiryState() const { return m_expiryState; }

signals:
    void avatarPressed();
    void toggleRequested();
    void expiryPressed();
    void transferRequested();
    void withdrawRequested();

private:
    PushButton *m_avatar;
    QLabel *m_initial;
    IconView *m_person;
    PushButton *m_row;
    StartLabel *m_email;
    StartLabel *m_plan;
    StartLabel *m_balanceLine;
    StartLabel *m_usageLine;
    IconView *m_arrow;
    UsageBar *m_collapsedBar;
    QWidget *m_expanded;
    PushButton *m_expiry;
    QLabel *m_usageValue;
    UsageBar *m_expandedBar;
    QLabel *m_balance;
    QLabel *m_commission;
    OutlinedButton *m_transfer;
    FilledButton *m_withdraw;
    support::Expiry m_expiryState;
};

} // namespace tw
