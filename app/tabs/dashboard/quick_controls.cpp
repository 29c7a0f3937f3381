/*
 * Holds the dashboard's small controls, which mirror the store: the routing-mode pills, the
 * traffic totals, the LAN address and the two switch cards. State flows one way, from a
 * subscription into render or setValue, and the same call is made once by hand at construction for
 * the first value. Input flows the other way, through the controller or a state update, and the
 * new state then comes back through the subscription. The store and the controller are held by
 * reference or pointer, so they have to outlive these widgets.
 */
#include "tabs/dashboard/quick_controls.h"

#include "controller/app_controller.h"
#include "enum/enums.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "models/clash_config.h"
#include "models/config.h"
#include "models/traffic.h"
#include "providers/app_store.h"
#include "tabs/dashboard/dashboard_support.h"
#include "tabs/dashboard/picture_beneath.h"
#include "ui_support/readable_colour.h"
#include "widgets/busy_spinner.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/fade_box.h"
#include "widgets/start_label.h"
#include "widgets/switch.h"
#include "widgets/tooltip_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

using namespace dashboard;

// ---- Routing mode ---------------------------------------------------------------

OutboundModeTabs::OutboundModeTabs(AppStore &store, AppController &controller, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_rule(new QPushButton(this))
    , m_global(new QPushButton(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    row->addStretch(1);
    for (auto [button, mode] : {std::pair{m_rule, Mode::rule}, std::pair{m_global, Mode::global}}) {
        button->setCheckable(true);
        button->setMinimumSize(96, 36);
        button->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(button);
        // A plain copy, because before C++20 a lambda cannot capture a structured binding.
        const Mode chosen = mode;
        AppController *ctl = &controller;
        connect(button, &QPushButton::clicked, this, [this, ctl, chosen] {
            ctl->changeMode(chosen); // also when it is the current mode
            // A checkable button flips its own checked state when clicked. A click on the current
            // mode would leave its pill unchecked, and with the mode unchanged the subscription
            // may have nothing to report, so the state is put right here.
            render();
        });
    }
    row->addStretch(1);
    m_store.patchClashConfig().subscribe(this, [this](const ClashConfig &) { render(); });
    render();
}

// Null for a mode that has no pill, which callers have to expect.
QPushButton *OutboundModeTabs::pill(Mode mode) const {
    return mode == Mode::rule ? m_rule : mode == Mode::global ? m_global : nullptr;
}

// Rewrites both pills from the stored mode. The checked state is derived here and not by a button
// group, so a mode other than rule or global leaves both pills unfilled.
void OutboundModeTabs::render() {
    const Mode mode = m_store.config().patchClashConfig.mode;
    const ColorScheme &scheme = colorScheme(this);
    for (auto [button, own] : {std::pair{m_rule, Mode::rule}, std::pair{m_global, Mode::global}}) {
        const bool filled = own == mode;
        button->setText(modeLabel(own));
        button->setChecked(filled);
        QColor ink = scheme.onSurface;
        // The 80 % opacity survives in the style sheet because the name is written with its alpha
        // part (HexArgb); the plain name() would drop it.
        ink.setAlphaF(0.8);
        // The radius of 18 is half the minimum height of 36, which makes the ends fully round.
        button->setStyleSheet(
            filled
                ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                 "border-radius: 18px; padding: 6px 18px; }")
                      .arg(scheme.primary.name(), whiteOr(scheme.primary, scheme.onPrimary).name())
                : QStringLiteral("QPushButton { background: transparent; color: %1; border: "
                                 "none; border-radius: 18px; padding: 6px 18px; }")
                      .arg(ink.name(QColor::HexArgb)));
    }
}

// The labels are set in render, so a change of language needs no separate path.
void OutboundModeTabs::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        render();
}

// ---- Traffic ---------------------------------------------------------------------

namespace {

// A traffic figure: it changes once a second, so it draws the page beneath
// it itself and paints as opaque; its tile and the column beneath are not
// repainted with it.
class TrafficFigure : public StartLabel {
public:
    explicit TrafficFigure(const TextStyle &style, QWidget *parent)
        : StartLabel(QString(), parent) {
        setFont(style.font);
        // A style without a colour leaves the label with its default one.
        if (style.color)
            setLabelColor(this, *style.color);
    }

protected:
    bool event(QEvent *event) override {
        const bool handled = StartLabel::event(event);
        m_beneath.follow(*this, *event);
        return handled;
    }
    void paintEvent(QPaintEvent *event) override {
        {
            // The inner block ends this painter before the base class paints: Qt does not allow
            // two active painters on one widget.
            QPainter painter(this);
            // A widget marked opaque must fill its whole area itself, or old pixels would show
            // through. The picture covers that area, and the text goes on top.
            painter.drawPixmap(0, 0, m_beneath.of(*this));
        }
        StartLabel::paintEvent(event);
    }

private:
    PictureBeneath m_beneath;
};

} // namespace

TrafficUsage::TrafficUsage(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Builds one tile and hands its labels back through the two pointer references, which are the
    // caller's members. Both texts start empty, so render must not run until both tiles are made.
    auto tile = [&](const QString &icon, SchemeColour colour, QLabel *&caption, QLabel *&value) {
        auto *box = new QWidget(this);
        box->setObjectName(QStringLiteral("trafficTile"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(12, 10, 12, 10);
        auto *head = new QHBoxLayout;
        head->addWidget(iconLabel(icon, colour, 18, box));
        caption = textLabel(QString(), textTheme(this).bodySmall, box);
        head->addWidget(caption, 1);
        column->addLayout(head);
        value = new TrafficFigure(textTheme(this).titleMedium, box);
        column->addWidget(value);
        // The same stretch for both tiles splits the row evenly.
        row->addWidget(box, 1);
    };
    tile(QStringLiteral("arrow_upward"), primaryColour, m_upCaption, m_up);
    tile(
        QStringLiteral("arrow_downward"),
        [](const ColorScheme &colours) { return colours.secondary; }, m_downCaption, m_down);
    m_store.totalTraffic().subscribe(this, [this](const Traffic &) { render(); });
    render();
}

QString TrafficUsage::uploadText() const {
    return m_up->text();
}
QString TrafficUsage::downloadText() const {
    return m_down->text();
}

// Sets captions as well as figures, so a new total and a change of language share one path. The
// accessible names are read back from the labels and therefore have to be set last.
void TrafficUsage::render() {
    const Traffic total = m_store.totalTraffic().get();
    m_upCaption->setText(appLocalizations().upload());
    m_downCaption->setText(appLocalizations().download());
    m_up->setText(total.up().show());
    m_down->setText(total.down().show());
    m_up->setAccessibleName(m_upCaption->text() + QStringLiteral(" ") + m_up->text());
    m_down->setAccessibleName(m_downCaption->text() + QStringLiteral(" ") + m_down->text());
}

void TrafficUsage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        render();
}

// ---- LAN address -------------------------------------------------------------------

IntranetIpCard::IntranetIpCard(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 8, 12, 8);
    m_box = new FadeBox(body);
    // The spinner and the text are made once and kept; render swaps which of them the box shows.
    m_spinner = new BusySpinner(nullptr, 16);
    m_text = new TooltipText(QString(), textTheme(this).titleSmall, 1);
    column->addWidget(m_box);
    CommonCard::Options options;
    options.child = body;
    options.info = Info{appLocalizations().intranetIP(), QStringLiteral("devices")};
    auto *card = new CommonCard(options, this);
    // The fixed height keeps the grid still when the spinner gives way to the text.
    card->setFixedHeight(84);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card->view());
    m_store.localIp().subscribe(this, [this](const std::optional<QString> &) { render(); });
    render();
}

// Empty while the spinner is up, so an old address still held by the hidden text is not reported
// as shown.
QString IntranetIpCard::shownText() const {
    return m_box->child() == m_text ? m_text->text() : QString();
}

// Tells three cases apart: no value shows the spinner, an empty string the "no network" text, and
// anything else is shown as the address.
void IntranetIpCard::render() {
    const std::optional<QString> ip = m_store.localIp().get();
    if (!ip) {
        m_box->setChild(m_spinner);
        return;
    }
    // The text is set before the swap, so the box never brings in the previous address.
    m_text->setText(ip->isEmpty() ? appLocalizations().noNetwork() : *ip);
    m_box->setChild(m_text);
}

// ---- Switch cards ------------------------------------------------------------------

SwitchCard::SwitchCard(const QString &title, const QString &icon,
                       std::function<void(bool)> onChanged, std::function<void()> openSheet,
                       QWidget *parent)
    : QWidget(parent) {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(12, 0, 8, 4);
    row->addWidget(
        new TooltipText(appLocalizations().options(), toLight(textTheme(this).bodySmall), 1, body),
        1);
    // Starts off whatever the real state is; whoever makes the card has to call setValue with the
    // current one.
    m_switch = new Switch(false, std::move(onChanged), title, body);
    row->addWidget(m_switch);
    CommonCard::Options options;
    options.child = body;
    // A long title (the campus card's in a narrow drawer) wraps to a second
    // line and the card grows with it rather than cutting it.
    options.info = Info{title, icon, 2};
    options.onPressed = std::move(openSheet);
    auto *card = new CommonCard(options, this);
    card->setMinimumHeight(84);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card->view());
}

void SwitchCard::setValue(bool value) {
    m_switch->setValue(value);
}

// The press handler has to pass the card itself, which does not exist until it is constructed. The
// card is therefore made with an empty handler and given the real one afterwards through its inner
// CommonCard.
SwitchCard *makeTunCard(AppStore &store, std::function<void(QWidget *from)> openSheet,
                        QWidget *parent) {
    auto *card = new SwitchCard(
        appLocalizations().tun(), QStringLiteral("stacked_line_chart"),
        [&store](bool on) {
            // Changes one field on a copy and returns the whole configuration, so the other
            // settings, those of the tunnel included, stay as they were.
            store.patchClashConfig().updateState([on](const ClashConfig &config) {
                ClashConfig next = config;
                next.tun.enable = on;
                return std::optional<ClashConfig>(next);
            });
        },
        {}, parent);
    // The result of findChild is used unchecked: SwitchCard must go on creating its CommonCard as
    // a child object.
    card->findChild<CommonCard *>()->setOnPressed([card, openSheet] { openSheet(card); });
    // Keeps the switch in step with changes made elsewhere, such as in the sheet this card opens.
    // The card is named as the subscriber, since the callback uses its pointer.
    store.patchClashConfig().subscribe(
        card, [card](const ClashConfig &config) { card->setValue(config.tun.enable); });
    // The subscription is not asked to fire at once, so the first value is set by hand.
    card->setValue(store.config().patchClashConfig.tun.enable);
    return card;
}

// Works as makeTunCard does, but reads and writes the network settings instead of the core
// configuration.
SwitchCard *makeSystemProxyCard(AppStore &store, std::function<void(QWidget *from)> openSheet,
                                QWidget *parent) {
    auto *card = new SwitchCard(
        appLocalizations().systemProxy(), QStringLiteral("shuffle"),
        [&store](bool on) {
            // The copy carries the remaining network settings over unchanged; only systemProxy
            // differs.
            store.networkSetting().updateState([on](const NetworkProps &props) {
                NetworkProps next = props;
                next.systemProxy = on;
                return next;
            });
        },
        {}, parent);
    card->findChild<CommonCard *>()->setOnPressed([card, openSheet] { openSheet(card); });
    store.networkSetting().subscribe(
        card, [card](const NetworkProps &props) { card->setValue(props.systemProxy); });
    // Replaces the "off" every SwitchCard starts with.
    card->setValue(store.config().networkProps.systemProxy);
    return card;
}

} // namespace tw
