/*
 * Builds the password-reset form and ties it to its controller. Typed text goes straight into the
 * controller's state, the buttons start its coroutines, and each changed() leads to render(),
 * which copies the state back to the error box, the password's visibility and the buttons.
 * Validation belongs to the page: submit() checks the form before the controller is asked to
 * reset. A successful reset shows a message and closes the page.
 */
#include "pages/account/reset_password_page.h"

#include "pages/account/account_rules.h"
#include "pages/account/reset_password_controller.h"
#include "pages/account/shared/account_field.h"
#include "pages/account/shared/account_page_frame.h"
#include "pages/account/shared/form_validator.h"
#include "pages/account/shared/password_field.h"
#include "pages/account/sign_in_pieces.h"

#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tw {

ResetPasswordPage::ResetPasswordPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new ResetPasswordController(parts.reset, this))
    , m_validator(new FormValidator) {
    const AppLocalizations &l = appLocalizations();
    setAccessibleName(l.retrievePassword());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AccountPageFrame(this);
    layout->addWidget(frame);
    frame->column()->addWidget(AccountPageFrame::makeHeading(l.retrievePassword(), frame));
    frame->column()->addWidget(AccountPageFrame::makeLine(l.resetPasswordDesc(), frame));
    // makeCard() points form at the layout it creates on the card, which is why
    // form->parentWidget() below yields the card itself.
    QVBoxLayout *form = nullptr;
    frame->column()->addWidget(AccountPageFrame::makeCard(frame, &form));
    frame->column()->addStretch();

    QWidget *card = form->parentWidget();
    m_error = new ErrorBox(card);
    m_email = new AccountField(QStringLiteral("email"), l.email(), l.pleaseInputEmail(), card);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_code = new AccountField(QStringLiteral("security"), l.emailVerificationCode(),
                              l.emailVerificationCode(), card);
    m_send = new TextButton(l.send(), card);
    m_code->addTrailing(m_send);
    m_password = new PasswordField(QStringLiteral("lock"), l.newPassword(), l.newPassword(), card);
    m_submit = new FilledButton(l.resetPassword(), card);
    m_submit->setMinimumHeight(48);
    auto *back = new QHBoxLayout;
    auto *remember = new QLabel(l.rememberPassword(), card);
    auto *toLogin = new TextButton(l.backToLogin(), card);
    back->addStretch();
    back->addWidget(remember);
    back->addWidget(toLogin);
    back->addStretch();
    // The order here is the order on the card, with the error on top. The send button is left out
    // because addTrailing() has already put it inside the code field.
    for (QWidget *w : QList<QWidget *>{m_error, m_email, m_code, m_password, m_submit})
        form->addWidget(w);
    setInitialFocus(m_email->edit());
    form->addLayout(back);

    m_validator->add(m_email, [](const QString &t) { return account::resetEmail(t); });
    m_validator->add(m_code, [](const QString &t) { return account::emailCode(t); });
    m_validator->add(m_password, [](const QString &t) { return account::resetNewPassword(t); });

    // textEdited comes from the user's typing, not from AccountField::setText(). Code that fills a
    // field itself must also call the controller's setter, or the request goes out with the old
    // value.
    connect(m_email, &AccountField::textEdited, m_controller, &ResetPasswordController::setEmail);
    connect(m_code, &AccountField::textEdited, m_controller,
            &ResetPasswordController::setEmailCode);
    connect(m_password, &AccountField::textEdited, m_controller,
            &ResetPasswordController::setPassword);
    // Enter walks through the form: e-mail, code, password, then submit. setFocus() on a field
    // reaches its line edit through the focus proxy that AccountField sets.
    connect(m_email, &AccountField::submitted, this, [this] { m_code->setFocus(); });
    connect(m_code, &AccountField::submitted, this, [this] { m_password->setFocus(); });
    connect(m_password, &AccountField::submitted, this, &ResetPasswordPage::submit);
    connect(m_password, &PasswordField::toggleRequested, m_controller,
            &ResetPasswordController::togglePasswordHidden);
    connect(m_send, &TextButton::clicked, this, [this] {
        spawnLogged(m_controller->sendEmailVerificationCode(), QStringLiteral("reset code"));
    });
    connect(m_submit, &FilledButton::clicked, this, &ResetPasswordPage::submit);
    connect(toLogin, &TextButton::clicked, this, [this] { closeRoute(this); });
    connect(m_controller, &ResetPasswordController::changed, this, &ResetPasswordPage::render);
    connect(m_controller, &ResetPasswordController::message, this,
            [this](const QString &text) { showTransientMessage(this, TransientMessage{text}); });
    connect(m_controller, &ResetPasswordController::succeeded, this, [this] {
        showTransientMessage(this, TransientMessage{appLocalizations().resetPasswordSuccess()});
        closeRoute(this);
    });
    // The controller signals only changes, so the initial state has to be drawn once by hand.
    render();
}

ResetPasswordPage::~ResetPasswordPage() {
    // The validator is created without a parent, so nothing else deletes it, while the controller
    // goes with the page as its child. The header only forward-declares FormValidator; the delete
    // has to stay here, where the type is complete.
    delete m_validator;
}

void ResetPasswordPage::submit() {
    // Enter in the password field and outside callers arrive here too, so the loading test cannot
    // be left to the button. It comes first, which keeps validate() from running during a request.
    if (m_controller->state().loading || !m_validator->validate())
        return;
    spawnLogged(m_controller->resetPassword(), QStringLiteral("password reset"));
}

void ResetPasswordPage::render() {
    const ResetPasswordController::State &s = m_controller->state();
    // The typed texts are not written back here, so a redraw on each countdown step leaves the
    // fields and the cursor alone.
    m_error->setError(s.errorText.value_or(QString()));
    m_password->setTextHidden(s.passwordHidden);
    // Refuses presses, not the focus (a disabled Send hands it on).
    ButtonBusy::of(m_send)->setInert(!m_controller->canSendCode());
    // With countingDown set and countdown at 42 the button shows secondsCount(42); once
    // countingDown is cleared it shows the send label again.
    m_send->setText(s.countingDown ? appLocalizations().secondsCount(s.countdown)
                                   : appLocalizations().send());
    // A reader hears what the button does; the countdown it shows instead is
    // told as its description.
    m_send->setAccessibleName(appLocalizations().send());
    // Reads the button's text, so it must follow setText() above, or the description would lag one
    // step behind the countdown.
    m_send->setAccessibleDescription(s.countingDown ? m_send->text() : QString());
    // loading is also set while a code is being requested, so the submit button is busy then as
    // well.
    ButtonBusy::of(m_submit)->setBusy(s.loading);
}

} // namespace tw
