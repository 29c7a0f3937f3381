/*
 * Builds and paints the store card of one plan, along with the HTML view used for a description
 * that planFeatures does not turn into rows. The constructor lays out labels, tiles, description
 * box and Buy button, then calls retranslate for the translated texts; a language change calls it
 * again. The card's backgrounds are not the children's own: paintEvent draws the header band, the
 * description box and the icon squares beneath them, finding box and squares by object name. The
 * HTML view takes its height from its width, so applyStyle, heightForWidth and resizeEvent have to
 * keep its cached heights and the surrounding layout in step.
 */
#include "tabs/plans/plan_card.h"

#include "common/bidi_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "pages/shop/plan_busy_button.h"
#include "pages/shop/plan_rules.h"
#include "shell/web_url.h"
#include "ui_support/readable_colour.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/scroll_area_focus.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace tw {

namespace {

constexpr int kRadius = 14;
// Used twice: as the header row's fixed height, and as the height of the coloured band paintEvent
// fills behind that row. The two have to agree, or the name and price would stand partly off the
// colour.
constexpr int kHeaderHeight = 64;

// Replaces the colour's alpha rather than multiplying it. The colour comes in by value, so a
// scheme colour passed here stays as it was.
QColor mixed(QColor colour, double alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// Starts from the label's own palette and changes WindowText alone, so the other roles go on
// following the parent.
void setTextColour(QLabel *label, const QColor &colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A limit tile: a tinted square with the icon, the label over the value.
QWidget *featureTile(const QString &icon, QLabel *title, QLabel *value, QWidget *parent) {
    // Both labels arrive as children of the caller's widget. Adding the texts layout to the row,
    // which belongs to the tile, makes the tile their parent, so they live and move with it.
    auto *tile = new QWidget(parent);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *iconBox = new IconView(icon, 20, tile);
    iconBox->setFixedSize(32, 32);
    // paintEvent looks this name up to draw the tinted square behind the icon; renaming it here
    // alone would lose the square.
    iconBox->setObjectName(QStringLiteral("tileIcon"));
    iconBox->setColor(&ColorScheme::primary);
    row->addWidget(iconBox, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(title);
    texts->addWidget(value);
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

// --- the HTML description ---------------------------------------------------

PlanHtmlView::PlanHtmlView(const QString &html, bool narrow, QWidget *parent)
    : QTextBrowser(parent)
    , m_html(html)
    , m_narrow(narrow) {
    // With both switches off a click neither navigates inside the view nor opens anything by
    // itself. It only emits anchorClicked, which the handler below answers.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport would otherwise fill itself with the palette's base colour and cover the box
    // the card paints behind it.
    viewport()->setAutoFillBackground(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    document()->setDocumentMargin(0);
    // A list steps in a little, not the renderer's default 40 pixels.
    document()->setIndentWidth(14);
    // Together with the hasHeightForWidth override this makes the layout give the view all the
    // width it can and then ask heightForWidth for the height.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (url.isEmpty() || !url.isValid()) {
            commonPrint().log(QStringLiteral("plan description: a link without a usable address"));
            return;
        }
        openWebUrl(url, QStringLiteral("plan description link"));
    });
    // After a theme switch, once the whole app has the new palette (a palette
    // change reaches this view before the scheme it reads has changed).
    followTheme(this, [this] { applyStyle(); });
}

// The address is logged without its query and user info, so tokens or passwords carried in those
// parts of a description's links stay out of the log.
QVariant PlanHtmlView::loadResource(int, const QUrl &name) {
    // A description never fetches anything: images and style sheets it names
    // stay empty.
    commonPrint().log(QStringLiteral("plan description: not loading ") +
                      name.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    return {};
}

// The order matters: a document's default style sheet only affects HTML set after it, so the text
// is set again last. That is why m_html keeps the source.
void PlanHtmlView::applyStyle() {
    const ColorScheme &scheme = colorScheme(this);
    const QColor muted = mixed(scheme.onSurface, 0.7);
    QFont base = textTheme(this).bodyMedium.font;
    base.setPixelSize(m_narrow ? 13 : 14);
    document()->setDefaultFont(base);
    document()->setDefaultStyleSheet(planHtmlStyleSheet(
        muted, scheme.primary, textTheme(this).bodyMedium.font.family(), m_narrow));
    setHtml(m_html);
    // The cached heights were measured with the former font and styles. They are dropped before
    // updateGeometry makes the layout ask again.
    m_heights.clear();
    updateGeometry();
}

int PlanHtmlView::heightForWidth(int width) const {
    const auto cached = m_heights.constFind(width);
    if (cached != m_heights.constEnd())
        return *cached;
    // Measuring happens on a clone, since setting the text width on the live document would lay
    // out the shown text again for every width a layout tries.
    std::unique_ptr<QTextDocument> copy(document()->clone());
    copy->setTextWidth(width);
    // A text 83.2 pixels high gives 84 + 2 = 86. The scroll bars are off, so a height rounded down
    // could cut the last line with no visible way to reach it.
    const int height = int(std::ceil(copy->size().height())) + 2;
    m_heights.insert(width, height);
    return height;
}

void PlanHtmlView::setNarrow(bool narrow) {
    // An unchanged mode stops here, because applyStyle parses the whole description again and
    // empties the height cache.
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    applyStyle();
}

// The height in the hint belongs to the present width, so the two always fit together; 300 serves
// only while there is no width yet.
QSize PlanHtmlView::sizeHint() const {
    const int w = width() > 0 ? width() : 300;
    return {w, heightForWidth(w)};
}

void PlanHtmlView::resizeEvent(QResizeEvent *event) {
    QTextBrowser::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // Asks for a new layout only while the given height differs from the wanted one. Once they
    // match nothing more is requested, so resizing settles instead of going round.
    if (wanted != height())
        updateGeometry();
}

void PlanHtmlView::wheelEvent(QWheelEvent *event) {
    // The view is as tall as its text and never scrolls itself, yet as a
    // scroll area it would keep the wheel: hand it to the page that holds the
    // card, so a long description reads by scrolling the store as anywhere
    // else on the card.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        if (!area)
            continue;
        // The nearest scroll area above the view gets the event, and the search ends there. Its
        // viewport has other coordinates, so the position is worked out afresh from the global
        // one.
        QWidget *target = area->viewport();
        const QPointF at = target->mapFromGlobal(event->globalPosition());
        QWheelEvent passed(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                           event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                           event->source());
        // Delivery is synchronous, so the copy may live on the stack. Its accepted state is
        // carried back, and a page that ignores the wheel leaves the original ignored too.
        QCoreApplication::sendEvent(target, &passed);
        event->setAccepted(passed.isAccepted());
        return;
    }
    // No scroll area holds the card: ignoring the event lets it travel on to the parent widgets.
    event->ignore();
}

// --- the card ----------------------------------------------------------------

PlanCard::PlanCard(const Plan &plan, const QColor &colour, bool narrow, QWidget *parent)
    : QWidget(parent)
    , m_plan(plan)
    , m_colour(colour)
    , m_narrow(narrow) {
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header band: the name at the start, the price and its period at the end.
    m_header = new QWidget(this);
    m_header->setFixedHeight(kHeaderHeight);
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->setSpacing(8);
    m_name = new StartLabel(isolated(plan.name), m_header);
    QFont nameFont = textTheme(this).titleMedium.font;
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    // White on the header's colour where it reads; the lighter card colours
    // (amber, cyan) take dark text.
    setTextColour(m_name, contentOn(m_colour));
    headerRow->addWidget(m_name, 1);
    m_price = new QLabel(m_header);
    m_period = new QLabel(m_header);
    // Without price info the two labels still exist but are hidden and left out of the row, so
    // priceLabel and periodLabel never return null. The period's text depends on the language and
    // is set in retranslate.
    if (const auto info = planPriceInfo(plan)) {
        QFont priceFont = textTheme(this).titleLarge.font;
        priceFont.setBold(true);
        m_price->setFont(priceFont);
        m_price->setText(info->price);
        setTextColour(m_price, contentOn(m_colour));
        m_period->setFont(textTheme(this).labelSmall.font);
        setTextColour(m_period, contentOn(m_colour));
        headerRow->addWidget(m_price, 0, Qt::AlignBaseline);
        headerRow->addWidget(m_period, 0, Qt::AlignBaseline);
    } else {
        m_price->hide();
        m_period->hide();
    }
    column->addWidget(m_header);

    auto *body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(14, 14, 14, 14);
    bodyColumn->setSpacing(12);

    const auto smallLabel = [this](QWidget *parent) {
        auto *label = new StartLabel(QString(), parent);
        label->setFont(textTheme(this).bodySmall.font);
        followTextColour(label, &ColorScheme::onSurface, 0.7);
        return label;
    };
    const auto valueLabel = [](QWidget *parent, const QFont &font) {
        auto *label = new StartLabel(QString(), parent);
        QFont bold = font;
        bold.setBold(true);
        label->setFont(bold);
        return label;
    };
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_trafficTitle = smallLabel(body);
    m_traffic = valueLabel(body, font());
    m_devicesTitle = smallLabel(body);
    m_devices = valueLabel(body, font());
    tiles->addWidget(featureTile(QStringLiteral("data_usage"), m_trafficTitle, m_traffic, body), 1);
    tiles->addWidget(featureTile(QStringLiteral("devices"), m_devicesTitle, m_devices, body), 1);
    bodyColumn->addLayout(tiles);

    // A missing description and an empty one are treated alike: no box is made, and m_contentTitle
    // and m_html stay null, which retranslate and setNarrow test for.
    const QString content = plan.content.value_or(QString());
    if (!content.isEmpty()) {
        auto *box = new QFrame(body);
        // The frame has no look of its own; paintEvent finds it by this name and draws its fill
        // and outline.
        box->setObjectName(QStringLiteral("planContentBox"));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 10, 12, 10);
        boxColumn->setSpacing(6);
        m_contentTitle = new StartLabel(QString(), box);
        QFont bold = font();
        bold.setBold(true);
        m_contentTitle->setFont(bold);
        boxColumn->addWidget(m_contentTitle);
        // A content that planFeatures can read becomes one row per feature. Anything else goes to
        // the HTML view as it is, so a card has feature rows or m_html, not both.
        if (const auto features = planFeatures(content)) {
            for (const PlanFeature &feature : *features) {
                auto *row = new QHBoxLayout;
                row->setSpacing(6);
                const QString icon =
                    feature.supported ? QStringLiteral("check_circle") : QStringLiteral("cancel");
                auto *mark = new IconView(icon, 16, box);
                mark->setObjectName(feature.supported ? QStringLiteral("supported")
                                                      : QStringLiteral("unsupported"));
                mark->setColor(feature.supported ? &ColorScheme::primary : &ColorScheme::error);
                // Aligned to the top, the mark stays beside the first line when the text wraps.
                row->addWidget(mark, 0, Qt::AlignTop);
                auto *text = smallLabel(box);
                text->setText(feature.feature);
                text->setWordWrap(true);
                // At most three lines.
                text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 3 + 2);
                row->addWidget(text, 1);
                boxColumn->addLayout(row);
                m_features.append({text, feature.supported});
            }
        } else {
            m_html = new PlanHtmlView(content, narrow, box);
            // The keyboard stops here for the description's links: it reads
            // as the box's heading and shows the kit's ring.
            showScrollAreaFocus(m_html);
            boxColumn->addWidget(m_html);
        }
        bodyColumn->addWidget(box);
    } else {
        bodyColumn->addSpacing(4);
    }

    m_buy = new PlanBusyButton(QString(), 44, body);
    m_buy->setFill(colour);
    // A press only reports the plan's id. The button does not turn busy by itself: that waits for
    // a call to setLoading.
    connect(m_buy, &QAbstractButton::clicked, this, [this] { emit buyRequested(m_plan.id); });
    bodyColumn->addWidget(m_buy);
    column->addWidget(body);

    // Has to come last, since retranslate uses the tile labels and the Buy button without a null
    // check.
    retranslate();
}

QList<std::pair<QString, bool>> PlanCard::featureRows() const {
    QList<std::pair<QString, bool>> out;
    for (const auto &[label, supported] : m_features)
        out.append({label->text(), supported});
    return out;
}

// Only the HTML text has a narrow size; the header, tiles and feature rows keep theirs.
void PlanCard::setNarrow(bool narrow) {
    m_narrow = narrow;
    if (m_html)
        m_html->setNarrow(narrow);
}

void PlanCard::setLoading(bool loading) {
    m_buy->setBusy(loading);
}

// Sets just the texts that depend on the language. The plan's name, price and description come
// from the plan and stay as the constructor set them.
void PlanCard::retranslate() {
    const AppLocalizations &l = appLocalizations();
    if (const auto info = planPriceInfo(m_plan))
        m_period->setText(l.text(info->labelKey));
    m_trafficTitle->setText(l.trafficLimit());
    m_traffic->setText(planTrafficText(m_plan.transferEnable));
    m_devicesTitle->setText(l.deviceLimit());
    // A limit of 3 shows as "3"; a plan that gives no limit refers the reader to its description
    // instead.
    m_devices->setText(m_plan.deviceLimit ? QString::number(*m_plan.deviceLimit)
                                          : l.subjectToPackageDescription());
    if (m_contentTitle)
        m_contentTitle->setText(l.planContent());
    if (m_html)
        m_html->setAccessibleName(l.planContent());
    m_buy->setLabel(l.buy());
    // The plan's name is added because a screen reader would otherwise announce the same word on
    // every card's button.
    m_buy->setAccessibleName(l.buy() + u' ' + m_plan.name);
}

void PlanCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PlanCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const bool dark = scheme.brightness == Brightness::dark;
    // The inset leaves room for the shadow: in a widget of 300 by 200 the card's bottom is at 198,
    // and the shadow, 1.5 lower, ends at 199.5, still inside.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -2);
    // A soft shadow under the card.
    QPainterPath shadow;
    shadow.addRoundedRect(card.translated(0, 1.5), kRadius, kRadius);
    p.fillPath(shadow, QColor(0, 0, 0, dark ? 90 : 28));
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, dark ? QColor(0x2A, 0x2A, 0x2E) : QColor(0xF6, 0xF6, 0xF8));
    // The band is a plain rectangle. Clipping it to the card's shape rounds its top corners and
    // leaves its lower edge straight; restore lifts the clip before the rest is drawn.
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), kHeaderHeight), m_colour);
    p.restore();
    // The description box's frame and the tiles' tinted squares.
    for (QFrame *box : findChildren<QFrame *>(QStringLiteral("planContentBox"))) {
        // The box's geometry is relative to the body, so the body's position is added to reach
        // card coordinates. This holds only while the box sits exactly two levels below the card.
        // The half-pixel inset puts the one-pixel outline on whole pixels.
        const QRectF r = QRectF(box->geometry().translated(box->parentWidget()->pos()))
                             .adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 10, 10);
        p.fillPath(path, dark ? QColor(0x33, 0x33, 0x38) : QColor(Qt::white));
        p.setPen(QPen(scheme.outlineVariant, 1));
        p.drawPath(path);
    }
    for (QWidget *icon : findChildren<QWidget *>(QStringLiteral("tileIcon"))) {
        // These icons lie deeper, inside a tile in the body, so mapTo adds up every offset on the
        // way. Children paint after their parent, which leaves the icon on top of its square.
        const QPoint at = icon->mapTo(this, QPoint(0, 0));
        QPainterPath path;
        path.addRoundedRect(QRectF(at, icon->size()), 8, 8);
        p.fillPath(path, mixed(scheme.primary, 0.14));
    }
}

} // namespace tw
