/*
 * Shows profiles as a list whose rows are moved by mouse or keyboard, and hands the resulting
 * order to a callback. A press on a row's handle starts a drag, each move works out the gap under
 * the pointer, and the release turns row and gap into a moveRow call; painting marks that gap
 * meanwhile. Gaps are numbered from 0 above the first row to the row count below the last. The
 * model holds the only copy being reordered, and the Confirm button reads it from there.
 */
#include "tabs/profiles/profiles_sort_sheet.h"

#include "l10n/app_localizations.h"
#include "tabs/profiles/profile_rules.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/keyboard_focus.h"
#include "widgets/navigator.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tw {

// Holds the profiles in their present order and shows each by its title. A new order replaces the
// whole list through a model reset, after which the view has no current row until one is set
// again.
class ProfilesOrderModel : public QAbstractListModel {
public:
    explicit ProfilesOrderModel(QList<Profile> profiles, QObject *parent)
        : QAbstractListModel(parent)
        , m_profiles(std::move(profiles)) {}
    int rowCount(const QModelIndex &parent = {}) const override {
        // Rows have no children, so a valid parent counts none.
        return parent.isValid() ? 0 : int(m_profiles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= m_profiles.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return profileTitle(m_profiles.at(index.row()));
        return {};
    }
    const QList<Profile> &profiles() const { return m_profiles; }
    void setProfiles(QList<Profile> profiles) {
        beginResetModel();
        m_profiles = std::move(profiles);
        endResetModel();
    }

private:
    QList<Profile> m_profiles;
};

namespace {

constexpr int kRowHeight = 56;
constexpr int kRowGap = 4;

class SortRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // 64 in all: the 56 of the card and a gap of 4 above and below it.
        return {0, kRowHeight + 2 * kRowGap};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        const QWidget *view = option.widget;
        const ColorScheme &scheme = colorScheme(view);
        const QRectF card = QRectF(option.rect).adjusted(0, kRowGap, 0, -kRowGap);
        CardStates states;
        // The current row shows focus only while the list itself has it and keyboard focus is to
        // be shown.
        states.focused = option.state.testFlag(QStyle::State_HasFocus) && view &&
                         view->hasFocus() && showsKeyboardFocus(view);
        paintCardShape(*painter, card, scheme, states, false);
        const bool rtl = option.direction == Qt::RightToLeft;
        // The handle is 40 wide and 8 from the card's end, which is the left side in a
        // right-to-left layout. The text keeps 56 free on that side, so 8 remain between the two.
        const QRectF handle = rtl ? QRectF(card.left() + 8, card.top(), 40, card.height())
                                  : QRectF(card.right() - 48, card.top(), 40, card.height());
        const QRectF text = card.adjusted(rtl ? 56 : 16, 0, rtl ? -16 : -56, 0);
        painter->save();
        painter->setPen(scheme.onSurface);
        painter->setFont(textTheme(view).bodyLarge.font);
        const QString title = painter->fontMetrics().elidedText(index.data().toString(),
                                                                Qt::ElideRight, int(text.width()));
        // Absolute: the painter would mirror the side again by the title's own
        // direction (a Persian title beside the handle).
        painter->drawText(
            text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
            title);
        painter->restore();
        paintIcon(*painter, handle, u"drag_handle", scheme.onSurfaceVariant, 24);
    }
};

} // namespace

ReorderableProfiles::ReorderableProfiles(const QList<Profile> &profiles, QWidget *parent)
    : QListView(parent)
    , m_model(new ProfilesOrderModel(profiles, this)) {
    setModel(m_model);
    setItemDelegate(new SortRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(12, 0, 12, 0);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAccessibleName(appLocalizations().profilesSort());
    // The first row becomes current at once, so Alt+Down has a row to act on before anything is
    // clicked.
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
}

QList<Profile> ReorderableProfiles::profiles() const {
    return m_model->profiles();
}

// `to` counts gaps in the list as it is before the move. With A, B, C, D, moving row 1 to gap 4
// gives A, C, D, B, and B lands at row 3.
void ReorderableProfiles::moveRow(int from, int to) {
    const QList<Profile> moved = movedRow(m_model->profiles(), from, to);
    const int landed = from < to ? to - 1 : to;
    m_model->setProfiles(moved);
    // The reset has cleared the current row, so the moved one is made current again and a repeated
    // key press keeps moving the same profile. movedRow limits its target but `landed` is not
    // limited, hence the range test.
    if (landed >= 0 && landed < m_model->rowCount())
        setCurrentIndex(m_model->index(landed));
}

void ReorderableProfiles::keyPressEvent(QKeyEvent *event) {
    const int row = currentIndex().row();
    if (event->modifiers() == Qt::AltModifier && row >= 0) {
        if (event->key() == Qt::Key_Up && row > 0) {
            moveRow(row, row - 1);
            return;
        }
        if (event->key() == Qt::Key_Down && row + 1 < m_model->rowCount()) {
            // Two further, because gap row + 1 is the row's own lower edge: row 1 goes to gap 3
            // and lands at row 2.
            moveRow(row, row + 2);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

// Takes the row's full height and 8 more on each side than the painted handle. It must stay on the
// same side as the handle in the delegate's paint.
QRect ReorderableProfiles::handleRect(const QRect &row) const {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return rtl ? QRect(row.left(), row.top(), 56, row.height())
               : QRect(row.right() - 56, row.top(), 56, row.height());
}

// The upper half of a row means the gap before it, the lower half the gap after it: over row 2
// that is 2 or 3. A point on no row gives the first gap when it is above the viewport, otherwise
// the end.
int ReorderableProfiles::gapAt(const QPoint &position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return position.y() < 0 ? 0 : m_model->rowCount();
    const QRect row = visualRect(index);
    return position.y() < row.center().y() ? index.row() : index.row() + 1;
}

void ReorderableProfiles::mousePressEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() &&
        handleRect(visualRect(index)).contains(event->position().toPoint())) {
        m_dragRow = index.row();
        // No gap until the pointer moves, so a plain click on the handle moves nothing.
        m_dropGap = -1;
        m_dragPosition = event->position().toPoint();
        setCurrentIndex(index);
        // The base class does not see this press; without a drag row, moves and releases go to it
        // as usual.
        return;
    }
    QListView::mousePressEvent(event);
}

void ReorderableProfiles::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragRow < 0) {
        QListView::mouseMoveEvent(event);
        return;
    }
    m_dragPosition = event->position().toPoint();
    m_dropGap = gapAt(m_dragPosition);
    viewport()->update();
}

void ReorderableProfiles::mouseReleaseEvent(QMouseEvent *event) {
    if (m_dragRow < 0) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const int from = m_dragRow;
    const int gap = m_dropGap;
    // The drag ends before the rows change, so paintEvent no longer marks a gap of the old order.
    m_dragRow = -1;
    m_dropGap = -1;
    // The gaps on both sides of the row leave it in place: row 2 dropped in gap 2 or 3 stays.
    if (gap >= 0 && gap != from && gap != from + 1)
        moveRow(from, gap);
    viewport()->update();
}

void ReorderableProfiles::paintEvent(QPaintEvent *event) {
    // The rows are painted first, so the marker lies over them.
    QListView::paintEvent(event);
    if (m_dragRow < 0 || m_dropGap < 0)
        return;
    // Where the dragged row will land.
    QPainter painter(viewport());
    // A gap is marked at the top of the row after it; the end gap has no such row and uses the
    // bottom of the last one.
    int y = 0;
    if (m_dropGap < m_model->rowCount())
        y = visualRect(m_model->index(m_dropGap)).top();
    else if (m_model->rowCount() > 0)
        y = visualRect(m_model->index(m_model->rowCount() - 1)).bottom();
    painter.fillRect(QRect(0, y - 1, viewport()->width(), 3), colorScheme(this).primary);
}

QWidget *makeProfilesSortSheet(const QList<Profile> &profiles,
                               std::function<void(const QList<Profile> &)> onConfirm) {
    auto *body = new QWidget;
    body->setAccessibleName(appLocalizations().profilesSort());
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 16);
    auto *list = new ReorderableProfiles(profiles, body);
    list->setFixedHeight(400);
    column->addWidget(list);
    auto *confirm = new FilledButton(appLocalizations().confirm(), body);
    column->addWidget(confirm, 0, Qt::AlignHCenter);
    QObject::connect(confirm, &QAbstractButton::clicked, body,
                     [body, list, onConfirm = std::move(onConfirm)] {
                         // Copied before the route closes, because the list belongs to the body
                         // that is being closed.
                         const QList<Profile> order = list->profiles();
                         closeRoute(body);
                         if (onConfirm)
                             onConfirm(order);
                     });
    return body;
}

} // namespace tw
