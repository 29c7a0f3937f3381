#pragma once

// The account tab's dialogs: the loading dialog that belongs to one
// operation (not dismissible, closed when the operation ends, however it
// ends), and the withdraw and transfer dialogs, whose buttons are off while
// their request runs. A dialog closes itself once the panel took the request;
// input errors leave it open.

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace tw {

class ProfileController;

// Shows a spinner and `text` over `from` until the object is destroyed.
class LoadingDialogScope {
public:
    LoadingDialogScope(const QWidget *from, const QString &text);
    ~LoadingDialogScope();
    LoadingDialogScope(const LoadingDialogScope &) = delete;
    LoadingDialogScope &operator=(const LoadingDialogScope &) = delete;
    QWidget *dialog() const { return m_dialog; }

private:
    QPointer<QWidget> m_dialog;
};

QWidget *makeWithdrawDialog(ProfileController *controller, const QStringList &methods);
QWidget *makeTransferDialog(ProfileController *controller);

// Both answer the dialog shown, so that the account tab can show its
// messages with it while it is up (a page under a dialog shows none).
QWidget *openWithdrawDialog(const QWidget *from, ProfileController *controller,
                            const QStringList &methods);
QWidget *openTransferDialog(const QWidget *from, ProfileController *controller);

} // namespace tw
