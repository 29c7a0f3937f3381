/*
 * Builds and paints three separate widgets that their owner drives through setters. The brand
 * panel lays out ordinary children and refreshes its tagline on a language change. The button
 * keeps a face and a label: setFace updates accessibility, inertness and the ring, then asks for a
 * repaint, and paintEvent places the ring or draws the label and icon for that face. The error box
 * ties its visibility to its text, so an empty message hides it.
 */
#include "pages/account/sign_in_pieces.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "shell/title_text.h"
#include "ui_support/readable_colour.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/state_layer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tw {

namespace {
const QColor kErrorRed = QColor::fromRgb(0xD3, 0x2F, 0x2F);
} // namespace

BrandPanel::BrandPanel(QWidget *parent)
    : QWidget(parent)
    , m_tagline(new QLabel(this)) {
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(24);
    auto *badge = new QWidget(this);
    badge->setFixedSize(160, 160);
    // The name limits the style rule to this widget, so the shield inside gets no border of its
    // own. The radius of 80 is half the side of 160, which makes the badge a circle.
    badge->setObjectName(QStringLiteral("brandBadge"));
    badge->setStyleSheet(QStringLiteral("#brandBadge { background: rgba(255,255,255,38); "
                                        "border: 2px solid rgba(255,255,255,90); "
                                        "border-radius: 80px; }"));
    auto *badgeLayout = new QVBoxLayout(badge);
    auto *shield = new IconView(QStringLiteral("security"), 80, badge);
    shield->setColor(Qt::white);
    badgeLayout->addWidget(shield, 0, Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);

    // The app's Han name from a picture of its glyphs (no CJK face kept).
    QFont titleFont = textTheme(this).headlineSmall.font;
    titleFont.setPixelSize(32);
    titleFont.setBold(true);
    auto *title = new TitleText(QStringLiteral("潮井加速器"), titleFont, this);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePalette);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    m_tagline->setStyleSheet(QStringLiteral("color: rgba(255,255,255,220);"));
    m_tagline->setAlignment(Qt::AlignCenter);
    m_tagline->setWordWrap(true);
    QFont taglineFont = textTheme(this).bodyLarge.font;
    m_tagline->setFont(taglineFont);
    column->addWidget(m_tagline);
    retranslate();
}

void BrandPanel::retranslate() {
    m_tagline->setText(appLocalizations().safeAndEfficientNetworkManagementTool());
}

void BrandPanel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A label keeps the string it was given, so the tagline has to be fetched again when the
    // language changes.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

SignInButton::SignInButton(QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_ring(new BusySpinner(this, 24)) {
    m_ring->setColor(QColor(Qt::white));
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Applies the starting face in full, so the name, the inert state and the ring agree before
    // the owner first calls setFace.
    setFace(Face::configLoading);
}

void SignInButton::setFace(Face face, const QString &label) {
    m_face = face;
    // The label is replaced on every call: leaving the argument out stores an empty one, so a
    // return to the action face must pass the label again.
    m_label = label;
    const AppLocalizations &l = appLocalizations();
    // A screen reader needs a name even while no text is painted, so the busy face is still named
    // with the login text and adds the loading text as its description.
    const QString name = face == Face::action          ? label
                         : face == Face::configLoading ? l.loadingConfig()
                                                       : l.login();
    setAccessibleName(name);
    setAccessibleDescription(face == Face::busy ? l.loading() : QString());
    // The busy faces refuse presses but keep their place in the Tab order
    // and the focus.
    ButtonBusy::of(this)->setInert(face != Face::action);
    m_ring->setVisible(face != Face::action);
    update();
}

void SignInButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    p.fillPath(shape, scheme.primary);
    if (isEnabled())
        paintStateLayer(p, shape, scheme.onPrimary, *this);

    // White on the primary where it reads; the dark schemes' light primary
    // takes its own on-primary colour.
    const QColor content = whiteOr(scheme.primary, scheme.onPrimary);
    // The ring is a child widget that draws itself, so it is handed the same colour as the text
    // instead of being painted here.
    if (m_ring->isVisible())
        m_ring->setColor(content);
    QFont font = textTheme(this).titleMedium.font;
    font.setBold(true);
    p.setFont(font);
    p.setPen(content);
    const QFontMetrics metrics(font);
    // Both loading faces return early, so neither the icon nor the focus ring is drawn for them.
    if (m_face == Face::busy) {
        m_ring->setDiameter(24);
        m_ring->move((width() - 24) / 2, (height() - 24) / 2);
        return;
    }
    if (m_face == Face::configLoading) {
        const QString text = appLocalizations().loadingConfig();
        // Ring, gap and text are centred as one group. With a width of 240 and text 96 wide, total
        // is 120 and x is 60: the ring sits at 60 and the text starts at 84. Right to left, the
        // ring moves to 164 and the text starts at 60.
        const int total = 16 + 8 + metrics.horizontalAdvance(text);
        const int x = (width() - total) / 2;
        m_ring->setDiameter(16);
        m_ring->move(isRightToLeft() ? width() - x - 16 : x, (height() - 16) / 2);
        const QRect textBox(isRightToLeft() ? x : x + 24, 0, total - 24, height());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeading, text);
        return;
    }
    // The same centring with the icon after the text: at width 240 and text 92 wide, total is 120,
    // the text starts at 60 and the icon at 160. Right to left, the icon is at 60 and the text at
    // 88.
    const int total = metrics.horizontalAdvance(m_label) + 8 + 20;
    const int x = (width() - total) / 2;
    const bool rtl = isRightToLeft();
    p.drawText(QRect(rtl ? x + 28 : x, 0, total - 28, height()),
               Qt::AlignVCenter | Qt::AlignLeading, m_label);
    paintIcon(p, QRectF(rtl ? x : x + total - 20, (height() - 20) / 2.0, 20, 20),
              QStringLiteral("login"), content, 20);
    if (showsFocus())
        paintFocusRing(p, shape, scheme.onPrimary);
}

ErrorBox::ErrorBox(QWidget *parent)
    : QWidget(parent)
    , m_icon(new IconView(QStringLiteral("error_outline"), 20, this))
    , m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("errorBox"));
    // A plain QWidget subclass doesn't paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#errorBox { background: rgba(211,47,47,26); "
                                 "border: 1px solid rgba(211,47,47,77); border-radius: 8px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
    m_icon->setColor(kErrorRed);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, kErrorRed);
    m_text->setPalette(palette);
    m_text->setAccessibleName(m_text->text());
    // Hidden explicitly, so showing the parent doesn't reveal an empty box; only setError with
    // some text does.
    hide();
}

void ErrorBox::setError(const QString &text, const QString &iconName) {
    m_text->setText(text);
    m_text->setAccessibleName(text);
    m_icon->setVisible(!iconName.isEmpty());
    if (!iconName.isEmpty())
        m_icon->setIconName(iconName);
    // Without an icon the text is alone in the row and is centred; beside one it starts at the
    // leading edge.
    m_text->setAlignment(iconName.isEmpty() ? Qt::AlignCenter
                                            : Qt::AlignLeading | Qt::AlignVCenter);
    setVisible(!text.isEmpty());
}

QString ErrorBox::text() const {
    // Asks whether the box itself was hidden, not whether it is on screen, so the error can be
    // read even while the page around it isn't shown.
    return isHidden() ? QString() : m_text->text();
}

QString configErrorIcon(const std::optional<QString> &lastErrorType) {
    // An absent optional equals neither string, so it falls through to the general icon, as does
    // an unknown type.
    if (lastErrorType == QStringLiteral("CONFIG_ERROR"))
        return QStringLiteral("settings_suggest");
    if (lastErrorType == QStringLiteral("API_HOST_ERROR"))
        return QStringLiteral("cloud_off");
    return QStringLiteral("error_outline");
}

} // namespace tw
