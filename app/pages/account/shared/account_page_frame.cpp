/*
 * Provides the shared look of the account pages: the gradient background, a top bar and a centred
 * scrolling column. The frame paints the gradient over its whole area, and the scroll area on top
 * stays transparent so that it shows through. Painting and the choice of text colour both take
 * their opacity from gradientOpacity(), so contrast is measured against the colours that reach the
 * screen. Theme-dependent colours are set inside followTheme() callbacks, which look the scheme up
 * anew on each run.
 */
#include "pages/account/shared/account_page_frame.h"

#include "common/color_scheme.h"
#include "ui_support/readable_colour.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

void setTextColour(QLabel *label, const QColor &colour) {
    // Works on a copy of the label's palette, so the other colour roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The gradient's colours lie at 80 % over the surface in the dark schemes.
// Over the light schemes' near-white surface that would pale them below what
// white text needs, so there they are opaque.
double gradientOpacity(const ColorScheme &scheme) {
    return scheme.brightness == Brightness::dark ? 0.8 : 1.0;
}

// A gradient colour over the surface, as the painter blends it.
QColor shownOverSurface(const QColor &colour, const ColorScheme &scheme) {
    const double opacity = gradientOpacity(scheme);
    // Blends one channel. At opacity 0.8 a value of 0.5 over a surface value of 0.1 gives 0.4 +
    // 0.02 = 0.42; at 1.0 the surface drops out.
    const auto mix = [opacity](double top, double below) {
        return float(top * opacity + below * (1 - opacity));
    };
    return QColor::fromRgbF(mix(colour.redF(), scheme.surface.redF()),
                            mix(colour.greenF(), scheme.surface.greenF()),
                            mix(colour.blueF(), scheme.surface.blueF()));
}

} // namespace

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
    // The callback uses m_back and m_title, so both must exist by now; the initialiser list
    // creates them.
    followTheme(this, [this] {
        const QColor content = accountGradientContent(colorScheme(this));
        m_back->setIconColor(content);
        setTextColour(m_title, content);
    });
    m_title->setFont(textTheme(this).titleLarge.font);
    m_title->hide();
    bar->addWidget(m_back);
    bar->addWidget(m_title);
    bar->addStretch(1);
    outer->addLayout(bar);
    connect(m_back, &IconButton::clicked, this, [this] { closeRoute(this); });

    // Sets m_column, so column() has a valid layout only from here on.
    QScrollArea *area = centredScrollingColumn(this, 400, QMargins(16, 8, 16, 32), &m_column);
    outer->addWidget(area, 1);
}

void AccountPageFrame::setTitle(const QString &title) {
    m_title->setText(title);
    // An empty title hides the label again, the same state the constructor leaves it in.
    m_title->setVisible(!title.isEmpty());
}

void AccountPageFrame::setBackVisible(bool visible) {
    m_back->setVisible(visible);
}

QWidget *AccountPageFrame::makeCard(QWidget *parent, QVBoxLayout **content) {
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("accountCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // Read again on every switch: its labels take the new scheme's colours.
    followTheme(card, [card] {
        // The selector limits the style to the card itself; a bare background rule would also
        // apply to the fields and labels inside it.
        card->setStyleSheet(QStringLiteral("#accountCard { background: %1; border-radius: 16px; }")
                                .arg(colorScheme(card).surfaceContainerLow.name()));
    });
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
    // The label is captured rather than a colour, so each run works out the content colour from
    // the scheme in force.
    followTheme(label,
                [label] { setTextColour(label, accountGradientContent(colorScheme(label))); });
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *AccountPageFrame::makeLine(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    followTheme(label,
                [label] { setTextColour(label, accountGradientContent(colorScheme(label))); });
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void AccountPageFrame::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintAccountGradient(p, this);
}

QColor accountGradientContent(const ColorScheme &scheme) {
    // The gradient's two ends as they appear on screen, already mixed with the surface. The raw
    // scheme colours would give a wrong contrast in the dark schemes, where the surface shows
    // through.
    const QColor ends[] = {shownOverSurface(scheme.primary, scheme),
                           shownOverSurface(scheme.secondary, scheme)};
    const auto readsOnBoth = [&](const QColor &content) {
        // White has to pass on both ends. If it reads on the primary end but not on the secondary
        // one, the result is onPrimary.
        return std::ranges::all_of(ends, [&](const QColor &end) {
            return contrastRatio(content, end) >= requiredContrast(TextSize::normal);
        });
    };
    const QColor white(Qt::white);
    if (readsOnBoth(white))
        return white;
    return scheme.onPrimary;
}

void paintAccountGradient(QPainter &painter, const QWidget *widget) {
    const ColorScheme &scheme = colorScheme(widget);
    QColor from = scheme.primary;
    QColor to = scheme.secondary;
    from.setAlphaF(float(gradientOpacity(scheme)));
    to.setAlphaF(float(gradientOpacity(scheme)));
    const QRect area = widget->rect();
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    // The surface goes first because the gradient is translucent in the dark schemes and needs it
    // beneath. A change to this blend must be matched in shownOverSurface().
    painter.fillRect(area, scheme.surface);
    painter.fillRect(area, gradient);
}

QScrollArea *centredScrollingColumn(QWidget *parent, int maxWidth, const QMargins &margins,
                                    QVBoxLayout **column) {
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from field to field; the column scrolls to the focused one.
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget(area);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(margins);
    // A layout has no maximum width of its own, so the column sits in a widget that can be capped.
    auto *holder = new QWidget(inner);
    holder->setMaximumWidth(maxWidth);
    *column = new QVBoxLayout(holder);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(12);
    // The stretches 5, 90 and 5 centre the column. With 300 pixels inside the margins it gets
    // about 270 and 15 remain on each side; with 768 its share would be 691, so a maxWidth of 400
    // caps it and the stretches split the other 368 evenly.
    row->addStretch(5);
    row->addWidget(holder, 90);
    row->addStretch(5);
    area->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on: the background shows
    return area;
}

} // namespace tw
