#pragma once

// The route "/traffic_detail": the customer's traffic records as the panel
// keeps them, one card each (date, the servers' rate multiplier, upload,
// download and their sum), newest as the panel orders them. Loading, the
// failure's text unchanged with Retry, "No traffic record", or the list;
// F5 and the app bar's refresh action fetch again in every view.

#include "models/panel_records.h"
#include "pages/screen_context.h"
#include "pages/shop/traffic_detail_controller.h"
#include "widgets/record_list_model.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QListView;

namespace tw {

class CommonScaffold;
class IconButton;
class LoadingPage;
class LoadStateView;

class TrafficLogModel : public RecordListModel<TrafficLog> {
    Q_OBJECT
public:
    using RecordListModel::RecordListModel;

    // The texts of a record as the card shows them.
    struct Texts {
        QString date;
        QString badge;
        QString upload;
        QString download;
        QString total;
    };
    static Texts textsOf(const TrafficLog &log);

protected:
    QString spokenText(const TrafficLog &log) const override;
};

class TrafficLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 116;
    static constexpr int kGap = 12;
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

class TrafficDetailPage : public QWidget {
    Q_OBJECT
public:
    // The records' parts.
    struct Parts {
        TrafficDetailController::Parts traffic;

        Parts(const ScreenContext &context)
            : traffic(context) {}
    };

    explicit TrafficDetailPage(const Parts &parts, QWidget *parent = nullptr);

    TrafficDetailController *controller() const { return m_controller; }
    LoadingPage *loadingPage() const { return m_frame; }
    CommonScaffold *frame() const;
    LoadStateView *view() const;
    QListView *list() const { return m_list; }
    TrafficLogModel *model() const { return m_model; }
    bool isLoading() const;

    // Retry, F5 and the refresh action.
    void refresh();

signals:
    void changed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    TrafficDetailController *m_controller;
    LoadingPage *m_frame;
    QListView *m_list;
    TrafficLogModel *m_model;
    QPointer<IconButton> m_refreshAction;
};

} // namespace tw
