// Scrolling a long list: 5,000 rows painted by ListRowDelegate in a
// QListView with the kit's scroll bar, in a 1280 by 800 window. Each frame
// moves the list, then renders the whole window: by 48 pixels a frame (a
// quick wheel or drag), and by dragging the scroll bar's thumb across the
// whole list in 60 frames (every frame shows new rows).

#include "bench_frames.h"

#include "widgets/list_row_delegate.h"
#include "widgets/scroll.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace tw::bench {

namespace {

constexpr int kRows = 5000;

class RowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : kRows; }
    QVariant data(const QModelIndex &index, int role) const override {
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("api-%1.example.com:443").arg(row);
        case ListRowDelegate::SubtitleRole:
            return row % 3 == 0 ? QStringLiteral("DIRECT · chrome.exe")
                                : QStringLiteral("香港 %1 · Proxy · تست").arg(row % 40);
        case ListRowDelegate::LeadingIconRole:
            return row % 3 == 0 ? QStringLiteral("arrow_forward") : QStringLiteral("lan");
        case ListRowDelegate::TrailingTextRole:
            return QStringLiteral("%1 KB").arg((row * 37) % 900 + 1);
        default:
            return {};
        }
    }
};

void mouse(QWidget *target, QEvent::Type type, const QPointF &at) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

void benchListScrolling(ManualAnimationClock &, int rounds) {
    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new QListView;
    view->setFrameShape(QFrame::NoFrame);
    view->setUniformItemSizes(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setModel(new RowsModel(view));
    view->setItemDelegate(new ListRowDelegate(nullptr, view));
    CommonScrollBar *bar = CommonScrollBar::attach(view);
    layout->addWidget(view);
    window.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    QImage frame = frameFor(window);

    Stats steps;
    Stats drags;
    for (int round = 0; round < rounds; ++round) {
        bar->setValue(0);
        for (int f = 0; f < 120; ++f) {
            bar->setValue(bar->value() + 48);
            steps.add(renderFrame(window, frame));
        }
        // The thumb from the top to the bottom of the bar.
        bar->setValue(0);
        QApplication::processEvents();
        const QRectF thumb = bar->thumbRect();
        const QPointF grab = thumb.center();
        mouse(bar, QEvent::MouseButtonPress, grab);
        const double travel = bar->height() - thumb.height();
        for (int f = 1; f <= 60; ++f) {
            mouse(bar, QEvent::MouseMove, grab + QPointF(0, travel * f / 60));
            drags.add(renderFrame(window, frame));
        }
        mouse(bar, QEvent::MouseButtonRelease, grab + QPointF(0, travel));
        if (bar->value() != bar->maximum())
            out() << "ui-bench: the scroll bar drag stopped short of the end" << Qt::endl;
    }
    report(QStringLiteral("frame, 5,000-row list scrolled 48 px"), steps);
    report(QStringLiteral("frame, 5,000-row list, scroll bar dragged"), drags);
}

} // namespace tw::bench
