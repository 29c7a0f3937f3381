#include "widgets/icons.h"

#include "ui_support/color_ext.h"
#include "widgets/context.h"
#include "widgets/state_layer.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace tw {

namespace {

struct IconEntry {
    const char *name;
    char32_t codePoint;
};

constexpr IconEntry kIcons[] = {
#include "material_icon_codepoints.inc"
};

const QString &iconFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/tw/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.constFirst();
    }();
    return family;
}

QColor defaultIconColor(const QWidget *widget) {
    return colorScheme(widget).onSurfaceVariant;
}

class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        const QColor color = mode == QIcon::Disabled ? withOpacity(m_color, 0.38) : m_color;
        paintIcon(*painter, rect, m_name, color, std::min(rect.width(), rect.height()));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap out(size * scale);
        out.fill(Qt::transparent);
        out.setDevicePixelRatio(scale);
        QPainter painter(&out);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return out;
    }
    QIconEngine *clone() const override { return new GlyphIconEngine(m_name, m_color); }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

QFont iconFont(int pixelSize) {
    QFont font(iconFamily());
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

char32_t iconCodePoint(QStringView name) {
    const QByteArray key = name.toLatin1();
    const auto *end = std::end(kIcons);
    const auto *it =
        std::lower_bound(std::begin(kIcons), end, key, [](const IconEntry &e, const QByteArray &k) {
            return qstrcmp(e.name, k.constData()) < 0;
        });
    if (it == end || qstrcmp(it->name, key.constData()) != 0)
        return 0;
    return it->codePoint;
}

bool hasIcon(QStringView name) {
    return iconCodePoint(name) != 0;
}

void paintIcon(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color,
               int size) {
    const char32_t code = iconCodePoint(name);
    if (!code || size <= 0)
        return;
    painter.save();
    painter.setFont(iconFont(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    painter.restore();
}

QIcon materialIcon(const QString &name, const QColor &color) {
    return QIcon(new GlyphIconEngine(name, color));
}

IconButton::IconButton(const QString &iconName, const QString &accessibleName, QWidget *parent)
    : PaintedButton(accessibleName, parent)
    , m_iconName(iconName) {}

void IconButton::setIconName(const QString &name) {
    m_iconName = name;
    update();
}

void IconButton::setIconSize(int size) {
    m_iconSize = size;
    update();
}

void IconButton::setBoxSize(int size) {
    m_boxSize = size;
    updateGeometry();
}

void IconButton::setIconColor(const QColor &color) {
    m_color = color;
    update();
}

void IconButton::setMirroredInRightToLeft(bool mirrored) {
    m_mirrored = mirrored;
    update();
}

QSize IconButton::sizeHint() const {
    return {m_boxSize, m_boxSize};
}

void IconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QColor color = m_color.isValid() ? m_color : scheme.onSurfaceVariant;
    if (!isEnabled())
        color = withOpacity(scheme.onSurface, 0.38);
    QPainterPath circle;
    circle.addEllipse(QRectF(QPointF((width() - 40) / 2.0, (height() - 40) / 2.0), QSizeF(40, 40)));
    paintStateLayer(painter, circle, color, *this);
    if (showsFocus()) {
        QPainterPath ring;
        ring.addEllipse(circle.boundingRect().adjusted(1, 1, -1, -1));
        paintFocusRing(painter, ring, scheme.primary);
    }
    if (m_mirrored && layoutDirection() == Qt::RightToLeft) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    paintIcon(painter, rect(), m_iconName, color, m_iconSize);
}

IconView::IconView(const QString &iconName, int size, QWidget *parent)
    : QWidget(parent)
    , m_iconName(iconName)
    , m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setIconName(const QString &name) {
    m_iconName = name;
    update();
}

void IconView::setColor(const QColor &color) {
    m_color = color;
    update();
}

QSize IconView::sizeHint() const {
    return {m_size, m_size};
}

void IconView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, rect(), m_iconName, m_color.isValid() ? m_color : defaultIconColor(this),
              m_size);
}

} // namespace tw
