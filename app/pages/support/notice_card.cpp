/*
 * Draws one notice and fetches its picture. A card reads the notice's JSON through the support
 * rules once, when it is built, and keeps just the content text for later. A click on the header
 * changes nothing by itself: it emits toggleRequested, and the owner answers with setExpanded.
 * Opening builds the body view, wraps its text to the viewport and fixes its height to the result;
 * an event filter repeats that fit when the body is resized or shown. Closing deletes the body
 * again.
 */
#include "pages/support/notice_card.h"

#include "pages/support/support_rules.h"
#include "pages/support/support_widgets.h"

#include "common/bidi_text.h"
#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "shell/release_notes.h"
#include "shell/web_url.h"
#include "ui_support/picture_fetcher.h"
#include "ui_support/text_style.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace tw {

// The placeholder and its layout must exist before load runs, because a refused address calls fail
// at once, still inside the constructor.
NoticeImage::NoticeImage(const QString &address, QWidget *parent)
    : QWidget(parent)
    , m_placeholder(new IconView(QStringLiteral("image_not_supported"), 48, this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_placeholder->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_placeholder, 0, Qt::AlignCenter);
    load(address);
}

// A refused address fails without a request. Otherwise the outcome arrives by signal and either
// stores the image or calls fail; until then the widget shows its plain background.
void NoticeImage::load(const QString &address) {
    const QUrl url(address);
    if (!isWebUrl(url)) {
        commonPrint().log(QStringLiteral("notice image: not a web address, not loaded"));
        fail();
        return;
    }
    // The fetcher is a child of this widget, so it is destroyed with it. Both signals are
    // connected before the fetch starts, so that even an early outcome is not missed.
    auto *fetcher = new PictureFetcher(kMaxBytes, this);
    connect(fetcher, &PictureFetcher::fetched, this, [this](const QString &, const QImage &image) {
        m_image = image;
        update();
    });
    connect(fetcher, &PictureFetcher::failed, this, [this](const QString &, const QString &reason) {
        commonPrint().log(QStringLiteral("notice image: ") + reason +
                          QStringLiteral(", not shown"));
        fail();
    });
    spawnLogged(fetcher->fetch(address), QStringLiteral("notice image"));
}

void NoticeImage::fail() {
    m_failed = true;
    m_placeholder->show();
    setAccessibleName(QStringLiteral("image not available"));
    update();
}

// The picture lies over the card's background, so it has to round its own upper corners, with the
// card's radius of 12. The lower corners stay square because the header follows directly below.
void NoticeImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    const QRectF r = rect();
    const double radius = 12;
    clip.moveTo(r.left(), r.bottom());
    clip.lineTo(r.left(), r.top() + radius);
    clip.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    clip.lineTo(r.right() - radius, r.top());
    clip.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    clip.lineTo(r.bottomRight());
    clip.closeSubpath();
    painter.setClipPath(clip);
    const ColorScheme &scheme = colorScheme(this);
    // Covers both a picture still on its way and a failed one; the two differ by the placeholder
    // icon, a child widget that fail makes visible.
    if (m_image.isNull()) {
        painter.fillRect(rect(), scheme.surfaceContainer);
        return;
    }
    // Cover: scaled to fill, the overflow cropped around the centre.
    const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // The offsets are zero or negative. A 400 x 300 picture in a 320 x 180 widget is scaled to 320
    // x 240 and drawn at y = (180 - 240) / 2 = -30, which cuts 30 pixels off the top and the
    // bottom.
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                       scaled.width(), scaled.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

NoticeCard::NoticeCard(const Json &notice, QWidget *parent)
    : QWidget(parent)
    , m_content(support::noticeContent(notice))
    , m_layout(new QVBoxLayout(this)) {
    const TextTheme &text = textTheme(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    const QString image = support::noticeImage(notice);
    if (!image.isEmpty()) {
        m_image = new NoticeImage(image, this);
        m_layout->addWidget(m_image);
    }
    const QString title = support::noticeTitle(notice);
    // The button has no text of its own, since the labels laid out inside it show the title. The
    // accessible name gives the title to screen readers.
    m_header = new PushButton(QString(), this);
    m_header->setFlat(true);
    m_header->setAccessibleName(title);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto *headerLayout = new QVBoxLayout(m_header);
    // A push button sizes itself by its text: its layout decides here.
    headerLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    headerLayout->setContentsMargins(16, 16, 16, 12);
    headerLayout->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = new StartLabel(title, m_header);
    titleLabel->setWordWrap(true);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = text.titleLarge.font;
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    followTextColour(titleLabel, &ColorScheme::primary);
    // Lets clicks on the title fall through to the button underneath; the date chip below does the
    // same.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow = new IconView(QStringLiteral("keyboard_arrow_down"), 24, m_header);
    m_arrow->setColor(&ColorScheme::primary);
    titleRow->addWidget(titleLabel, 1);
    // Aligned to the top, so the arrow stays beside the first line when a long title wraps.
    titleRow->addWidget(m_arrow, 0, Qt::AlignTop);
    headerLayout->addLayout(titleRow);
    if (const std::optional<QString> date = support::noticeDate(notice)) {
        auto *chip = new QWidget(m_header);
        chip->setObjectName(QStringLiteral("noticeDate"));
        followTheme(chip, [chip] {
            QColor tint = colorScheme(chip).primary;
            tint.setAlphaF(0.1);
            // The selector names the chip, so its icon and label don't inherit the background.
            // HexArgb keeps the alpha in the colour text; the default format drops it and the tint
            // would turn solid.
            chip->setStyleSheet(
                QStringLiteral("#noticeDate { background: %1; border-radius: 4px; }")
                    .arg(tint.name(QColor::HexArgb)));
        });
        auto *chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(6, 2, 8, 2);
        chipLayout->setSpacing(4);
        auto *calendar = new IconView(QStringLiteral("calendar_today"), 14, chip);
        calendar->setColor(&ColorScheme::primary);
        auto *dateLabel = new QLabel(*date, chip);
        dateLabel->setFont(text.bodySmall.font);
        chipLayout->addWidget(calendar);
        chipLayout->addWidget(dateLabel);
        chip->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The alignment keeps the chip as wide as its content instead of stretching it across the
        // header.
        headerLayout->addWidget(chip, 0, Qt::AlignLeading);
    }
    m_layout->addWidget(m_header);
    connect(m_header, &QPushButton::clicked, this, &NoticeCard::toggleRequested);
}

// Null while the card is closed.
ReleaseNotesView *NoticeCard::body() const {
    return m_body.data();
}

// Repeating the current state does nothing, so the owner can call this for each card on every
// render without rebuilding open bodies.
void NoticeCard::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_arrow->setIconName(expanded ? QStringLiteral("keyboard_arrow_up")
                                  : QStringLiteral("keyboard_arrow_down"));
    if (!expanded) {
        // Deleting the holder also deletes the body inside it. Both are held by QPointer and
        // become null by themselves, which body and fitBody rely on.
        delete m_bodyHolder;
        return;
    }
    const ReleaseNotesKind kind =
        support::looksLikeHtml(m_content) ? ReleaseNotesKind::html : ReleaseNotesKind::markdown;
    m_bodyHolder = new QWidget(this);
    auto *holderLayout = new QVBoxLayout(m_bodyHolder);
    holderLayout->setContentsMargins(16, 0, 16, 16);
    m_body = new ReleaseNotesView(m_content, kind, m_bodyHolder);
    holderLayout->addWidget(m_body);
    m_body->setAccessibleName(m_header->accessibleName());
    m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    // The body is made as tall as its text, so it needs no scroll bars of its own.
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setAutoFillBackground(false);
    m_body->viewport()->setAutoFillBackground(false);
    m_body->document()->setDocumentMargin(0);
    // A link that is no web address is refused, and the customer is told.
    connect(m_body, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // An empty link is ignored without a message.
        if (url.isEmpty() || isWebUrl(url))
            return;
        showSupportMessage(this,
                           appLocalizations().unableToOpenLink() + QStringLiteral("：") +
                               isolatedLeftToRight(url.toString()),
                           support::Tone::failure);
    });
    m_body->installEventFilter(this);
    m_layout->addWidget(m_bodyHolder);
    fitBody();
}

// The filter only observes: it passes the event on to the base class, so the body still handles
// it.
bool NoticeCard::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fitBody();
    return QWidget::eventFilter(watched, event);
}

// The width has to be set first, because the height of the document depends on where its lines
// wrap. The lower bound of 1 matters because a text width of 0 or less would not give a usable
// wrap.
void NoticeCard::fitBody() {
    if (!m_body)
        return;
    const int width = qMax(1, m_body->viewport()->width());
    m_body->document()->setTextWidth(width);
    // Rounded up so that the last line isn't cut, plus 16 pixels to spare: a document 203.4 high
    // gives 204 + 16 = 220.
    const int height = int(std::ceil(m_body->document()->size().height())) + 16;
    // Fixing the height resizes the body, which leads back here through the event filter; the
    // comparison ends that round.
    if (m_body->height() != height)
        m_body->setFixedHeight(height);
}

void NoticeCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const bool dark = scheme.surface.lightnessF() < 0.5;
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    if (dark) {
        QColor from = scheme.surface;
        from.setAlphaF(0.9);
        QColor to = scheme.surfaceContainer;
        to.setAlphaF(0.8);
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
    } else {
        QColor to = scheme.primary;
        to.setAlphaF(0.05);
        fill.setColorAt(0, Qt::white);
        fill.setColorAt(1, to);
    }
    // A scheme without a valid shadow colour falls back to black.
    QColor shadow = scheme.shadow.isValid() ? scheme.shadow : QColor(Qt::black);
    shadow.setAlphaF(0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    // The shadow goes first and starts 2 pixels lower, while the fill ends 2 pixels higher. On a
    // card 100 high they span 2 to 100 and 0 to 98, which leaves a strip of shadow along the
    // bottom.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 12, 12);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 12, 12);
}

} // namespace tw
