#pragma once

// The usage of a subscription profile: a bar 6 high filled with the used
// share of the quota (full at or beyond it), then "used / total · expiry"
// ("Long term effective" without an expiry date). A quota of 0 shows
// nothing.

#include "models/profile.h"

#include <QWidget>

class QLabel;

namespace tw {

class SubscriptionInfoView : public QWidget {
    Q_OBJECT
public:
    explicit SubscriptionInfoView(const SubscriptionInfo &info, QWidget *parent = nullptr);

    void setSubscriptionInfo(const SubscriptionInfo &info);
    // The filled share of the bar, 0 to 1.
    double progress() const { return m_progress; }
    // The usage line (empty when nothing shows).
    QString usageText() const;
    // The line's text for a quota (empty for a quota of 0).
    static QString usageLine(const SubscriptionInfo &info);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    SubscriptionInfo m_info;
    double m_progress = 0;
    QLabel *m_line;
};

} // namespace tw
