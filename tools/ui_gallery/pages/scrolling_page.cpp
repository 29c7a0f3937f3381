// A long list: 5,000 rows painted by ListRowDelegate in a QListView with the
// always-visible scroll bar; drag with the mouse to scroll.

#include "gallery.h"

#include "widgets/list_row_delegate.h"
#include "widgets/scroll.h"

#include <QAbstractListModel>
#include <QListView>

namespace {

using namespace tw;

// Computes each row from its number when asked and stores nothing, so the 5,000 rows take no
// memory of their own.
class RequestsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A flat list has rows only under the invalid root index; any valid parent is a row and has no
    // children.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 5000; }
    QVariant data(const QModelIndex &index, int role) const override {
        const int row = index.row();
        switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral("api-%1.example.com:443").arg(row);
        case ListRowDelegate::SubtitleRole:
            // Every third row is direct, here and in the icon below, so text and icon agree. The
            // others get a two-digit number: row 44 gives 44 % 40 = 4, shown as 04.
            return row % 3 == 0
                       ? QStringLiteral("DIRECT · chrome.exe")
                       : QStringLiteral("🇭🇰 香港 %1 · Proxy").arg(row % 40, 2, 10, QChar('0'));
        case ListRowDelegate::LeadingIconRole:
            return row % 3 == 0 ? QStringLiteral("arrow_forward") : QStringLiteral("lan");
        case ListRowDelegate::TrailingTextRole:
            // Sizes stay between 1 and 900: row 25 gives 925 % 900 + 1 = 26 KB.
            return QStringLiteral("%1 KB").arg((row * 37) % 900 + 1);
        default:
            return {};
        }
    }
};

QWidget *scrollingPage(QWidget *parent) {
    auto *view = new QListView;
    view->setAccessibleName(QStringLiteral("Requests"));
    view->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use that size for all, which holds only while the rows
    // have equal heights.
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    // setModel() does not take ownership, so the view is passed as the model's parent to have it
    // deleted along with the view.
    view->setModel(new RequestsModel(view));
    view->setItemDelegate(new ListRowDelegate(nullptr, view));
    // Scrolling by pixel lets a drag stop in the middle of a row; by item, the list would jump in
    // whole rows.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    CommonScrollBar::attach(view);
    BaseScrollBehavior::apply(view);
    return gallery::framed(QStringLiteral("Scrolling"), view, parent);
}

TW_GALLERY_PAGE(scrolling, 130, "Scrolling",
                [](tw::gallery::PageContext &context) { return scrollingPage(context.parent); });

} // namespace
