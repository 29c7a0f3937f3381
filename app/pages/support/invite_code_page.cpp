/*
 * Builds a page with four statistic tiles and a list of invite codes, and fills it from a
 * controller. The constructor makes the fixed widgets once; render() runs at its end and on each
 * changed signal, picks the view to show, rewrites the tile values and builds the code rows anew.
 * Loads go through the frame's loader to reload(), and the create button starts
 * createInviteCode(). A click on a row ends in copy(), which asks the controller for the text and
 * shows the outcome.
 */
#include "pages/support/invite_code_page.h"

#include "pages/support/invite_code_controller.h"
#include "pages/support/support_rules.h"
#include "pages/support/support_widgets.h"

#include "common/color_scheme.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "ui_support/text_style.h"
#include "widgets/base_navigator.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

namespace {

// The colours are read inside the followTheme() callback, from the scheme in force at that moment,
// not fixed at creation. The "#name" selector keeps border and background off the widgets inside
// the card, so the name must differ from theirs.
QWidget *makeCard(QWidget *parent, const QString &name) {
    auto *card = new QWidget(parent);
    card->setObjectName(name);
    followTheme(card, [card, name] {
        const ColorScheme &scheme = colorScheme(card);
        // Dark is judged by the surface's lightness. A dark scheme uses its container colour, a
        // light one plain white.
        const bool dark = scheme.surface.lightnessF() < 0.5;
        card->setStyleSheet(
            QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
                .arg(name, (dark ? scheme.surfaceContainer : QColor(Qt::white)).name(),
                     scheme.outlineVariant.name()));
    });
    return card;
}

// The value label starts as "-" and is found again by its object name "statValue" in render() and
// tileValues(), so that name must stay the same in all three places.
QWidget *makeTile(QWidget *parent, SchemeRole accent, const QString &icon, const QString &label) {
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("statTile"));
    followTheme(tile, [tile, accent] {
        // All tiles share one object name, yet each sets the style sheet on itself and so keeps
        // its own tint. HexArgb is needed because the default colour name leaves out the alpha,
        // which would make the 8 % tint opaque.
        QColor tint = colorScheme(tile).*accent;
        tint.setAlphaF(0.08);
        tile->setStyleSheet(QStringLiteral("#statTile { background: %1; border-radius: 12px; }")
                                .arg(tint.name(QColor::HexArgb)));
    });
    auto *column = new QVBoxLayout(tile);
    auto *row = new QHBoxLayout;
    auto *iconView = new IconView(icon, 18, tile);
    iconView->setColor(accent);
    auto *name = new StartLabel(label, tile);
    name->setFont(textTheme(parent).bodySmall.font);
    row->addWidget(iconView);
    row->addWidget(name, 1);
    column->addLayout(row);
    auto *value = new StartLabel(QStringLiteral("-"), tile);
    value->setObjectName(QStringLiteral("statValue"));
    QFont font = textTheme(parent).titleLarge.font;
    font.setBold(true);
    value->setFont(font);
    followTextColour(value, accent);
    column->addWidget(value);
    tile->setAccessibleName(label);
    return tile;
}

} // namespace

InviteCodePage::InviteCodePage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new InviteCodeController(parts.codes, this)) {
    const AppLocalizations &l = appLocalizations();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new LoadingPage(l.inviteCodeManagement(), LoadingPage::Frame::withBack, this);
    layout->addWidget(m_frame);
    setAccessibleName(l.inviteCodeManagement());
    m_refresh = new IconButton(QStringLiteral("refresh"), l.refresh());
    m_refresh->setToolTip(l.refresh());
    m_frame->setActions({m_refresh});

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet; scroll->setWidget() below takes it over.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    QWidget *stats = makeCard(m_content, QStringLiteral("inviteStats"));
    auto *statsColumn = new QVBoxLayout(stats);
    statsColumn->setContentsMargins(16, 16, 16, 16);
    auto *statsHeader = new QHBoxLayout;
    auto *statsIcon = new IconView(QStringLiteral("analytics"), 20, stats);
    statsIcon->setColor(&ColorScheme::primary);
    auto *statsTitle = new StartLabel(l.inviteStatistics(), stats);
    QFont bold = textTheme(this).titleMedium.font;
    bold.setBold(true);
    statsTitle->setFont(bold);
    statsHeader->addWidget(statsIcon);
    statsHeader->addWidget(statsTitle, 1);
    statsColumn->addLayout(statsHeader);
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    // render() matches its values to these tiles by position, so a change of order here needs the
    // same change there.
    m_tiles = {
        makeTile(stats, &ColorScheme::primary, QStringLiteral("people"), l.inviteCount()),
        makeTile(stats, &ColorScheme::secondary, QStringLiteral("percent"), l.commissionRate()),
        makeTile(stats, &ColorScheme::tertiary, QStringLiteral("account_balance_wallet"),
                 l.totalCommission()),
        makeTile(stats, &ColorScheme::error, QStringLiteral("pending_actions"),
                 l.pendingCommission())};
    // Fills two columns row by row: tile 2 goes to row 1, column 0, and tile 3 to row 1, column 1.
    for (int i = 0; i < m_tiles.size(); ++i)
        grid->addWidget(m_tiles[i], i / 2, i % 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    statsColumn->addLayout(grid);
    column->addWidget(stats);

    QWidget *codes = makeCard(m_content, QStringLiteral("inviteCodes"));
    auto *codesColumn = new QVBoxLayout(codes);
    codesColumn->setContentsMargins(16, 16, 16, 16);
    auto *codesHeader = new QHBoxLayout;
    auto *codesIcon = new IconView(QStringLiteral("code"), 20, codes);
    codesIcon->setColor(&ColorScheme::primary);
    auto *codesTitle = new StartLabel(l.inviteCodeList(), codes);
    codesTitle->setFont(bold);
    m_create = new FilledButton(l.createInviteCode(), codes);
    followButtonIcon(m_create, QStringLiteral("add"), &ColorScheme::onPrimary);
    codesHeader->addWidget(codesIcon);
    codesHeader->addWidget(codesTitle, 1);
    codesHeader->addWidget(m_create);
    codesColumn->addLayout(codesHeader);
    // Holds nothing but the code rows, so render() can replace them without touching the header or
    // the empty note. It has to be added to the card's layout before render() runs, because
    // render() gets the rows' parent from m_codes->parentWidget().
    m_codes = new QVBoxLayout;
    m_codes->setSpacing(8);
    codesColumn->addLayout(m_codes);
    // Placed under the empty row layout and shown by render() only when there are no codes.
    m_noCodes = new QWidget(codes);
    auto *noCodesColumn = new QVBoxLayout(m_noCodes);
    auto *noCodesIcon = new IconView(QStringLiteral("code_off"), 48, m_noCodes);
    noCodesIcon->setColor(&ColorScheme::outline);
    auto *noCodesText = new QLabel(l.noInviteCode(), m_noCodes);
    noCodesText->setAlignment(Qt::AlignCenter);
    noCodesColumn->addWidget(noCodesIcon, 0, Qt::AlignHCenter);
    noCodesColumn->addWidget(noCodesText);
    codesColumn->addWidget(m_noCodes);
    column->addWidget(codes);
    column->addStretch();
    scroll->setWidget(m_content);
    m_frame->setContent(scroll);

    connect(m_refresh, &QAbstractButton::clicked, m_frame, &LoadingPage::refresh);
    // Uses reload() rather than fetchData(), so a refresh during a creation does nothing and the
    // creation's own fetch brings the codes.
    m_frame->setLoader([controller = m_controller] { return controller->reload(); });
    // The state is checked at the moment of the click, whatever the button looks like: a running
    // load, missing data or a full list starts nothing.
    connect(m_create, &QAbstractButton::clicked, this, [this] {
        if (m_controller->canCreate())
            spawnLogged(m_controller->createInviteCode(), QStringLiteral("invite code creation"));
    });
    connect(m_controller, &InviteCodeController::changed, this, &InviteCodePage::render);
    connect(
        m_controller, &InviteCodeController::message, this,
        [this](const QString &text, support::Tone tone) { showSupportMessage(this, text, tone); });
    // Puts the page into the controller's initial loading state before the first signal.
    render();
}

// Does not wait for the page to close: the push runs on as a logged task, and its result is
// dropped.
void InviteCodePage::open(const QWidget *from, const Parts &parts) {
    auto *page = new InviteCodePage(parts);
    QCoro::Task<std::optional<bool>> pushing = BaseNavigator::push<bool>(from, page);
    spawnLogged(ignoringResult(std::move(pushing)), QStringLiteral("the invite codes"));
}

QStringList InviteCodePage::tileValues() const {
    QStringList values;
    for (QWidget *tile : m_tiles)
        values << tile->findChild<QLabel *>(QStringLiteral("statValue"))->text();
    return values;
}

// The loading, error and no-data cases return early, so tiles and rows keep their last content
// behind the other view until new data arrives.
void InviteCodePage::render() {
    const InviteCodeController::State &s = m_controller->state();
    const AppLocalizations &l = appLocalizations();
    // Refusing presses, not the focus (a disabled button hands it on).
    ButtonBusy::of(m_refresh)->setInert(s.loading);
    ButtonBusy::of(m_create)->setInert(s.loading);
    LoadStateView *body = m_frame->body();
    if (s.loading) {
        body->showLoading();
        return;
    }
    if (s.error) {
        body->showError(*s.error, LoadStateView::ExceptionText::keep);
        return;
    }
    if (!s.data) {
        body->showEmpty(l.noMessage());
        return;
    }
    const QList<qint64> &stat = s.data->stat;
    // A list shorter than expected gives "-" for the missing entries: with three numbers, entries
    // 0 to 2 are shown and the rate, entry 3, is not.
    const auto entry = [&stat](int i) -> std::optional<qint64> {
        return i < stat.size() ? std::optional<qint64>(stat[i]) : std::nullopt;
    };
    // In tile order, which is not the order of the list. For [5, 1200, 300, 10] the tiles get "5",
    // "10%", the price of 1200 and the price of 300.
    const QStringList values{entry(0) ? QString::number(*entry(0)) : QStringLiteral("-"),
                             entry(3) ? QString::number(*entry(3)) + QStringLiteral("%")
                                      : QStringLiteral("-"),
                             entry(1) ? formatPrice(*entry(1)) : QStringLiteral("-"),
                             entry(2) ? formatPrice(*entry(2)) : QStringLiteral("-")};
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->findChild<QLabel *>(QStringLiteral("statValue"))->setText(values[i]);
        // The tile's accessible name is its label, so the value is added as the description.
        m_tiles[i]->setAccessibleDescription(values[i]);
    }
    // Deleting a row widget also takes it out of the layout. m_rows must be cleared right after,
    // or the next render would delete the same pointers again.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const InviteCode &code : s.data->codes) {
        // The whole row is one button, so it can be focused and pressed from the keyboard. Its own
        // text is empty and the visible labels are children, which is why the accessible name and
        // minimum height are set by hand.
        auto *row = new PushButton(QString(), m_codes->parentWidget());
        row->setObjectName(QStringLiteral("inviteCodeRow"));
        row->setCursor(Qt::PointingHandCursor);
        row->setAccessibleName(code.code);
        row->setMinimumHeight(60);
        followTheme(row, [row] {
            row->setStyleSheet(
                QStringLiteral("#inviteCodeRow { background: %1; border-radius: 12px; "
                               "text-align: left; border: none; }")
                    .arg(colorScheme(row).surfaceContainerLow.name()));
        });
        auto *rowLayout = new QHBoxLayout(row);
        auto *link = new IconView(QStringLiteral("link"), 20, row);
        link->setColor(&ColorScheme::primary);
        auto *texts = new QVBoxLayout;
        auto *codeLabel = new StartLabel(code.code, row);
        QFont mono(QStringLiteral("monospace"));
        // The style hint lets Qt choose another fixed-width font where no family has this name.
        mono.setStyleHint(QFont::Monospace);
        mono.setWeight(QFont::DemiBold);
        codeLabel->setFont(mono);
        auto *timeLabel = new StartLabel(support::panelTime(code.createdAt), row);
        timeLabel->setFont(textTheme(this).bodySmall.font);
        texts->addWidget(codeLabel);
        texts->addWidget(timeLabel);
        auto *copyIcon = new IconView(QStringLiteral("content_copy"), 18, row);
        copyIcon->setColor(&ColorScheme::primary);
        rowLayout->addWidget(link);
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(copyIcon);
        // Lets clicks on the icons and labels fall through to the button beneath. It must come
        // after all children have been created, since it reaches only those that exist by now.
        for (QWidget *w : row->findChildren<QWidget *>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->setAccessibleDescription(timeLabel->text());
        // The handler keeps its own copy, because `code` refers into the controller's data, which
        // the next fetch replaces.
        const QString text = code.code;
        connect(row, &QAbstractButton::clicked, this, [this, text] { copy(text); });
        m_codes->addWidget(row);
        m_rows << row;
    }
    m_noCodes->setVisible(s.data->codes.isEmpty());
    // The same limit as in canCreate(): with 9 codes the button shows, with 10 it is hidden.
    m_create->setVisible(s.data->codes.size() < InviteCodeController::kMaxCodes);
    // Comes last, so the content appears with its new values already in place.
    body->showContent();
}

// On failure the clipboard keeps what it had; a message is shown either way.
void InviteCodePage::copy(const QString &code) {
    const InviteCodeController::Copy copy = m_controller->copyFor(code);
    if (copy.text)
        QGuiApplication::clipboard()->setText(*copy.text);
    showSupportMessage(this, copy.message, copy.tone);
}

} // namespace tw
