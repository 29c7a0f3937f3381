#pragma once

// One plan of the store: a rounded card whose header band (name and first
// offered price) and Buy button take the card's colour, over the traffic and
// device tiles and the plan's description (a feature list, or HTML that
// loads nothing and opens only web links).

#include "models/panel_records.h"

#include <QHash>
#include <QTextBrowser>
#include <QWidget>

class QLabel;

namespace tw {

class PlanBusyButton;

// An HTML description: nothing is fetched, links go to openWebUrl (web
// addresses only), and the height follows the text.
class PlanHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    PlanHtmlView(const QString &html, bool narrow, QWidget *parent = nullptr);
    void setNarrow(bool narrow);
    QVariant loadResource(int type, const QUrl &name) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyStyle();

    QString m_html;
    bool m_narrow;
    // Layouts ask for the height at a width many times: each answer lays the
    // text out once per width and style.
    mutable QHash<int, int> m_heights;
};

class PlanCard : public QWidget {
    Q_OBJECT
public:
    PlanCard(const Plan &plan, const QColor &colour, bool narrow, QWidget *parent = nullptr);

    const Plan &plan() const { return m_plan; }
    QColor colour() const { return m_colour; }
    PlanBusyButton *buyButton() const { return m_buy; }
    QLabel *priceLabel() const { return m_price; }
    QLabel *periodLabel() const { return m_period; }
    QLabel *trafficValue() const { return m_traffic; }
    QLabel *deviceValue() const { return m_devices; }
    // The description's feature rows (text, supported), or the HTML view.
    QList<std::pair<QString, bool>> featureRows() const;
    PlanHtmlView *htmlView() const { return m_html; }
    // The narrow window's smaller description text.
    void setNarrow(bool narrow);
    // Fetching this plan's detail: the Buy button waits.
    void setLoading(bool loading);

signals:
    void buyRequested(qint64 planId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    Plan m_plan;
    QColor m_colour;
    bool m_narrow;
    QWidget *m_header = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_period = nullptr;
    QLabel *m_trafficTitle = nullptr;
    QLabel *m_traffic = nullptr;
    QLabel *m_devicesTitle = nullptr;
    QLabel *m_devices = nullptr;
    QLabel *m_contentTitle = nullptr;
    QList<std::pair<QLabel *, bool>> m_features;
    PlanHtmlView *m_html = nullptr;
    PlanBusyButton *m_buy = nullptr;
};

} // namespace tw
