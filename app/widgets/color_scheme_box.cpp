/*
 * Shows three colours of a scheme in a circle on a square card, the scheme being seeded from a
 * given colour or taken from the system's schemes. The constructor builds the widgets and then
 * runs applyScheme, which works out the scheme, scopes it to this box and hands the colours to the
 * patches and the picker mark. A theme change or new system schemes lead to applyScheme again.
 * Selection and the press callback are passed on to the card. No layout holds the card and the
 * picker, so resizeEvent places them.
 */
#include "widgets/color_scheme_box.h"

#include "l10n/app_localizations.h"
#include "ui_support/theme_colors.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/grid.h"
#include "widgets/icons.h"
#include "widgets/kit_accessibility.h"
#include "widgets/select_icon.h"
#include "widgets/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tw {

namespace {

constexpr int kCircle = 72;
constexpr int kSwatchInset = 8;
constexpr int kPickerSize = 20;
constexpr int kPickerGap = 4;

// One patch of the circle: its colour where it lies inside the circle of its
// parent (antialiased, which a mask would not be).
class ColorPatch : public QWidget {
public:
    explicit ColorPatch(QWidget *parent = nullptr)
        : QWidget(parent) {
        // Presses go through the patches, so that the card beneath gets them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor &color) {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        // The parent's rectangle is shifted into this patch's coordinates. For a patch at (36, 0)
        // in a 72 px parent the circle's box starts at (-36, 0), so the patch fills just its own
        // part of the one shared circle.
        const QRectF area = parentWidget() ? QRectF(parentWidget()->rect()) : QRectF(rect());
        circle.addEllipse(area.translated(-QPointF(pos())));
        QPainterPath box;
        box.addRect(QRectF(rect()));
        painter.fillPath(box.intersected(circle), m_color);
    }

private:
    QColor m_color;
};

// A centred check mark over the whole card.
QWidget *selectionOverlay() {
    auto *overlay = new QWidget;
    auto *layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SelectIcon, 0, Qt::AlignCenter);
    return overlay;
}

} // namespace

ColorSchemeBox::ColorSchemeBox(std::optional<QColor> primaryColor, bool isSelected,
                               std::function<void()> onPressed, const ColorSchemes &systemSchemes,
                               QWidget *parent)
    : QWidget(parent)
    , m_primary(std::move(primaryColor))
    , m_system(systemSchemes) {
    auto *circle = new QWidget;
    circle->setFixedSize(kCircle, kCircle);
    m_grid = new Grid(GridSettings{2, 0, 0}, circle);
    // The order matters: applyScheme pairs m_patches with patchColors() by index, so the first
    // patch, which gets the larger span, shows the primary colour.
    for (int i = 0; i < 3; ++i) {
        auto *patch = new ColorPatch;
        m_patches.append(patch);
        if (i == 0)
            m_grid->addWidget(patch, 1, 2);
        else
            m_grid->addWidget(patch, 1, 1);
    }
    auto *content = new QWidget;
    auto *inset = new QVBoxLayout(content);
    inset->setContentsMargins(kSwatchInset, kSwatchInset, kSwatchInset, kSwatchInset);
    inset->addWidget(circle, 0, Qt::AlignCenter);

    CommonCard::Options options;
    options.child = content;
    options.onPressed = std::move(onPressed);
    options.isSelected = isSelected;
    options.selectionOverlay = selectionOverlay();
    options.accessibleName =
        m_primary ? themeColorName(m_primary->rgba()) : appLocalizations().system();
    m_card = new CommonCard(options, this);
    // The selection is told twice, to the card for its look and here for assistive technology;
    // setSelected has to keep both in step.
    setReadAsChoice(m_card, isSelected);
    if (!m_primary) {
        // The picker is a child of the box and a sibling of the card. It lets the mouse through,
        // so a press on it still reaches the card.
        m_picker = new IconView(QStringLiteral("colorize"), kPickerSize, this);
        m_picker->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&theme(), &Theme::changed, this, &ColorSchemeBox::applyScheme);
    // This comes last because applyScheme needs the patches and the picker to exist.
    applyScheme();
}

ColorScheme ColorSchemeBox::schemeFor(Brightness brightness) const {
    if (m_primary)
        return ColorScheme::fromSeed(*m_primary, brightness);
    return m_system.getColorSchemeForBrightness(brightness);
}

void ColorSchemeBox::applyScheme() {
    // The brightness is asked of the parent because the next step gives this box a scope of its
    // own; asked of itself, the box would find its own earlier scheme and miss a change of theme.
    m_scheme = schemeFor(colorScheme(parentWidget() ? parentWidget() : this).brightness);
    ThemeScope::apply(this, m_scheme);
    const QList<QColor> colors = patchColors();
    // The cast holds because the constructor alone fills m_patches, and with ColorPatch objects.
    // patchColors() must return at least as many colours as there are patches.
    for (int i = 0; i < m_patches.size(); ++i)
        static_cast<ColorPatch *>(m_patches[i])->setColor(colors[i]);
    if (m_picker)
        m_picker->setColor(m_scheme.primary);
    update();
}

QList<QColor> ColorSchemeBox::patchColors() const {
    // A scheme without a valid tertiary colour shows the secondary one twice.
    const QColor third = m_scheme.tertiary.isValid() ? m_scheme.tertiary : m_scheme.secondary;
    return {m_scheme.primary, m_scheme.secondary, third};
}

void ColorSchemeBox::setSelected(bool selected) {
    m_card->setSelected(selected);
    setReadAsChoice(m_card, selected);
}

void ColorSchemeBox::setOnPressed(std::function<void()> onPressed) {
    m_card->setOnPressed(std::move(onPressed));
}

// With a primary colour the new schemes are stored but change nothing in the swatch, as schemeFor
// then does not read them.
void ColorSchemeBox::setSystemColorSchemes(const ColorSchemes &schemes) {
    m_system = schemes;
    applyScheme();
}

QSize ColorSchemeBox::sizeHint() const {
    // 72 + 2 * 8 = 88 px a side.
    const int side = kCircle + 2 * kSwatchInset;
    return {side, side};
}

void ColorSchemeBox::resizeEvent(QResizeEvent *) {
    // A square, as wide as the box allows.
    const int side = std::min(width(), height());
    // In a box of 120 by 88 the side is 88 and the card starts at x = (120 - 88) / 2 = 16, so its
    // last pixel column is 103.
    m_card->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_picker) {
        const QRect card = m_card->geometry();
        // With the card's right() at 103 the picker starts at 103 - 4 - 20 + 1 = 80 and ends at
        // 99, which leaves 4 px to the card's edge. The + 1 is there because right() and bottom()
        // lie inside the rectangle.
        m_picker->setGeometry(card.right() - kPickerGap - kPickerSize + 1,
                              card.bottom() - kPickerGap - kPickerSize + 1, kPickerSize,
                              kPickerSize);
        m_picker->raise();
    }
}

} // namespace tw
