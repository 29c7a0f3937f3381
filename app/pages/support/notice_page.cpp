/*
 * Shows the controller's state as a page. The refresh button goes through the frame, whose loader
 * runs the controller's fetchNotices; the controller then emits changed, and render picks the
 * loading, error, empty or card view from the state. A click on a card takes the same way round:
 * it toggles the entry in the controller, and the following render opens or closes the card.
 */
#include "pages/support/notice_page.h"

#include "pages/support/notice_card.h"
#include "pages/support/notice_controller.h"
#include "pages/support/support_widgets.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/base_navigator.h"
#include "widgets/button_busy.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

NoticePage::NoticePage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new NoticeController(parts.notices, this)) {
    const AppLocalizations &l = appLocalizations();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new LoadingPage(l.noticeCenter(), LoadingPage::Frame::withBack, this);
    layout->addWidget(m_frame);
    setAccessibleName(l.noticeCenter());

    m_refresh = new IconButton(QStringLiteral("refresh"), l.refresh());
    m_refresh->setToolTip(l.refresh());
    m_frame->setActions({m_refresh});

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_column = new QVBoxLayout(m_list);
    m_column->setSpacing(8);
    // The stretch stays the last item of the column and pushes the cards to the top when they
    // don't fill the view.
    m_column->addStretch();
    m_scroll->setWidget(m_list);
    m_frame->setContent(m_scroll);
    // The error icon over the failure; a Retry without an icon.
    m_frame->body()->setErrorIconShown(true);
    m_frame->body()->setRetryIconShown(false);

    connect(m_refresh, &QAbstractButton::clicked, m_frame, &LoadingPage::refresh);
    m_frame->setLoader([controller = m_controller] { return controller->fetchNotices(); });
    connect(m_controller, &NoticeController::changed, this, &NoticePage::render);
    connect(
        m_controller, &NoticeController::message, this,
        [this](const QString &text, support::Tone tone) { showSupportMessage(this, text, tone); });
    // Shows the initial state, whose loading flag is already true, without waiting for a signal.
    render();
}

// Does not wait for the page to close: the push runs on as a task of its own, and its result is
// ignored.
void NoticePage::open(const QWidget *from, const Parts &parts) {
    auto *page = new NoticePage(parts);
    QCoro::Task<std::optional<bool>> pushing = BaseNavigator::push<bool>(from, page);
    spawnLogged(ignoringResult(std::move(pushing)), QStringLiteral("the notice centre"));
}

// The order of the checks matters. Loading comes first, so a reload hides the earlier list, and an
// error comes before the list, which still holds the earlier notices after a failed load.
void NoticePage::render() {
    const NoticeController::State &s = m_controller->state();
    const AppLocalizations &l = appLocalizations();
    ButtonBusy::of(m_refresh)->setBusy(s.refreshing);
    LoadStateView *body = m_frame->body();
    // A page 599 wide gets side margins of 12, one 600 wide gets 16.
    const int margin = width() < 600 ? 12 : 16;
    m_column->setContentsMargins(margin, 8, margin, 8);
    if (s.loading) {
        body->showLoading();
    } else if (s.error) {
        body->showError(l.loadingFailed() + QStringLiteral("\n") + *s.error,
                        LoadStateView::ExceptionText::strip);
    } else if (s.notices.isEmpty()) {
        body->showEmpty(l.noNotice() + QStringLiteral("\n") + l.noNoticeDesc());
    } else {
        // Toggling a card leaves the list's buffer alone, so the cards are kept. That is needed,
        // because a toggle arrives from a click inside a card, and a rebuild would delete that
        // card while its signal is still being delivered. The initial count of -1 matches no list,
        // so the first one is always built.
        if (m_builtFor != s.notices.constData() || m_builtCount != s.notices.size())
            rebuildCards();
        for (int i = 0; i < m_cards.size(); ++i)
            m_cards[i]->setExpanded(m_controller->isExpanded(i));
        body->showContent();
    }
}

void NoticePage::rebuildCards() {
    const NoticeController::State &s = m_controller->state();
    qDeleteAll(m_cards);
    m_cards.clear();
    for (int i = 0; i < s.notices.size(); ++i) {
        auto *card = new NoticeCard(s.notices[i], m_list);
        // The position is captured by value and is the key under which the controller keeps the
        // open state, so cards and notices must stay in the same order.
        connect(card, &NoticeCard::toggleRequested, this,
                [this, i] { m_controller->toggleExpanded(i); });
        // Inserts before the closing stretch: with two cards the column counts 3 items, and the
        // next card goes in at index 2.
        m_column->insertWidget(m_column->count() - 1, card);
        m_cards << card;
    }
    m_builtFor = s.notices.constData();
    m_builtCount = s.notices.size();
}

// A dark scheme gets its plain surface colour. A light one gets a faint primary tint at the top
// that fades to white at 30% of the height: on a page 800 high, white begins at 240.
void NoticePage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ColorScheme &scheme = colorScheme(this);
    if (scheme.surface.lightnessF() < 0.5) {
        painter.fillRect(rect(), scheme.surface);
        return;
    }
    QLinearGradient fill(0, 0, 0, height());
    QColor top = scheme.primary;
    top.setAlphaF(0.05);
    fill.setColorAt(0, top);
    fill.setColorAt(0.3, Qt::white);
    fill.setColorAt(1, Qt::white);
    painter.fillRect(rect(), fill);
}

} // namespace tw
