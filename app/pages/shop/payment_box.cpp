/*
 * Paints the rounded surfaces of the payment screens and lays out what stands on them. Callers put
 * their widgets into the layout that column() or body() returns, while the colours are kept in
 * members and drawn in paintEvent(), so each setter ends with update(). Icons and labels carry
 * their own colours, which setBand() and setNoticeColours() change together with the surface, both
 * at construction and on a theme switch.
 */
#include "pages/shop/payment_box.h"

#include "widgets/context.h"
#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tw {

TintBox::TintBox(QWidget *parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this)) {
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(8);
}

void TintBox::setFill(const QColor &fill) {
    m_fill = fill;
    update();
}

void TintBox::setBorder(const std::optional<QColor> &border, double width) {
    m_border = border;
    m_borderWidth = width;
    update();
}

void TintBox::setRadius(double radius) {
    m_radius = radius;
    update();
}

void TintBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the outline it draws. With a border of width 2 the box shrinks by 1 on
    // each side, so the whole stroke stays inside the widget instead of losing its outer half.
    const double inset = m_border ? m_borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // m_fill is invalid until setFill() is called; such a box shows only its border, if it has
    // one.
    painter.setBrush(m_fill.isValid() ? m_fill : QColor(Qt::transparent));
    painter.setPen(m_border ? QPen(*m_border, m_borderWidth) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, m_radius, m_radius);
}

BandDialogCard::BandDialogCard(const QString &icon, const QString &title, const QColor &band,
                               const QColor &onBand, const QSize &maxSize, QWidget *parent)
    : QWidget(parent)
    , m_band(band) {
    setMaximumSize(maxSize);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(12);
    m_icon = new IconView(icon, 24, m_header);
    m_title = new QLabel(title, m_header);
    m_title->setWordWrap(true);
    QFont font = m_title->font();
    font.setPixelSize(18);
    font.setBold(true);
    m_title->setFont(font);
    // Needs m_icon and m_title to exist already, since it colours both.
    setBand(band, onBand);
    headerRow->addWidget(m_icon);
    headerRow->addWidget(m_title, 1);
    outer->addWidget(m_header);
    auto *content = new QWidget(this);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(20, 16, 20, 20);
    m_body->setSpacing(12);
    outer->addWidget(content, 1);
    setAccessibleName(title);
}

// The card itself paints the band behind the header widget, so the card is what has to be
// repainted here.
void BandDialogCard::setBand(const QColor &band, const QColor &onBand) {
    m_band = band;
    m_icon->setColor(onBand);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, onBand);
    m_title->setPalette(palette);
    update();
}

void BandDialogCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(card, scheme.surfaceContainerHigh);
    painter.save();
    // The clip gives the band the card's rounded top corners, while its lower edge stays straight.
    painter.setClipPath(card);
    // QRect::bottom() is the last row inside, hence the added 1: a header 56 high at the top has
    // bottom 55, and the band fills 56 rows.
    painter.fillRect(QRectF(0, 0, width(), m_header->geometry().bottom() + 1), m_band);
    painter.restore();
}

TintBox *makeNoticeBox(const QString &icon, const QString &text, const QColor &fill,
                       const QColor &onFill, QWidget *parent) {
    auto *box = new TintBox(parent);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *iconView = new IconView(icon, 20, box);
    auto *label = new QLabel(text, box);
    label->setWordWrap(true);
    row->addWidget(iconView, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    box->column()->addLayout(row);
    // Comes last because it finds the icon and the label by searching the box's children.
    setNoticeColours(box, fill, onFill);
    return box;
}

void setNoticeColours(TintBox *box, const QColor &fill, const QColor &onFill) {
    box->setFill(fill);
    // Only direct children are recoloured. The contents of a nested widget keep their colours, but
    // an icon or label later parented to the box itself is recoloured too.
    for (IconView *icon : box->findChildren<IconView *>(Qt::FindDirectChildrenOnly))
        icon->setColor(onFill);
    for (QLabel *label : box->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, onFill);
        label->setPalette(palette);
    }
}

QColor warningOrange() {
    return QColor(0xFF, 0x98, 0x00);
}

QColor warningTint(bool dark) {
    return dark ? QColor(0x4A, 0x33, 0x10) : QColor(0xFF, 0xF3, 0xE0);
}

QColor successGreen() {
    return QColor(0x4C, 0xAF, 0x50);
}

QColor waitingAmber() {
    return QColor(0xFF, 0xC1, 0x07);
}

} // namespace tw
