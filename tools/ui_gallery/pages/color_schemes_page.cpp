// Colour swatches of the theme page: the system's scheme (with the picker
// mark) and seeded schemes, one selected.

#include "gallery.h"

#include "widgets/color_scheme_box.h"
#include "widgets/flow_layout.h"

#include <QLabel>
#include <memory>

namespace {

using namespace tw;

QWidget *colorSchemesPage(QWidget *parent) {
    auto *status = new QLabel(QStringLiteral("—"));
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 12, 12);
    // An empty optional stands for the system's scheme. The other entries are plain RGB numbers,
    // and QColor makes them opaque.
    const QList<std::optional<QColor>> choices{std::nullopt,     QColor(0x8B4513), QColor(0x795548),
                                               QColor(0x3F51B5), QColor(0x009688), QColor(0xE91E63),
                                               QColor(0x4CAF50), QColor(0xFF9800)};
    // The list is shared because the press callbacks need it after this function has returned; it
    // is freed with the last callback that holds it.
    auto swatches = std::make_shared<QList<ColorSchemeBox *>>();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        // Index 1, the first seeded colour, starts selected, so the system swatch at index 0 does
        // not.
        auto *swatch = new ColorSchemeBox(choices[i], i == 1, nullptr);
        // A colour swatch is named by its hex value, such as "#8B4513". The press callback shows
        // this same name in the status.
        swatch->setAccessibleName(choices[i] ? choices[i]->name().toUpper()
                                             : QStringLiteral("System"));
        swatch->setFixedSize(88, 88);
        swatches->append(swatch);
        flow->addWidget(swatch);
    }
    for (qsizetype i = 0; i < swatches->size(); ++i) {
        ColorSchemeBox *swatch = (*swatches)[i];
        // Keeps the selection exclusive by setting the flag on all the swatches: pressing index 3
        // turns 3 on and the others off, so the previous choice need not be remembered.
        swatch->setOnPressed([swatches, i, status, swatch] {
            for (qsizetype j = 0; j < swatches->size(); ++j)
                (*swatches)[j]->setSelected(j == i);
            status->setText(swatch->accessibleName());
        });
    }
    return gallery::framed(QStringLiteral("Colour schemes"), gallery::column({box, status}),
                           parent);
}

TW_GALLERY_PAGE(color_schemes, 135, "Colour schemes",
                [](tw::gallery::PageContext &context) { return colorSchemesPage(context.parent); });

} // namespace
