/*
 * Builds the column of a settings screen from ready-made rows: generateSection adds the header and
 * dividers, and generateListView stacks views in a scroll area. Between these steps the widgets
 * are plain pointers; a layout gives them their parent when it takes them. The divider looks up
 * its colour at each paint, while the header stores font and colour in its label and so must be
 * restyled when its theme or parent changes.
 */
#include "widgets/list_section.h"

#include "common/collection_utils.h"
#include "widgets/context.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

ListDivider::ListDivider(QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(1);
}

void ListDivider::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), colorScheme(this).outlineVariant);
}

ListHeader::ListHeader(const QString &title, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent)
    , m_title(new StartLabel(title)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addLayout(actionsRow(actions));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(title);
    followTheme(this, [this] { styleTitle(); });
}

void ListHeader::styleTitle() {
    m_title->setFont(textTheme(this).labelLarge.font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, colorScheme(this).primary);
    m_title->setPalette(palette);
}

// Font and colour are looked up from where the header sits, so one built without a parent is
// styled again once it is placed.
void ListHeader::changeEvent(QEvent *event) {
    if (event->type() == QEvent::ParentChange)
        styleTitle();
    QWidget::changeEvent(event);
}

// The row has no parent yet: the caller must add it to a layout, through which the actions get
// their parent widget.
QHBoxLayout *actionsRow(const QList<QWidget *> &actions) {
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (QWidget *action : actions)
        row->addWidget(action);
    return row;
}

// Three items with a title give six entries: header, item, divider, item, divider, item. An item
// must not be null, since null marks a gap here.
QList<QWidget *> generateSection(const QList<QWidget *> &items,
                                 const std::optional<QString> &title) {
    QList<QWidget *> section;
    if (!items.isEmpty() && title)
        section.append(new ListHeader(*title));
    // Each gap gets a divider of its own: the placeholder stands for it.
    for (QWidget *entry : separated(items, static_cast<QWidget *>(nullptr)))
        section.append(entry ? entry : new ListDivider);
    return section;
}

ScrollingList::ScrollingList(const QList<QWidget *> &items, QWidget *parent)
    : QScrollArea(parent)
    , m_items(items) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    for (QWidget *item : items)
        column->addWidget(item);
    // Takes the spare height, so a short list keeps its rows together at the top.
    column->addStretch(1);
    setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on
}

ScrollingList *generateListView(const QList<QWidget *> &items, QWidget *parent) {
    return new ScrollingList(items, parent);
}

} // namespace tw
