// The popup menu beside a card's more button, near the end edge.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/icons.h"
#include "widgets/popup.h"
#include "widgets/popup_menu.h"
#include "widgets/start_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

using namespace tw;

// Both popups follow one pattern: a button is wrapped in a popup box, the box gets a function that
// builds the content, and the button's click calls pop().
QWidget *popupPage(QWidget *parent) {
    auto *status = new QLabel(QStringLiteral("—"));
    // A function that makes functions: report(text) shows nothing yet, but returns a callback that
    // writes that text to the status label when run. Label pointer and text are captured by value,
    // so the callbacks stay usable after popupPage returns.
    auto report = [status](const QString &text) {
        return [status, text] { status->setText(text); };
    };
    const AppLocalizations &texts = appLocalizations();
    // The entries cover the variants of a menu item: two with an icon, one without, and one of the
    // danger type.
    QList<ActionItemData> items{
        {std::nullopt, texts.edit(), report(texts.edit()), QStringLiteral("edit"), std::nullopt},
        {std::nullopt, texts.sync(), report(texts.sync()), QStringLiteral("sync"), std::nullopt},
        {std::nullopt, texts.exportFile(), report(texts.exportFile()), std::nullopt, std::nullopt},
        {std::nullopt, texts.delete_(), report(texts.delete_()), QStringLiteral("delete"),
         ActionType::danger}};
    auto *more = new IconButton(QStringLiteral("more_vert"), texts.more());
    // The list is copied into the builder, which makes a new menu from it each time it is called.
    auto *box = new CommonPopupBox(more, [items] { return new CommonPopupMenu(items); });
    // Two boxes of the same type are on this page, so the shots find them by object name. Renaming
    // one here means renaming it in its shot too.
    box->setObjectName(QStringLiteral("popup"));
    QObject::connect(more, &QAbstractButton::clicked, box, [box] { box->pop(); });
    // A popup whose content is sized with setFixedSize: placed by the same rule.
    auto *info = new IconButton(QStringLiteral("info"), QStringLiteral("Details"));
    auto *fixedBox = new CommonPopupBox(info, [] {
        auto *card = new QWidget;
        card->setAutoFillBackground(true);
        card->setFixedSize(240, 96);
        auto *text = new StartLabel(QStringLiteral("A popup of a fixed size"), card);
        // The card has no layout, so the positions are worked out by hand: 16 + 208 for the text
        // and 160 + 64 for the button both end at 224, which leaves 16 of the 240 free at the
        // right.
        text->setGeometry(16, 12, 208, 24);
        auto *close = new TextButton(QStringLiteral("OK"), card);
        close->setGeometry(160, 48, 64, 40);
        QObject::connect(close, &QAbstractButton::clicked, card, [card] { closeRoute(card); });
        return card;
    });
    fixedBox->setObjectName(QStringLiteral("fixed"));
    QObject::connect(info, &QAbstractButton::clicked, fixedBox, [fixedBox] { fixedBox->pop(); });

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(16, 8, 8, 8);
    // The stretch on the label moves both buttons to the end edge, where a popup has little room
    // beside it.
    row->addWidget(new StartLabel(QStringLiteral("Subscription")), 1);
    row->addWidget(fixedBox);
    row->addWidget(box);
    CommonCard::Options options;
    options.child = body;
    options.info = Info{texts.profile(), QStringLiteral("description")};
    // The card writes its own word to the status label, so a press on the card can be told from a
    // menu choice.
    options.onPressed = report(QStringLiteral("card"));
    auto *card = new CommonCard(options);
    // In a box of its own: the column keeps buttons at their own width.
    auto *holder = new QWidget;
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(card);
    return gallery::framed(QStringLiteral("Popup"), gallery::column({holder, status}), parent);
}

TW_GALLERY_PAGE(
    popup, 115, "Popup",
    [](tw::gallery::PageContext &context) { return popupPage(context.parent); },
    gallery::Shot{
        QStringLiteral("open"),
        [](QWidget *page) { page->findChild<CommonPopupBox *>(QStringLiteral("popup"))->pop(); }},
    gallery::Shot{QStringLiteral("fixed"), [](QWidget *page) {
                      page->findChild<CommonPopupBox *>(QStringLiteral("fixed"))->pop();
                  }});

} // namespace
