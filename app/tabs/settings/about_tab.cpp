/*
 * Builds the about page and paints its two custom parts, the gradient header card and the tiles.
 * The constructor stacks header, section title and tile row into one column and hands it to a
 * scrolling container. The tiles are buttons that paint themselves, reading the colour scheme on
 * each paint, so they store a role and no colours. Clicks leave the page as tasks passed to
 * spawnLogged: the update tile goes through checkForUpdate, and the two link tiles share one
 * lambda around openUrl.
 */
#include "tabs/settings/about_tab.h"

#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "shell/web_url.h"
#include "tabs/settings/setting_page.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/painted_button.h"
#include "widgets/scaffold.h"
#include "widgets/state_layer.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

namespace {

// The header card: a gradient of the primary colours, two translucent
// circles and a 20 px grid at 10 %.
class AboutHeader : public QWidget {
public:
    explicit AboutHeader(QWidget *parent = nullptr)
        : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = colorScheme(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        // The circles below run past the card's edges and the grid lines reach its corners; the
        // clip cuts both to the rounded shape.
        p.setClipPath(shape);
        // The primary colours, chosen so that the white version and text read
        // across the whole card: the dark schemes' primary is too light for
        // white, so they start from the primary container; the gradient then
        // deepens the same hue by ten tones.
        const QColor start =
            scheme.brightness == Brightness::dark ? scheme.primaryContainer : scheme.primary;
        const Lch lch = lchFromColor(start);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, start);
        // Hue and chroma stay fixed and only the tone falls, so a start tone of 40 ends at 30 in
        // the bottom right corner.
        gradient.setColorAt(1, colorFromLch(lch.hue, lch.chroma, lch.tone - 10));
        p.fillPath(shape, gradient);
        QColor circle = scheme.onPrimary;
        circle.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(circle);
        // Both circles are anchored to opposite corners, so they follow the card as it resizes:
        // the first has radius 70 around a point 30 px from the right edge, the second radius 50
        // around a point 10 px above the bottom.
        p.drawEllipse(QPointF(width() - 30, 20), 70, 70);
        p.drawEllipse(QPointF(20, height() - 10), 50, 50);
        QColor line = scheme.onPrimary;
        line.setAlphaF(0.1);
        p.setPen(QPen(line, 1));
        for (int y = 0; y < height(); y += 20)
            p.drawLine(0, y, width(), y);
        for (int x = 0; x < width(); x += 20)
            p.drawLine(x, 0, x, height());
    }
};

// A feature tile: an icon in a circle and a label below, in one colour; it
// shrinks with the row and its label takes a second line rather than being
// cut ("Check for updates" in a 300 px panel); only a label longer than two
// lines ends in an ellipsis.
class FeatureTile : public PaintedButton {
public:
    // colorRole picks the accent at paint time: 0 is primary, 1 secondary, and any other value
    // tertiary, or secondary when the scheme has no valid tertiary.
    FeatureTile(const QString &icon, const QString &label, int colorRole, QWidget *parent = nullptr)
        : PaintedButton(label, parent)
        , m_icon(icon)
        , m_label(label)
        , m_role(colorRole) {
        setMinimumSize(48, kHeight);
        // Ignored drops the 120 px width of sizeHint, so the row's equal stretches set the width,
        // down to the 48 px minimum. In a 300 px panel, 32 px of margins and 24 px of gaps leave
        // 244 px, about 81 px a tile.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {120, kHeight}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = colorScheme(this);
        const QColor color = m_role == 0 ? scheme.primary
                             : m_role == 1
                                 ? scheme.secondary
                                 : (scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary);
        const bool dark = scheme.brightness == Brightness::dark;
        QColor fill = color;
        fill.setAlphaF(dark ? 0.15 : 0.08);
        QColor border = color;
        border.setAlphaF(dark ? 0.3 : 0.2);
        QPainterPath shape;
        // The 1 px inset keeps the border stroke, which is centred on the path, inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        p.fillPath(shape, fill);
        p.setPen(QPen(border, 1));
        p.drawPath(shape);
        paintStateLayer(p, shape, color, *this);
        const QRectF circle(width() / 2.0 - 24, 16, 48, 48);
        p.setPen(Qt::NoPen);
        // The disc reuses the border's translucent tint, which is stronger than the tile's fill,
        // so it stands out from it.
        p.setBrush(border);
        p.drawEllipse(circle);
        paintIcon(p, circle.toRect(), m_icon, color, 24);
        QFont font = p.font();
        font.setWeight(QFont::Medium);
        p.setFont(font);
        p.setPen(scheme.onSurface);
        // The disc ends at 16 + 48 = 64, so the label starts 8 px lower; with height 124 it gets
        // 44 px and stops 8 px above the bottom edge.
        const QRect text(8, 72, width() - 16, height() - 80);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   twoLines(p.fontMetrics(), text.width()));
        if (showsFocus())
            paintFocusRing(p, shape, scheme.primary);
    }

private:
    static constexpr int kHeight = 124; // the icon, and two lines of label

    // The label as it fits two lines of `width`: whole when it does, else
    // the second line cut with an ellipsis.
    QString twoLines(const QFontMetrics &metrics, int width) const {
        // The 10000 px height leaves the wrapped text room to show its full height. A single word
        // wider than the tile cannot wrap and makes the box wider than asked, which is why the
        // width is checked too.
        const QRect whole =
            metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, m_label);
        if (whole.height() <= 2 * metrics.lineSpacing() && whole.width() <= width)
            return m_label;
        // Fill the first line word by word, then cut the rest.
        const QStringList words = m_label.split(QLatin1Char(' '));
        QString first;
        int used = 0;
        // Stops at the first word that no longer fits, leaving used as its index. If "Check for"
        // fits and "Check for updates" does not, first is "Check for", used is 2 and the rest is
        // "updates".
        for (; used < words.size(); ++used) {
            const QString next = first.isEmpty() ? words[used] : first + u' ' + words[used];
            if (metrics.horizontalAdvance(next) > width)
                break;
            first = next;
        }
        // Even the first word is too wide, so the label becomes one cut line instead of following
        // an empty first line.
        if (first.isEmpty())
            return metrics.elidedText(m_label, Qt::ElideRight, width);
        const QString rest = words.mid(used).join(QLatin1Char(' '));
        return first + u'\n' + metrics.elidedText(rest, Qt::ElideRight, width);
    }

    QString m_icon;
    QString m_label;
    int m_role;
};

} // namespace

AboutTab::AboutTab(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(parts.controller) {
    const AppLocalizations &l = appLocalizations();
    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *header = new AboutHeader;
    header->setObjectName(QStringLiteral("aboutHeader"));
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(24, 32, 24, 32);
    headerColumn->setSpacing(16);
    auto *badge = new QWidget;
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(12, 6, 12, 6);
    badgeRow->setSpacing(6);
    auto *verified = new IconView(QStringLiteral("verified"), 20);
    verified->setColor(Qt::white);
    badgeRow->addWidget(verified);
    auto *versionLabel = new QLabel(QStringLiteral("v") + QCoreApplication::applicationVersion());
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    versionLabel->setStyleSheet(QStringLiteral("color: white; font-weight: 600;"));
    badgeRow->addWidget(versionLabel);
    headerColumn->addWidget(badge, 0, Qt::AlignHCenter);
    auto *desc = new QLabel(l.desc());
    desc->setObjectName(QStringLiteral("aboutDesc"));
    desc->setWordWrap(true);
    desc->setAlignment(Qt::AlignCenter);
    desc->setStyleSheet(QStringLiteral("color: white;"));
    headerColumn->addWidget(desc);
    column->addWidget(header);

    auto *section = new QHBoxLayout;
    section->setSpacing(8);
    section->addWidget(new IconView(QStringLiteral("apps"), 20));
    auto *more = new QLabel(l.more());
    more->setFont(textTheme(this).titleMedium.font);
    section->addWidget(more, 1);
    column->addLayout(section);

    m_update = new FeatureTile(QStringLiteral("system_update"), l.checkUpdate(), 0);
    m_project = new FeatureTile(QStringLiteral("code"), l.project(), 1);
    m_core = new FeatureTile(QStringLiteral("settings_suggest"), l.core(), 2);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (PaintedButton *tile : {m_update, m_project, m_core})
        tiles->addWidget(tile, 1);
    column->addLayout(tiles);
    column->addStretch(1);

    connect(m_update, &QAbstractButton::clicked, this, &AboutTab::checkForUpdate);
    QPointer<QWidget> self(this);
    for (PaintedButton *link : {m_project, m_core})
        connect(link, &QAbstractButton::clicked, this, [self] {
            if (self)
                spawnLogged(ignoringResult(openUrl(self, QString::fromLatin1(kAboutLinkUrl))),
                            QStringLiteral("an outside link"));
        });

    fillWithScrollingColumn(this, column);
}

void AboutTab::checkForUpdate() {
    // The frame is looked up on each call instead of being stored, and a hidden tab starts no
    // check.
    CommonScaffold *frame = commonScaffoldState(this);
    if (!frame || !isVisible() || !m_controller)
        return;
    spawnLogged(ignoringResult(frame->loadingRun(m_controller->checkUpdate(),
                                                 appLocalizations().checkUpdate())),
                QStringLiteral("checking for an update"));
}

} // namespace tw
