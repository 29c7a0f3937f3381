// The theme: the colour roles of the scheme, the type scale and the standard
// controls in the kit's style.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

using namespace tw;

// Shows the current theme in three parts: painted colour swatches, one sample label per text
// style, and a row of standard controls. The page entry at the end stacks them in a column under
// headings. Swatches looks up its colours and font on every paint, whereas typeScale() copies the
// fonts into its labels once, when the page is built.
class Swatches : public QWidget {
public:
    // Four rows of 56 pixels, each a 48 pixel tile and an 8 pixel gap: 16 roles in 4 columns. A
    // 17th role would start a fifth row, below this minimum height.
    Swatches() { setMinimumHeight(4 * 56); }

protected:
    void paintEvent(QPaintEvent *) override {
        const ColorScheme &s = colorScheme(this);
        // Each entry is a name, the fill colour and the colour of the text on it. The three
        // surface container roles share onSurface, and outline is labelled in the surface colour.
        const QList<std::pair<const char *, std::pair<QColor, QColor>>> roles{
            {"primary", {s.primary, s.onPrimary}},
            {"primaryContainer", {s.primaryContainer, s.onPrimaryContainer}},
            {"secondary", {s.secondary, s.onSecondary}},
            {"secondaryContainer", {s.secondaryContainer, s.onSecondaryContainer}},
            {"tertiary", {s.tertiary, s.onTertiary}},
            {"tertiaryContainer", {s.tertiaryContainer, s.onTertiaryContainer}},
            {"error", {s.error, s.onError}},
            {"errorContainer", {s.errorContainer, s.onErrorContainer}},
            {"surface", {s.surface, s.onSurface}},
            {"surfaceContainerLow", {s.surfaceContainerLow, s.onSurface}},
            {"surfaceContainer", {s.surfaceContainer, s.onSurface}},
            {"surfaceContainerHigh", {s.surfaceContainerHigh, s.onSurface}},
            {"surfaceVariant", {s.surfaceVariant, s.onSurfaceVariant}},
            {"outline", {s.outline, s.surface}},
            {"inverseSurface", {s.inverseSurface, s.onInverseSurface}},
            {"inversePrimary", {s.inversePrimary, s.onSurface}},
        };
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int columns = 4;
        // Three gaps of 8 are taken off before dividing: a width of 424 gives (424 - 24) / 4 = 100
        // per tile.
        const double w = (width() - 8.0 * (columns - 1)) / columns;
        for (int i = 0; i < roles.size(); ++i) {
            // The integer division picks the row, so it has to happen before the multiplication by
            // 56.0. With tiles 100 wide, i = 5 is column 1, row 1, at x = 108, y = 56.
            const QRectF r((i % columns) * (w + 8), (i / columns) * 56.0, w, 48);
            // Needed on every pass, since the pen set for the previous label would otherwise
            // outline this tile.
            painter.setPen(Qt::NoPen);
            painter.setBrush(roles[i].second.first);
            painter.drawRoundedRect(r, 8, 8);
            painter.setPen(roles[i].second.second);
            painter.setFont(textTheme(this).labelMedium.font);
            painter.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeading,
                             QString::fromLatin1(roles[i].first));
        }
    }
};

QWidget *typeScale() {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    const TextTheme &t = theme().textTheme();
    // The pointers refer to members of t and are used only within this function. The sizes in the
    // names are literal text, not read from the styles, so a changed style needs its name edited
    // too.
    const QList<std::pair<const char *, const TextStyle *>> styles{
        {"Headline small 24", &t.headlineSmall}, {"Title large 22", &t.titleLarge},
        {"Title medium 16", &t.titleMedium},     {"Title small 14", &t.titleSmall},
        {"Body large 16", &t.bodyLarge},         {"Body medium 14", &t.bodyMedium},
        {"Body small 12", &t.bodySmall},         {"Label large 14", &t.labelLarge},
        {"Label medium 12", &t.labelMedium},     {"Label small 11", &t.labelSmall},
    };
    for (const auto &[name, style] : styles) {
        // Han, Arabic script and an emoji in one line show how each style's font copes with mixed
        // scripts.
        auto *label = new QLabel(QString::fromLatin1(name) + QStringLiteral(" · 潮井 · تنظیمات 😀"));
        label->setFont(style->font);
        layout->addWidget(label);
    }
    return box;
}

QWidget *controls() {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new FilledButton(appLocalizations().confirm()));
    row->addWidget(new TextButton(appLocalizations().cancel()));
    auto *disabled = new FilledButton(appLocalizations().save());
    disabled->setEnabled(false);
    row->addWidget(disabled);
    auto *field = new QLineEdit;
    field->setPlaceholderText(appLocalizations().search());
    // The placeholder disappears once text is typed, so the field gets a lasting name for
    // assistive tools.
    field->setAccessibleName(appLocalizations().search());
    // The field alone has a stretch factor, so it takes up the row's spare width.
    row->addWidget(field, 1);
    row->addWidget(new QCheckBox(appLocalizations().auto_()));
    return box;
}

TW_GALLERY_PAGE(theme, 10, "Theme", [](tw::gallery::PageContext &context) {
    using namespace tw::gallery;
    return framed(appLocalizations().theme(),
                  column({heading(QStringLiteral("Colour scheme")), new Swatches,
                          heading(QStringLiteral("Type scale")), typeScale(),
                          heading(QStringLiteral("Controls")), controls()}),
                  context.parent);
});

} // namespace
