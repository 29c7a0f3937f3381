/*
 * Shows the registration form, with a loading view in its place until the controller has finished
 * fetching the panel's rules. Edits go from the fields to the controller's setters; the
 * controller's changed() signal leads back to render(), which copies the State into the widgets.
 * The rules shape the form once, on the first render after loading. Submitting runs the validator
 * over the fields first and then starts the registration coroutine, whose result also arrives
 * through changed().
 */
#include "pages/account/register_page.h"

#include "pages/account/account_rules.h"
#include "pages/account/register_controller.h"
#include "pages/account/shared/account_field.h"
#include "pages/account/shared/account_page_frame.h"
#include "pages/account/shared/form_validator.h"
#include "pages/account/shared/password_field.h"
#include "pages/account/sign_in_pieces.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tw {

namespace {

// The loading view: the page's gradient, a ring and "Loading config..." in the
// gradient's content colour.
class RegisterLoadingView : public QWidget {
public:
    explicit RegisterLoadingView(QWidget *parent)
        : QWidget(parent) {
        auto *column = new QVBoxLayout(this);
        column->addStretch();
        auto *spinner = new BusySpinner(this, BusySpinner::kDefaultSize);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        auto *text = new QLabel(appLocalizations().loadingConfig(), this);
        // The ring and the text take the same colour, computed from the current scheme, so both
        // stay readable on the gradient when the theme changes.
        followTheme(this, [this, spinner, text] {
            const QColor content = accountGradientContent(colorScheme(this));
            spinner->setColor(content);
            text->setStyleSheet(QStringLiteral("color: %1;").arg(content.name()));
        });
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch();
        setAccessibleName(appLocalizations().loadingConfig());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintAccountGradient(p, this);
    }
};

} // namespace

// Builds the widgets, then the validation rules, then the connections, and starts the controller
// last. The domain box, the invitation's captions and the code field get their final form later,
// in applyRules(), because the rules aren't known yet.
RegisterPage::RegisterPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new RegisterController(parts.registration, this))
    , m_validator(new FormValidator) {
    const AppLocalizations &l = appLocalizations();
    setAccessibleName(l.createAccount());
    m_stack = new QStackedLayout(this);
    m_loading = new RegisterLoadingView(this);
    m_frame = new AccountPageFrame(this);
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_frame);

    m_frame->column()->addWidget(AccountPageFrame::makeHeading(l.createAccount(), m_frame));
    m_frame->column()->addWidget(AccountPageFrame::makeLine(l.joinUs(), m_frame));
    // makeCard() hands back the card's layout through this pointer; the card itself is then the
    // layout's parent widget, and the fields are created as its children.
    QVBoxLayout *form = nullptr;
    m_frame->column()->addWidget(AccountPageFrame::makeCard(m_frame, &form));
    m_frame->column()->addStretch();
    QWidget *card = form->parentWidget();

    m_error = new ErrorBox(card);
    m_email = new AccountField(QStringLiteral("email"), l.email(), l.pleaseInputFullEmail(), card);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_domains = new QComboBox(card);
    m_domains->setAccessibleName(l.domainInput());
    m_domains->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; "
                                            "color: %1; padding: 0 4px; }")
                                 .arg(colorScheme(this).primary.name()));
    // The domain box sits inside the e-mail field, after the typed part, so the two read as one
    // address.
    m_email->addTrailing(m_domains);
    m_password =
        new PasswordField(QStringLiteral("lock"), l.password(), l.pleaseInputPassword(), card);
    m_invite = new AccountField(QStringLiteral("card_giftcard"), l.inviteCodeInput(),
                                l.inviteCodeInputDesc(), card);
    m_code = new AccountField(QStringLiteral("security"), l.emailVerificationCode(),
                              l.emailVerificationCode(), card);
    m_send = new TextButton(l.send(), card);
    m_code->addTrailing(m_send);
    m_submit = new FilledButton(l.register_(), card);
    m_submit->setMinimumHeight(48);
    auto *back = new QHBoxLayout;
    auto *already = new QLabel(l.alreadyHaveAccount(), card);
    auto *toLogin = new TextButton(l.backToLogin(), card);
    back->addStretch();
    back->addWidget(already);
    back->addWidget(toLogin);
    back->addStretch();
    // The order here is the order on the card, from top to bottom.
    for (QWidget *w : QList<QWidget *>{m_error, m_email, m_password, m_invite, m_code, m_submit})
        form->addWidget(w);
    setInitialFocus(m_email->edit());
    form->addLayout(back);

    // The rule asks the controller at validation time instead of keeping a value: the domain list
    // arrives after this constructor has run. With a list, the field holds just the part before
    // the "@". The invitation's rule below reads its state late for the same reason.
    m_validator->add(m_email, [this](const QString &t) {
        return account::registerEmail(t, !m_controller->state().suffixes.isEmpty());
    });
    m_validator->add(m_password, [](const QString &t) { return account::registerPassword(t); });
    m_validator->add(m_invite, [this](const QString &t) {
        return account::inviteCode(t, m_controller->state().inviteRequired);
    });
    m_validator->add(m_code, [](const QString &t) { return account::emailCode(t); });

    connect(m_email, &AccountField::textEdited, m_controller, &RegisterController::updateEmail);
    // activated comes from the user's choice alone. addItems() in applyRules() and
    // setCurrentText() in render() also move the index, and with currentIndexChanged they would
    // call back into selectSuffix().
    connect(m_domains, &QComboBox::activated, this,
            [this](int index) { m_controller->selectSuffix(m_domains->itemText(index)); });
    connect(m_password, &AccountField::textEdited, m_controller, &RegisterController::setPassword);
    connect(m_invite, &AccountField::textEdited, m_controller, &RegisterController::setInviteCode);
    connect(m_code, &AccountField::textEdited, m_controller, &RegisterController::setEmailCode);
    connect(m_password, &PasswordField::toggleRequested, m_controller,
            &RegisterController::togglePasswordHidden);
    connect(m_send, &TextButton::clicked, this, [this] {
        spawnLogged(m_controller->sendEmailVerificationCode(), QStringLiteral("registration code"));
    });
    connect(m_submit, &FilledButton::clicked, this, &RegisterPage::submit);
    connect(toLogin, &TextButton::clicked, this, [this] { closeRoute(this); });
    connect(m_controller, &RegisterController::changed, this, &RegisterPage::render);
    connect(m_controller, &RegisterController::message, this,
            [this](const QString &text) { showTransientMessage(this, TransientMessage{text}); });
    // The first render shows the loading view. start() must follow the connections: the coroutine
    // runs at once up to its first real wait, so a fetch that fails immediately emits changed()
    // from within this call.
    render();
    m_controller->start();
}

// The validator was created without a parent, so nothing else deletes it. It goes before the child
// widgets and the controller that its rules refer to, as those are deleted later by the base
// class.
RegisterPage::~RegisterPage() {
    delete m_validator;
}

bool RegisterPage::showsLoading() const {
    return m_stack->currentWidget() == m_loading;
}

// The busy test comes first, so a press during a running request neither validates again nor
// starts a second registration.
void RegisterPage::submit() {
    if (m_controller->state().busy || !m_validator->validate())
        return;
    spawnLogged(m_controller->registerAccount(), QStringLiteral("registration"));
}

// Fits the form to the fetched rules. An empty list hides the domain box and asks for a full
// address; a list shows the box and asks for the part before it. The first domain added becomes
// the box's current one, which matches the controller's initial choice.
void RegisterPage::applyRules() {
    const RegisterController::State &s = m_controller->state();
    const AppLocalizations &l = appLocalizations();
    const bool listed = !s.suffixes.isEmpty();
    m_email->setHint(listed ? l.emailInput() : l.pleaseInputFullEmail());
    m_domains->clear();
    m_domains->addItems(s.suffixes);
    m_domains->setVisible(listed);
    m_invite->setCaption(s.inviteRequired ? l.inviteCodeInputRequired() : l.inviteCodeInput());
    m_invite->setHint(s.inviteRequired ? l.inviteCodeInputRequiredDesc() : l.inviteCodeInputDesc());
    m_code->setVisible(s.codeRequired);
}

// Runs on each changed(), so also on each step of the countdown. It must therefore be cheap to
// repeat and must not call anything that emits changed() again.
void RegisterPage::render() {
    const RegisterController::State &s = m_controller->state();
    m_stack->setCurrentWidget(s.configLoading ? m_loading : static_cast<QWidget *>(m_frame));
    // Without the flag, each later render would clear and refill the domain box, even while the
    // user has its list open.
    if (!s.configLoading && !m_rulesApplied) {
        m_rulesApplied = true;
        applyRules();
        // The form came after the route arrived (the loading view has no
        // control): the keyboard goes to its first field now.
        if (isVisible() && !m_frame->isAncestorOf(QApplication::focusWidget()))
            m_email->edit()->setFocus(Qt::OtherFocusReason);
    }
    if (s.selectedSuffix)
        m_domains->setCurrentText(*s.selectedSuffix);
    // No error becomes an empty text, which replaces whatever was shown before.
    m_error->setError(s.errorText.value_or(QString()));
    m_password->setTextHidden(s.passwordHidden);
    m_send->setText(s.countingDown ? appLocalizations().secondsCount(s.secondsLeft)
                                   : appLocalizations().send());
    // A reader hears what the button does; the countdown it shows instead is
    // told as its description.
    m_send->setAccessibleName(appLocalizations().send());
    // Emptied again once the countdown is over, or the last count would still be read out.
    m_send->setAccessibleDescription(s.countingDown ? m_send->text() : QString());
    // The flag is shared: the submit button also turns busy while a code is being requested, and
    // Send refuses presses during a registration.
    ButtonBusy::of(m_submit)->setBusy(s.busy);
    // Refuses presses, not the focus: a disabled Send would hand the
    // keyboard to "Back to login".
    ButtonBusy::of(m_send)->setInert(!m_controller->canSendCode());
}

} // namespace tw
