// The animated wrappers: fade-through, fade-and-scale, and the one-time
// entry.

#include "gallery.h"

#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/fade_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

using namespace tw;

// A label on a rounded, coloured panel, used as the content that the animated boxes swap. Tone 0
// picks the primary container colour, 1 the secondary, and any other value the tertiary.
class Tile : public QLabel {
public:
    Tile(const QString &text, int tone)
        : QLabel(text)
        , m_tone(tone) {
        setAlignment(Qt::AlignCenter);
        setFixedSize(160, 72);
    }

protected:
    // The panel is painted before the base class draws the text; in the other order it would cover
    // the text. The scheme is looked up at each paint, so a repaint uses the colours current at
    // that moment.
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &s = colorScheme(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tone == 0 ? s.primaryContainer
                                     : (m_tone == 1 ? s.secondaryContainer : s.tertiaryContainer));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        QLabel::paintEvent(event);
    }

private:
    int m_tone;
};

// Works for either kind of switcher, since it uses only the FadeSwitcher interface. The tiles and
// the index outlive this call and are shared by the lambdas below.
QWidget *switcherDemo(FadeSwitcher *box, const QString &label) {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    box->setFixedSize(180, 80);
    auto *tiles = new QList<QWidget *>{new Tile("A", 0), new Tile("B", 1), new Tile("C", 2)};
    auto *index = new int(0);
    // The tiles are created without a parent, and one that was never shown still has none, so the
    // list frees them together with the box.
    QObject::connect(box, &QObject::destroyed, [tiles, index] {
        qDeleteAll(*tiles);
        delete tiles;
        delete index;
    });
    // A released tile is deliberately left alone: the list still owns it and the button will show
    // it again. Deleting it here would leave a dangling pointer in the list.
    QObject::connect(box, &FadeSwitcher::released, box, [](QWidget *) {});
    box->setChild(tiles->at(0));
    auto *next = new TextButton(label);
    // Steps through the tiles and wraps around: with three of them the index runs 0, 1, 2, 0.
    QObject::connect(next, &QAbstractButton::clicked, box, [box, tiles, index] {
        *index = (*index + 1) % int(tiles->size());
        box->setChild(tiles->at(*index));
    });
    row->addWidget(box);
    row->addWidget(next);
    row->addStretch(1);
    return holder;
}

// Shows the entry animation in a slot of fixed size, so the row keeps its shape while the content
// is replaced.
QWidget *enterDemo() {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    auto *slot = new QWidget;
    slot->setFixedSize(180, 80);
    auto *slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(new FadeScaleEnterBox(new Tile("Enter", 2)));
    auto *again = new TextButton(QStringLiteral("Play the entry again"));
    QObject::connect(again, &QAbstractButton::clicked, slot, [slotLayout] {
        // Deleting a layout item does not delete its widget, so the widget goes first, while the
        // item can still name it. An empty layout yields null and the step is skipped.
        if (QLayoutItem *item = slotLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The entry plays once per box, so replaying it takes a new box with a new tile.
        slotLayout->addWidget(new FadeScaleEnterBox(new Tile("Enter", 2)));
    });
    row->addWidget(slot);
    row->addWidget(again);
    row->addStretch(1);
    return holder;
}

TW_GALLERY_PAGE(fades, 50, "Fades", [](tw::gallery::PageContext &context) {
    using namespace tw::gallery;
    return framed(QStringLiteral("Fades"),
                  column({heading(QStringLiteral("FadeBox (fade through)")),
                          switcherDemo(new FadeBox, QStringLiteral("Next (fade through)")),
                          heading(QStringLiteral("FadeScaleBox (fade and scale)")),
                          switcherDemo(new FadeScaleBox, QStringLiteral("Next (fade and scale)")),
                          heading(QStringLiteral("FadeScaleEnterBox")), enterDemo()}),
                  context.parent);
});

} // namespace
