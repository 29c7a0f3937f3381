// Cards and small display controls: cards selected and not, with a header
// and a selection overlay, without a press; the outlined box; text cards; the
// check mark; the empty status; subscription usage.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/card.h"
#include "widgets/flow_layout.h"
#include "widgets/info_header.h"
#include "widgets/outlined_box.h"
#include "widgets/select_icon.h"
#include "widgets/setting_text_card.h"
#include "widgets/start_label.h"
#include "widgets/subscription_info_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

using namespace tw;

// The constant is 64 bits wide so that its multiples are computed in 64 bits as well: 4 * kGiB is
// 4294967296, which a 32-bit integer cannot hold.
constexpr std::int64_t kGiB = std::int64_t(1) << 30;

// Makes the text shown inside the profile cards, the still card and the outlined box. The label
// has no parent yet, so each call's result must be handed to one card or layout.
QWidget *cardBody(const QString &text) {
    auto *label = new StartLabel(text);
    label->setWordWrap(true);
    label->setContentsMargins(16, 12, 16, 16);
    return label;
}

// Builds a new box on each call, because a widget can sit under only one parent and so the cards
// cannot share an overlay.
QWidget *overlay() {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    // The alignment keeps the mark at its own size in the top right corner; without it the layout
    // would stretch the mark over the whole cell.
    layout->addWidget(new SelectIcon, 0, Qt::AlignTop | Qt::AlignRight);
    return box;
}

// Gathers everything in Options first and builds the card from that, so the selected and
// unselected samples differ only in the flag and texts passed in.
CommonCard *profileCard(const QString &label, const QString &body, bool selected, QLabel *status) {
    CommonCard::Options options;
    options.info = Info{label, QStringLiteral("description")};
    options.child = cardBody(body);
    options.isSelected = selected;
    options.selectionOverlay = overlay();
    // The label is captured by value, since the reference parameter may be gone when the press
    // comes. The status pointer must still be valid then, which holds while both sit on the same
    // page.
    options.onPressed = [status, label] { status->setText(QStringLiteral("Pressed: ") + label); };
    auto *card = new CommonCard(options);
    // The width is fixed whatever the label, so a long name has to be cut instead of widening its
    // card.
    card->setFixedWidth(260);
    return card;
}

// Creates the status label first, because the press callbacks of the cards and text cards capture
// it, although it is placed last in the column.
QWidget *cardsPage(QWidget *parent) {
    auto *status = new QLabel(QStringLiteral("—"));
    auto *cards = new QWidget;
    auto *flow = new FlowLayout(cards, 12, 12);
    flow->addWidget(
        profileCard(QStringLiteral("Subscription"), QStringLiteral("Selected card"), true, status));
    flow->addWidget(
        profileCard(QStringLiteral("Backup"), QStringLiteral("Not selected"), false, status));
    flow->addWidget(profileCard(QStringLiteral("A profile whose name is much too long to fit"),
                                QStringLiteral("The header cuts its label"), false, status));
    // Neither info nor onPressed is set here. With no header to name the card, the accessible name
    // is given explicitly.
    CommonCard::Options still;
    still.child = cardBody(QStringLiteral("No press: the same look, no reaction"));
    still.accessibleName = QStringLiteral("Still card");
    auto *stillCard = new CommonCard(still);
    stillCard->setFixedWidth(260);
    flow->addWidget(stillCard);

    auto *outlined = new OutlinedBox;
    outlined->setFixedWidth(260);
    auto *outlinedColumn = new QVBoxLayout(outlined);
    outlinedColumn->setContentsMargins(0, 0, 0, 0);
    outlinedColumn->addWidget(cardBody(QStringLiteral("Outlined box: a surface for a group")));
    flow->addWidget(outlined);

    auto *choices = new QWidget;
    auto *choiceFlow = new FlowLayout(choices, 8, 8);
    // Each pair holds a localization key and its initial selection, so "rule" starts selected.
    // Pressing a card runs a callback that only writes the status; it does not move the selection.
    for (const auto &[text, selected] :
         {std::pair{QStringLiteral("rule"), true}, std::pair{QStringLiteral("global"), false},
          std::pair{QStringLiteral("direct"), false}}) {
        // The key is turned into display text once, and that copy serves both the card and its
        // callback, which outlives this pass of the loop.
        const QString label = appLocalizations().text(text);
        choiceFlow->addWidget(new SettingTextCard(label, selected, [status, label] {
            status->setText(QStringLiteral("Chose: ") + label);
        }));
    }

    auto *usage = new QWidget;
    auto *usageColumn = new QVBoxLayout(usage);
    usageColumn->setContentsMargins(0, 0, 0, 0);
    usageColumn->setSpacing(12);
    // The two samples cover different cases. Here the first two values add up to 2 GiB against a
    // third of 4 GiB, and the last is zero; in the next one they add up to 5 GiB, more than the 4
    // GiB, and the last is set.
    usageColumn->addWidget(new SubscriptionInfoView(SubscriptionInfo{kGiB, kGiB, 4 * kGiB, 0}));
    usageColumn->addWidget(
        new SubscriptionInfoView(SubscriptionInfo{3 * kGiB, 2 * kGiB, 4 * kGiB, 1893456000}));
    usage->setMaximumWidth(360);

    auto *empty = new NullStatus(appLocalizations().noData());
    empty->setFixedHeight(80);
    return gallery::framed(
        QStringLiteral("Cards"),
        gallery::column({gallery::heading(QStringLiteral("Cards")), cards,
                         gallery::heading(QStringLiteral("Text cards")), choices,
                         gallery::heading(QStringLiteral("Usage")), usage,
                         gallery::heading(QStringLiteral("Empty")), empty, status}),
        parent);
}

TW_GALLERY_PAGE(cards, 110, "Cards",
                [](tw::gallery::PageContext &context) { return cardsPage(context.parent); });

} // namespace
