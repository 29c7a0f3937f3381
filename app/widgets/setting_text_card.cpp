/*
 * Small building blocks for pages: a card around padded text, a centred message, and a pair for
 * floating a control over content. FloatLayout uses no QLayout; place() sets both geometries by
 * hand and must run again whenever the size, the direction or the floating view's own layout
 * changes. FloatWrapper adds a margin around its child and masks that margin away.
 */
#include "widgets/setting_text_card.h"

#include "widgets/context.h"
#include "widgets/start_label.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tw {

namespace {
QWidget *insetText(const QString &text) {
    auto *label = new StartLabel(text);
    label->setWordWrap(true);
    label->setFont(textTheme(label).bodyMedium.font);
    label->setContentsMargins(12, 12, 12, 12);
    return label;
}
} // namespace

SettingTextCard::SettingTextCard(const QString &text, bool isSelected,
                                 std::function<void()> onPressed, QWidget *parent)
    : CommonCard(Options{insetText(text), std::move(onPressed), isSelected, nullptr, std::nullopt,
                         CommonCardType::filled, 12, false, text},
                 parent) {}

NullStatus::NullStatus(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label)) {
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(toBold(textTheme(this).titleMedium).font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The alignment keeps the label at its own size in the middle instead of stretching it over
    // the whole widget.
    layout->addWidget(m_label, 1, Qt::AlignCenter);
}

FloatLayout::FloatLayout(QWidget *floatingView, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_floating(floatingView)
    , m_child(child) {
    // Both views become children of this widget and are deleted with it; either may be null.
    if (m_child)
        m_child->setParent(this);
    if (m_floating) {
        m_floating->setParent(this);
        // The floating view receives a LayoutRequest when its inner layout changes. With no
        // QLayout here to react, the filter is what moves it to its new size.
        m_floating->installEventFilter(this);
        m_floating->raise();
    }
    place();
}

void FloatLayout::resizeEvent(QResizeEvent *) {
    place();
}

void FloatLayout::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

bool FloatLayout::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_floating && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

void FloatLayout::place() {
    if (m_child)
        m_child->setGeometry(rect());
    if (m_floating) {
        const QSize size = m_floating->sizeHint();
        // Bottom end corner: in 400 by 600, a view of 88 by 88 lands at 312, 512, or at 0, 512
        // right to left.
        const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - size.width();
        m_floating->setGeometry(x, height() - size.height(), size.width(), size.height());
        // Keeps it above the child, which fills the same space.
        m_floating->raise();
    }
}

FloatWrapper::FloatWrapper(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    if (child)
        layout->addWidget(child);
}

void FloatWrapper::resizeEvent(QResizeEvent *) {
    // The mask limits both painting and mouse input to the child's place, so clicks in the margin
    // reach what lies beneath. At 88 by 88 that leaves 56 by 56. It must follow the size, hence
    // its place here.
    setMask(QRegion(rect().adjusted(16, 16, -16, -16)));
}

} // namespace tw
