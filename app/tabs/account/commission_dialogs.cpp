/*
 * Builds and shows the account tab's loading, withdraw and transfer dialogs. makeRequestDialog
 * lays out the balance line and the two buttons, and the withdraw and transfer builders add their
 * own fields to its column. The confirm button, or Return in the text field, leads to submit,
 * which marks the dialog as busy and hands the request to the controller. The controller answers
 * through a callback with true or false, which closes the dialog or makes it usable again.
 */
#include "tabs/account/commission_dialogs.h"

#include "pages/support/support_widgets.h"
#include "tabs/account/profile_controller.h"

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tw {

namespace {

// A missing user counts as a balance of 0. The text is built once, when the dialog is made, so a
// later reload doesn't change a label already shown.
QString balanceLine(ProfileController *controller) {
    const auto &user = controller->state().user;
    return appLocalizations().currentCommissionBalance() + QStringLiteral(":") +
           formatPrice(user ? user->commissionBalance : 0);
}

void spawnDialog(const QWidget *from, QWidget *dialog, bool dismissible) {
    QCoro::Task<std::optional<bool>> showing =
        showCommonDialog<bool>(from, dialog, DialogOptions{dismissible});
    spawnLogged(ignoringResult(std::move(showing)), QStringLiteral("a dialog"));
}

// The parts both request dialogs share.
struct RequestDialog {
    AlertDialog *dialog;
    QVBoxLayout *column;
    BusySpinner *spinner;
    TextButton *cancel;
    FilledButton *confirm;
};

// The spinner is created hidden and isn't put into the column here: the caller adds it after its
// own fields so that it lands below them.
RequestDialog makeRequestDialog(const QString &title, const QString &confirmText,
                                ProfileController *controller) {
    const AppLocalizations &l = appLocalizations();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(balanceLine(controller), content));
    auto *spinner = new BusySpinner(content, 24);
    spinner->hide();
    auto *cancel = new TextButton(l.cancel());
    auto *confirm = new FilledButton(confirmText);
    auto *dialog = new AlertDialog(title, content, {cancel, confirm});
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    return {dialog, column, spinner, cancel, confirm};
}

void setSubmitting(const RequestDialog &d, bool submitting) {
    d.spinner->setVisible(submitting);
    // Both refuse presses but keep the focus inside the dialog.
    ButtonBusy::of(d.cancel)->setInert(submitting);
    ButtonBusy::of(d.confirm)->setInert(submitting);
}

void submit(RequestDialog d, QPointer<ProfileController> controller, ProfileController::Send send,
            const QString &what) {
    // Return in a text field gets here without a button press, so the busy state has to be checked
    // here too; otherwise a second Return would send the request twice.
    if (!controller || ButtonBusy::refusesPresses(d.confirm))
        return;
    // This has to come before the request starts. A blank account, for example, is refused without
    // any waiting, so the callback can run inside the submitRequest call; setting the busy state
    // after that would leave the dialog stuck in it.
    setSubmitting(d, true);
    QPointer<AlertDialog> dialog(d.dialog);
    // The dialog's parts are raw pointers, so the callback may touch them only after the guarded
    // pointer has shown that the dialog still exists.
    const auto finished = [d, dialog](bool done) {
        if (!dialog)
            return;
        if (done)
            closeRoute(dialog.data());
        else
            setSubmitting(d, false);
    };
    spawnLogged(controller->submitRequest(std::move(send), finished), what);
}

} // namespace

LoadingDialogScope::LoadingDialogScope(const QWidget *from, const QString &text) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("loadingDialog"));
    box->setAccessibleName(text);
    box->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(24, 20, 24, 20);
    row->addWidget(new BusySpinner(box, 16));
    row->addSpacing(16);
    row->addWidget(new QLabel(text, box));
    m_dialog = box;
    spawnDialog(from, box, false);
}

// The guarded pointer is null if the dialog has already been destroyed, for example together with
// its parent widget, and then there is nothing left to close.
LoadingDialogScope::~LoadingDialogScope() {
    if (m_dialog)
        closeRoute(m_dialog.data());
}

// Only builds the dialog. An empty `methods` would give an empty box to choose from;
// fetchWithdrawMethods prevents that by answering nothing instead of an empty list.
QWidget *makeWithdrawDialog(ProfileController *controller, const QStringList &methods) {
    const AppLocalizations &l = appLocalizations();
    RequestDialog d = makeRequestDialog(l.withdraw(), l.confirmWithdraw(), controller);
    QWidget *content = d.column->parentWidget();
    auto *methodLabel = new QLabel(l.collectionMethod(), content);
    auto *method = new QComboBox(content);
    method->addItems(methods);
    styleDropDown(method);
    method->setAccessibleName(l.collectionMethod());
    methodLabel->setBuddy(method);
    auto *accountLabel = new QLabel(l.collectionAccount(), content);
    auto *account = new QLineEdit(content);
    account->setAccessibleName(l.collectionAccount());
    accountLabel->setBuddy(account);
    for (QWidget *w : QList<QWidget *>{methodLabel, method, accountLabel, account, d.spinner})
        d.column->addWidget(w);
    QPointer<ProfileController> owner(controller);
    // Both values are read at press time and copied into the request. submitWithdraw takes the
    // account first and the method second; both are strings, so a swap would still compile.
    const auto run = [d, owner, method, account] {
        const QString chosen = method->currentText();
        const QString typed = account->text();
        submit(
            d, owner,
            [chosen, typed](ProfileController *c) { return c->submitWithdraw(typed, chosen); },
            QStringLiteral("withdrawal"));
    };
    QObject::connect(d.confirm, &QAbstractButton::clicked, d.dialog, run);
    QObject::connect(account, &QLineEdit::returnPressed, d.dialog, run);
    return d.dialog;
}

QWidget *makeTransferDialog(ProfileController *controller) {
    const AppLocalizations &l = appLocalizations();
    RequestDialog d = makeRequestDialog(l.transferToBalance(), l.confirmTransfer(), controller);
    QWidget *content = d.column->parentWidget();
    auto *amountLabel = new QLabel(l.amountToTransfer(), content);
    auto *row = new QHBoxLayout;
    auto *prefix = new QLabel(QStringLiteral("¥"), content);
    auto *amount = new QLineEdit(content);
    // Only a hint for input methods and on-screen keyboards. A hardware keyboard can still type
    // letters, so submitTransfer passes the text through transferAmount, which can refuse it.
    amount->setInputMethodHints(Qt::ImhDigitsOnly);
    amount->setAccessibleName(l.amountToTransfer());
    amountLabel->setBuddy(amount);
    row->addWidget(prefix);
    row->addWidget(amount, 1);
    d.column->addWidget(amountLabel);
    d.column->addLayout(row);
    d.column->addWidget(d.spinner);
    QPointer<ProfileController> owner(controller);
    const auto run = [d, owner, amount] {
        const QString typed = amount->text();
        submit(
            d, owner, [typed](ProfileController *c) { return c->submitTransfer(typed); },
            QStringLiteral("transfer"));
    };
    QObject::connect(d.confirm, &QAbstractButton::clicked, d.dialog, run);
    QObject::connect(amount, &QLineEdit::returnPressed, d.dialog, run);
    return d.dialog;
}

QWidget *openWithdrawDialog(const QWidget *from, ProfileController *controller,
                            const QStringList &methods) {
    QWidget *dialog = makeWithdrawDialog(controller, methods);
    spawnDialog(from, dialog, true);
    return dialog;
}

QWidget *openTransferDialog(const QWidget *from, ProfileController *controller) {
    QWidget *dialog = makeTransferDialog(controller);
    spawnDialog(from, dialog, true);
    return dialog;
}

} // namespace tw
