/*
 * Draws three checkable buttons over a sliding highlight and reports which one the user picks.
 * Input never changes the selection directly: clicks and arrow keys emit chosen, and the selected
 * index moves only through setSelected. That call checks the right segment and animates
 * m_position, a fractional index from which paintEvent places the highlight. The segments are
 * children painted above the bar, so the selected one draws only its content and relies on the
 * highlight for its background.
 */
#include "tabs/plans/plan_category_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/painted_button.h"
#include "widgets/state_layer.h"

#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVariantAnimation>

namespace tw {

// One segment: icon and label, white and semi-bold when selected.
class PlanCategorySegment : public PaintedButton {
public:
    PlanCategorySegment(const QString &icon, QWidget *parent)
        : PaintedButton(QString(), parent)
        , m_icon(icon) {
        setCheckable(true);
        // The bar itself keeps exactly one segment checked, in setSelected and choose, so Qt's own
        // exclusive handling stays off.
        setAutoExclusive(false);
    }
    // The button's own text stays empty and paintEvent draws m_label, so the accessible name has
    // to be set by hand.
    void setLabel(const QString &label) {
        m_label = label;
        setAccessibleName(label);
        setToolTip(QString());
        update();
    }
    void setNarrow(bool narrow) {
        m_narrow = narrow;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = colorScheme(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
        QColor content = scheme.onSurface;
        if (!isChecked())
            content.setAlphaF(0.7);
        else
            content = Qt::white;
        if (!isChecked())
            paintStateLayer(p, shape, scheme.onSurface, *this);
        // The chosen segment sits on the primary indicator: its ring takes
        // the label's colour, or it would vanish into the fill.
        if (showsFocus())
            paintFocusRing(p, shape, isChecked() ? content : scheme.primary);
        QFont font = textTheme(this).labelLarge.font;
        font.setPixelSize(m_narrow ? 12 : 14);
        font.setWeight(isChecked() ? QFont::DemiBold : QFont::Medium);
        const int iconSize = m_narrow ? 16 : 18;
        const QFontMetrics metrics(font);
        // In a segment 130 wide with an 18 pixel icon the label may take 130 - 18 - 6 - 12 = 94
        // pixels before it is elided. The lower bound of 0 covers a segment too small for even the
        // icon.
        const QString text =
            metrics.elidedText(m_label, Qt::ElideRight, std::max(0, width() - iconSize - 6 - 12));
        const int textW = metrics.horizontalAdvance(text) + 2;
        const int total = iconSize + 6 + textW;
        // Icon, gap and text are centred as one block: with a text width of 62 the block is 18 + 6
        // + 62 = 86, so in 130 pixels it starts at 22 and the text at 46. Right to left,
        // visualRect mirrors both, and the icon starts at 90.
        const int x0 = (width() - total) / 2;
        const QRect iconRect = QStyle::visualRect(
            layoutDirection(), rect(), QRect(x0, (height() - iconSize) / 2, iconSize, iconSize));
        paintIcon(p, iconRect, m_icon, content, iconSize);
        const QRect textRect = QStyle::visualRect(layoutDirection(), rect(),
                                                  QRect(x0 + iconSize + 6, 0, textW, height()));
        p.setFont(font);
        p.setPen(content);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading, text);
    }

private:
    QString m_icon;
    QString m_label;
    bool m_narrow = false;
};

PlanCategoryBar::PlanCategoryBar(QWidget *parent)
    : QWidget(parent)
    , m_slide(new QVariantAnimation(this)) {
    // The order here fixes the meaning of each index; retranslate labels the segments by the same
    // positions, and place and paintEvent divide the bar by three.
    for (const char *icon : {"all_inclusive", "repeat", "event_available"}) {
        auto *segment = new PlanCategorySegment(QString::fromLatin1(icon), this);
        const int index = int(m_segments.size());
        connect(segment, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        // Key presses go to the focused segment, not to the bar, so the bar watches each one for
        // the arrows.
        segment->installEventFilter(this);
        m_segments.append(segment);
    }
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("categories"));
    retranslate();
    setSelected(0);
}

// An index outside the list gives null.
QAbstractButton *PlanCategoryBar::segment(int index) const {
    return m_segments.value(index);
}

void PlanCategoryBar::setSelected(int index) {
    if (index < 0 || index >= m_segments.size())
        return;
    // Compared before m_selected is overwritten. The constructor's call with 0 therefore counts as
    // no move, yet still checks the first segment.
    const bool moved = index != m_selected;
    m_selected = index;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setChecked(i == index);
    // Also taken when the present index is set again during a slide: the slide stops and the
    // highlight jumps to its end.
    if (!moved || reducedMotion() || !isVisible()) {
        m_slide->stop();
        m_position = index;
        update();
        return;
    }
    m_slide->stop();
    // Starts where the highlight stands, not at the old index: a slide interrupted at 0.4 goes on
    // from 0.4 without a jump.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(double(index));
    m_slide->start();
}

void PlanCategoryBar::setNarrow(bool narrow) {
    m_narrow = narrow;
    for (PlanCategorySegment *s : m_segments)
        s->setNarrow(narrow);
    updateGeometry();
}

// A click has already toggled the checkable button when this runs, so the checks are put back to
// m_selected. The setChecked calls do not emit clicked, so this does not call itself again.
void PlanCategoryBar::choose(int index) {
    // The chosen segment stays checked whatever the click did to it.
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setChecked(i == m_selected);
    if (index == m_selected)
        return;
    emit chosen(index);
}

QSize PlanCategoryBar::sizeHint() const {
    return {kMaxWideWidth, m_narrow ? 44 : 48};
}

void PlanCategoryBar::place() {
    const int w = width() - 8;
    for (int i = 0; i < m_segments.size(); ++i) {
        // Multiplying before dividing keeps rounding from adding up: at a width of 400, w is 392
        // and the segments start at 4, 134 and 265, each 130 wide.
        const QRect r(4 + i * w / 3, 4, w / 3, height() - 8);
        m_segments[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), r));
    }
}

void PlanCategoryBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void PlanCategoryBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(bar, scheme.surfaceContainerHigh);
    p.setPen(QPen(scheme.outlineVariant, 1));
    p.drawPath(bar);
    const double w = (width() - 8) / 3.0;
    // Uses fractions, so a slide moves smoothly: at a width of 400, position 2 gives 265.33 to
    // 396, within a pixel of the third segment. Right to left the rectangle is mirrored, as place
    // does for the segments.
    QRectF highlight(4 + m_position * w, 4, w, height() - 8);
    if (layoutDirection() == Qt::RightToLeft)
        highlight.moveLeft(width() - highlight.right());
    QPainterPath path;
    path.addRoundedRect(highlight, 10, 10);
    // White content on the highlight must read in both themes: the dark
    // theme's primary is light, its primary container dark.
    p.fillPath(path,
               scheme.brightness == Brightness::dark ? scheme.primaryContainer : scheme.primary);
}

void PlanCategoryBar::retranslate() {
    const AppLocalizations &l = appLocalizations();
    m_segments[0]->setLabel(l.all());
    m_segments[1]->setLabel(l.periodic());
    m_segments[2]->setLabel(l.oneTimePrice());
}

void PlanCategoryBar::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // A change of direction brings no resize, so the segments have to be mirrored here.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

bool PlanCategoryBar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        int step = 0;
        if (key->key() == Qt::Key_Right)
            step = 1;
        else if (key->key() == Qt::Key_Left)
            step = -1;
        if (step != 0) {
            // The arrows follow the reading direction.
            if (layoutDirection() == Qt::RightToLeft)
                step = -step;
            // At either end the clamp gives back the present index and nothing is emitted.
            const int next = std::clamp(m_selected + step, 0, int(m_segments.size()) - 1);
            if (next != m_selected) {
                emit chosen(next);
                // Runs after the signal, so if the receiver has called setSelected by then, focus
                // lands on the new segment; otherwise it stays on the old one.
                m_segments[m_selected]->setFocus(Qt::TabFocusReason);
            }
            // The arrow is consumed even when nothing moved, or the button's own arrow handling
            // could shift the focus away from the selection.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tw
