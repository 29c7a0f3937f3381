#include "pages/account/shared/account_page_frame.h"

#include "common/color_scheme.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/toolkit_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

AccountPageFrame::AccountPageFrame(QWidget *parent)
    : QWidget(parent)
    , m_back(new IconButton(QStringLiteral("arrow_back"), toolkitText(ToolkitText::back), this))
    , m_title(new QLabel(this)) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    m_back->setMirroredInRightToLeft(true);
    m_back->setIconColor(Qt::white);
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    m_title->setFont(textTheme(this).titleLarge.font);
    m_title->hide();
    bar->addWidget(m_back);
    bar->addWidget(m_title);
    bar->addStretch(1);
    outer->addLayout(bar);
    connect(m_back, &IconButton::clicked, this, [this] { closeRoute(this); });

    QScrollArea *area = centredScrollingColumn(this, 400, QMargins(16, 8, 16, 32), &m_column);
    outer->addWidget(area, 1);
}

void AccountPageFrame::setTitle(const QString &title) {
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void AccountPageFrame::setBackVisible(bool visible) {
    m_back->setVisible(visible);
}

QWidget *AccountPageFrame::makeCard(QWidget *parent, QVBoxLayout **content) {
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("accountCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#accountCard { background: %1; border-radius: 16px; }")
                            .arg(colorScheme(parent).surfaceContainerLow.name()));
    *content = new QVBoxLayout(card);
    (*content)->setContentsMargins(24, 24, 24, 24);
    (*content)->setSpacing(12);
    return card;
}

QLabel *AccountPageFrame::makeHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = textTheme(parent).headlineSmall.font;
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *AccountPageFrame::makeLine(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,220);"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void AccountPageFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintAccountGradient(p, this);
}

void paintAccountGradient(QPainter &painter, const QWidget *widget) {
    const ColorScheme &scheme = colorScheme(widget);
    QColor from = scheme.primary;
    QColor to = scheme.secondary;
    from.setAlphaF(0.8);
    to.setAlphaF(0.8);
    const QRect area = widget->rect();
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(area, scheme.surface);
    painter.fillRect(area, gradient);
}

QScrollArea *centredScrollingColumn(QWidget *parent, int maxWidth, const QMargins &margins,
                                    QVBoxLayout **column) {
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget(area);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(margins);
    auto *holder = new QWidget(inner);
    holder->setMaximumWidth(maxWidth);
    *column = new QVBoxLayout(holder);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    row->addStretch(5);
    row->addWidget(holder, 90);
    row->addStretch(5);
    area->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on: the background shows
    return area;
}

} // namespace tw
