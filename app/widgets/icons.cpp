/*
 * Turns icon names into glyphs of an embedded font and draws them. The drawing goes through
 * paintIcon, whether it is asked for by IconButton, IconView or the engine behind materialIcon, so
 * the name look-up and the mirroring sit in one place. The font is registered once, on the first
 * call to iconFamily, and later calls reuse the family name.
 */
#include "widgets/icons.h"

#include "ui_support/color_ext.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/state_layer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QResource>

#include <algorithm>
#include <iterator>

namespace tw {

namespace {

struct IconEntry {
    const char *name;
    char32_t codePoint;
};

// Must be sorted by name in byte order, as iconCodePoint searches it by halves; an entry out of
// order could not be found reliably.
constexpr IconEntry kIcons[] = {
#include "material_icon_codepoints.inc"
};

// The static is initialised once even when several threads arrive together: the others wait for
// the first, so the face is not registered twice.
const QString &iconFamily() {
    static const QString family = [] {
        // The face is read where the resource lies in the program's image
        // (stored uncompressed for this): registering it by its resource
        // name made the toolkit copy the whole file to the heap twice, once
        // for the registration and once more for the face.
        const QResource resource(QStringLiteral(":/tw/fonts/MaterialIcons-Regular.ttf"));
        // fromRawData wraps the bytes without owning them, which holds because the resource stays
        // in memory while the program runs. A compressed resource has to be unpacked into its own
        // array instead.
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                          qsizetype(resource.size()))
                : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A failed registration gives an id without families; the fixed name then lets an
        // installed copy of the font serve.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.constFirst();
    }();
    return family;
}

// Icons that point along the reading direction: drawn mirrored in
// right-to-left. Sorted for the binary search.
constexpr const char *kDirectionalIcons[] = {
    "arrow_back",
    "arrow_back_ios",
    "arrow_back_ios_new",
    "arrow_forward",
    "arrow_forward_ios",
    "arrow_left",
    "arrow_right",
    "arrow_right_alt",
    "backspace",
    "chevron_left",
    "chevron_right",
    "exit_to_app",
    "first_page",
    "format_indent_decrease",
    "format_indent_increase",
    "forward",
    "input",
    "keyboard_arrow_left",
    "keyboard_arrow_right",
    "keyboard_backspace",
    "keyboard_tab",
    "last_page",
    "launch",
    "login",
    "logout",
    "navigate_before",
    "navigate_next",
    "open_in_new",
    "read_more",
    "redo",
    "reply",
    "reply_all",
    "send",
    "subdirectory_arrow_left",
    "subdirectory_arrow_right",
    "trending_flat",
    "undo",
};

// A widget's painter takes the widget's direction (QPainter itself only
// knows the application's).
bool paintsRightToLeft(const QPainter &painter) {
    // The cast below is valid just for devices that report themselves as widgets; a pixmap falls
    // through to the painter's own direction.
    const QPaintDevice *device = painter.device();
    if (device && device->devType() == QInternal::Widget)
        return static_cast<const QWidget *>(device)->layoutDirection() == Qt::RightToLeft;
    return painter.layoutDirection() == Qt::RightToLeft;
}

QColor defaultIconColor(const QWidget *widget) {
    return colorScheme(widget).onSurfaceVariant;
}

// Draws the glyph anew at each requested size instead of scaling a stored picture. The colour is
// fixed at creation, so an icon made before a theme switch keeps its old one.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(std::move(color)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        // Only the disabled mode looks different; active and selected icons keep the plain colour.
        const QColor color = mode == QIcon::Disabled ? withOpacity(m_color, 0.38) : m_color;
        paintIcon(*painter, rect, m_name, color, std::min(rect.width(), rect.height()));
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, so it is cleared before the glyph is drawn over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // A picture for a menu or a button: the application's direction.
        painter.setLayoutDirection(QGuiApplication::layoutDirection());
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap out(size * scale);
        out.fill(Qt::transparent);
        // Set before the painter opens, so that painting happens in logical units: size 24 at
        // scale 2 fills a 48 pixel pixmap from a 24 by 24 rectangle.
        out.setDevicePixelRatio(scale);
        QPainter painter(&out);
        painter.setLayoutDirection(QGuiApplication::layoutDirection());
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

// Characters outside Latin-1 turn into question marks, so such a name simply matches nothing.
char32_t iconCodePoint(QStringView name) {
    const QByteArray key = name.toLatin1();
    const auto *end = std::end(kIcons);
    const auto *it =
        std::lower_bound(std::begin(kIcons), end, key, [](const IconEntry &e, const QByteArray &k) {
            return qstrcmp(e.name, k.constData()) < 0;
        });
    // lower_bound stops at the first name not below the key, which may be a different icon or the
    // end of the table.
    if (it == end || qstrcmp(it->name, key.constData()) != 0)
        return 0;
    return it->codePoint;
}

bool hasIcon(QStringView name) {
    return iconCodePoint(name) != 0;
}

bool isDirectionalIcon(QStringView name) {
    const QByteArray key = name.toLatin1();
    // The comparison goes by the text; comparing the pointers themselves would order by address.
    return std::binary_search(std::begin(kDirectionalIcons), std::end(kDirectionalIcons),
                              key.constData(),
                              [](const char *a, const char *b) { return qstrcmp(a, b) < 0; });
}

void paintIcon(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color,
               int size) {
    const char32_t code = iconCodePoint(name);
    // Returns before the painter is touched; a font's pixel size must also be above 0.
    if (!code || size <= 0)
        return;
    painter.save();
    if (paintsRightToLeft(painter) && isDirectionalIcon(name)) {
        // Mirrored about the rectangle's vertical centre line.
        const qreal axis = rect.center().x();
        // Together the two steps send x to 2 * axis - x: in a rectangle from 0 to 24 the axis is
        // 12, so 4 goes to 20 and the rectangle lands on itself.
        painter.translate(2 * axis, 0);
        painter.scale(-1, 1);
    }
    painter.setFont(iconFont(size));
    painter.setPen(color);
    // fromUcs4 takes the code point whole, so one beyond 16 bits becomes the surrogate pair it
    // needs.
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    painter.restore();
}

QIcon materialIcon(const QString &name, const QColor &color) {
    // The QIcon takes ownership of the engine.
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
    // A repaint is enough, as the size hint depends on the box and not on the icon.
    update();
}

void IconButton::setBoxSize(int size) {
    m_boxSize = size;
    // The size hint changes with the box, so the parent layout has to be told.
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

// Paints from back to front: state layer, focus ring, icon. The same colour goes to the state
// layer and the icon, so a disabled or busy button greys both, even when it has a colour of its
// own.
void IconButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QColor color = m_color.isValid() ? m_color : scheme.onSurfaceVariant;
    if (!isEnabled() || ButtonBusy::refusesPresses(this))
        color = withOpacity(scheme.onSurface, 0.38);
    QPainterPath circle;
    // Centred in whatever size the button was given: a box of 48 puts the circle 4 in from each
    // side.
    circle.addEllipse(QRectF(QPointF((width() - 40) / 2.0, (height() - 40) / 2.0), QSizeF(40, 40)));
    paintStateLayer(painter, circle, color, *this);
    if (showsFocus()) {
        QPainterPath ring;
        ring.addEllipse(circle.boundingRect().adjusted(1, 1, -1, -1));
        paintFocusRing(painter, ring, scheme.primary);
    }
    // Comes after the state layer and the ring, so a busy button still shows its focus.
    if (ButtonBusy::isBusy(this))
        return; // its spinner stands in for the icon
    // Directional icons mirror by themselves; this mirrors any other.
    if (m_mirrored && layoutDirection() == Qt::RightToLeft && !isDirectionalIcon(m_iconName)) {
        // Flips the whole widget, x to width - x. A directional icon is left out above because
        // paintIcon would flip it back.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    paintIcon(painter, rect(), m_iconName, color, m_iconSize);
}

IconView::IconView(const QString &iconName, int size, QWidget *parent)
    : QWidget(parent)
    , m_iconName(iconName)
    , m_size(size) {
    // With the fixed policy a layout gives the view exactly its size hint, the icon's square.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setIconName(const QString &name) {
    m_iconName = name;
    update();
}

void IconView::setColor(const QColor &color) {
    m_color = color;
    // paintEvent prefers a role over a colour, so the role must go for the new colour to show.
    m_role = nullptr;
    update();
}

void IconView::setColor(QColor ColorScheme::*role) {
    // m_color stays as it was and shows again if the role is set to null.
    m_role = role;
    update();
}

QSize IconView::sizeHint() const {
    return {m_size, m_size};
}

void IconView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = m_role              ? colorScheme(this).*m_role
                          : m_color.isValid() ? m_color
                                              : defaultIconColor(this);
    paintIcon(painter, rect(), m_iconName, colour, m_size);
}

} // namespace tw
