// Buttons and the focus rule: text and filled buttons (one with an icon, laid
// out in the window's direction), icon buttons with directional icons (they
// mirror in right-to-left, the others do not), busy buttons (a press makes
// them busy for two seconds: the spinner shows, the focus stays; an inert
// one keeps its label, the count of a Send waiting to send again) and list
// rows. The shots show the focus after keyboard navigation (a click shows
// none) and the busy buttons, one of them focused.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/icons.h"
#include "widgets/list_row_delegate.h"

#include <QHBoxLayout>
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>

namespace {

using namespace tw;

QWidget *row(const QList<QWidget *> &widgets) {
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return box;
}

QListView *rowList() {
    auto *view = new QListView;
    view->setObjectName(QStringLiteral("rows"));
    view->setAccessibleName(QStringLiteral("Rows"));
    auto *model = new QStandardItemModel(0, 1, view);
    const AppLocalizations &texts = appLocalizations();
    const QList<std::pair<QString, QString>> rows{{texts.general(), QStringLiteral("tune")},
                                                  {texts.network(), QStringLiteral("lan")},
                                                  {texts.about(), QStringLiteral("arrow_forward")}};
    for (const auto &[title, icon] : rows) {
        auto *item = new QStandardItem(title);
        item->setData(icon, ListRowDelegate::LeadingIconRole);
        model->appendRow(item);
    }
    view->setModel(model);
    view->setItemDelegate(new ListRowDelegate(nullptr, view));
    view->setFixedHeight(3 * 56 + 4);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

// Busy buttons as the screens have them: a press starts the work, and the
// button is busy until it ends.
QWidget *busyRow() {
    const AppLocalizations &texts = appLocalizations();
    auto *send = new TextButton(texts.send());
    send->setObjectName(QStringLiteral("busy-send"));
    auto *redeem = new FilledButton(texts.redeem());
    redeem->setObjectName(QStringLiteral("busy-redeem"));
    auto *transfer = new OutlinedButton(texts.transfer());
    transfer->setObjectName(QStringLiteral("busy-transfer"));
    auto *refresh = new IconButton(QStringLiteral("refresh"), texts.refresh());
    refresh->setObjectName(QStringLiteral("busy-refresh"));
    for (QAbstractButton *button : QList<QAbstractButton *>{send, redeem, transfer, refresh})
        QObject::connect(button, &QAbstractButton::clicked, button, [button] {
            ButtonBusy::of(button)->setBusy(true);
            QTimer::singleShot(2000, button, [button] { ButtonBusy::of(button)->setBusy(false); });
        });
    // Send counting down: inert, its label (the count) kept.
    auto *counting = new TextButton(QStringLiteral("59") + texts.seconds());
    counting->setObjectName(QStringLiteral("inert-send"));
    ButtonBusy::of(counting)->setInert(true);
    return row({send, redeem, transfer, refresh, counting});
}

QWidget *buttonsPage(QWidget *parent) {
    const AppLocalizations &texts = appLocalizations();
    auto *cancel = new TextButton(texts.cancel());
    auto *confirm = new TextButton(texts.confirm());
    confirm->setObjectName(QStringLiteral("confirm"));
    auto *download = new FilledButton(texts.goDownload());
    download->setObjectName(QStringLiteral("download"));
    download->setIcon(materialIcon(QStringLiteral("download"), Qt::white));
    auto *filled = new FilledButton(texts.save());
    auto *thinkAgain = new OutlinedButton(texts.thinkAgain());
    thinkAgain->setObjectName(QStringLiteral("outlined"));
    auto *disabledOutlined = new OutlinedButton(texts.transfer());
    disabledOutlined->setEnabled(false);
    auto *destructive = new DestructiveButton(texts.logout());
    destructive->setObjectName(QStringLiteral("destructive"));
    auto *disabledDestructive = new DestructiveButton(texts.logout());
    disabledDestructive->setEnabled(false);

    QList<QWidget *> icons;
    for (const char *name :
         {"arrow_back", "arrow_forward", "chevron_right", "open_in_new", "search", "download"})
        icons.append(new IconButton(QString::fromLatin1(name), QString::fromLatin1(name)));

    return gallery::framed(
        QStringLiteral("Buttons and focus"),
        gallery::column(
            {gallery::heading(QStringLiteral("Text, outlined, filled and destructive buttons")),
             row({cancel, confirm}), row({thinkAgain, disabledOutlined}), row({filled, download}),
             row({destructive, disabledDestructive}),
             gallery::heading(QStringLiteral("Directional icons mirror, others not")), row(icons),
             gallery::heading(QStringLiteral("Busy: the spinner shows, the focus stays")),
             busyRow(), gallery::heading(QStringLiteral("Rows")), rowList()}),
        parent);
}

// The focus as the keyboard leaves it.
void tabTo(QWidget *widget) {
    widget->window()->activateWindow();
    widget->setFocus(Qt::TabFocusReason);
}

TW_GALLERY_PAGE(
    buttons, 30, "Buttons and focus",
    [](tw::gallery::PageContext &context) { return buttonsPage(context.parent); },
    gallery::Shot{
        QStringLiteral("focus-text"),
        [](QWidget *page) { tabTo(page->findChild<QWidget *>(QStringLiteral("confirm"))); }},
    gallery::Shot{
        QStringLiteral("focus-outlined"),
        [](QWidget *page) { tabTo(page->findChild<QWidget *>(QStringLiteral("outlined"))); }},
    gallery::Shot{
        QStringLiteral("focus-filled"),
        [](QWidget *page) { tabTo(page->findChild<QWidget *>(QStringLiteral("download"))); }},
    gallery::Shot{
        QStringLiteral("busy"),
        [](QWidget *page) {
            for (const char *name : {"busy-send", "busy-redeem", "busy-transfer", "busy-refresh"})
                ButtonBusy::of(page->findChild<QAbstractButton *>(QString::fromLatin1(name)))
                    ->setBusy(true);
            tabTo(page->findChild<QWidget *>(QStringLiteral("busy-redeem")));
        }},
    gallery::Shot{QStringLiteral("focus-row"), [](QWidget *page) {
                      auto *view = page->findChild<QListView *>(QStringLiteral("rows"));
                      tabTo(view);
                      view->setCurrentIndex(view->model()->index(1, 0));
                  }});

} // namespace
