/*
 * Builds the change-password form and ties it to its controller. Edits flow from the three fields
 * into the controller's state, and the controller's `changed` signal brings render() back to copy
 * the eye flags and the loading flag onto the widgets; the typed texts are not written back. A
 * submit passes the validator first, so handleSubmit() starts here only with a form that validated
 * and no change under way. Failures and the success text come back through the `message` signal.
 */
#include "pages/account/change_password_page.h"

#include "pages/account/account_rules.h"
#include "pages/account/change_password_controller.h"
#include "pages/account/shared/account_page_frame.h"
#include "pages/account/shared/form_validator.h"
#include "pages/account/shared/password_field.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tw {

// The controller is a child of the page and goes with it through Qt's ownership. The validator is
// created without a parent, so the destructor deletes it.
ChangePasswordPage::ChangePasswordPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new ChangePasswordController(parts.change, this))
    , m_validator(new FormValidator) {
    const AppLocalizations &l = appLocalizations();
    setAccessibleName(l.changePassword());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new AccountPageFrame(this);
    frame->setTitle(l.changePassword());
    layout->addWidget(frame);

    auto *badge = new QWidget(frame);
    badge->setFixedSize(88, 88);
    badge->setObjectName(QStringLiteral("lockBadge"));
    // The selector names the badge, so the rule does not spill over to the icon inside. The radius
    // is half the side (88 / 2 = 44), which makes the square a circle; alpha 51 of 255 is 20 %
    // white.
    badge->setStyleSheet(
        QStringLiteral("#lockBadge { background: rgba(255,255,255,51); border-radius: 44px; }"));
    auto *badgeLayout = new QVBoxLayout(badge);
    auto *lock = new IconView(QStringLiteral("lock_reset"), 48, badge);
    followTheme(lock, [lock] { lock->setColor(accountGradientContent(colorScheme(lock))); });
    badgeLayout->addWidget(lock, 0, Qt::AlignCenter);
    frame->column()->addWidget(badge, 0, Qt::AlignHCenter);
    frame->column()->addWidget(AccountPageFrame::makeHeading(l.changePassword(), frame));
    frame->column()->addWidget(
        AccountPageFrame::makeLine(l.pleaseInputCurrentAndNewPassword(), frame));
    QVBoxLayout *form = nullptr;
    frame->column()->addWidget(AccountPageFrame::makeCard(frame, &form));
    frame->column()->addStretch();
    // makeCard() has set `form` by now; the layout's parent widget is what the fields and the
    // button are created on.
    QWidget *card = form->parentWidget();

    m_current = new PasswordField(QStringLiteral("lock_clock"), l.currentPassword(),
                                  l.pleaseInputCurrentPassword(), card);
    m_new = new PasswordField(QStringLiteral("lock_outline"), l.newPassword(),
                              l.pleaseInputNewPassword(), card);
    m_confirm = new PasswordField(QStringLiteral("lock_person"), l.confirmNewPassword(),
                                  l.inputNewPasswordAgain(), card);
    // Here the eyes tell whether the characters show: struck out while hidden.
    for (PasswordField *field : {m_current, m_new, m_confirm})
        field->setEyeTellsState(true);
    m_submit = new FilledButton(l.confirmModify(), card);
    m_submit->setMinimumHeight(48);
    m_submit->setIcon(materialIcon(QStringLiteral("lock_reset"), Qt::white));
    for (QWidget *w : QList<QWidget *>{m_current, m_new, m_confirm, m_submit})
        form->addWidget(w);
    setInitialFocus(m_current->edit());

    m_validator->add(m_current, [](const QString &t) { return account::currentPassword(t); });
    m_validator->add(m_new, [](const QString &t) { return account::changedPassword(t); });
    // Compared with the new field's text at the time of submitting.
    m_validator->add(m_confirm, [this](const QString &t) {
        return account::confirmedPassword(t, m_new->text());
    });

    using Field = ChangePasswordController::Field;
    // These setters store the text without emitting `changed`, so typing does not run render().
    connect(m_current, &PasswordField::textEdited, m_controller,
            &ChangePasswordController::setCurrentPassword);
    connect(m_new, &PasswordField::textEdited, m_controller,
            &ChangePasswordController::setNewPassword);
    connect(m_confirm, &PasswordField::textEdited, m_controller,
            &ChangePasswordController::setConfirmPassword);
    // The click does not change the field directly: toggleHidden() flips the flag, emits
    // `changed`, and render() applies it.
    connect(m_current, &PasswordField::toggleRequested, this,
            [this] { m_controller->toggleHidden(Field::current); });
    connect(m_new, &PasswordField::toggleRequested, this,
            [this] { m_controller->toggleHidden(Field::fresh); });
    connect(m_confirm, &PasswordField::toggleRequested, this,
            [this] { m_controller->toggleHidden(Field::confirm); });
    // Submitting a field moves on to the next one; only the last field submits the form, as the
    // button does.
    connect(m_current, &PasswordField::submitted, this, [this] { m_new->setFocus(); });
    connect(m_new, &PasswordField::submitted, this, [this] { m_confirm->setFocus(); });
    connect(m_confirm, &PasswordField::submitted, this, &ChangePasswordPage::submit);
    connect(m_submit, &FilledButton::clicked, this, &ChangePasswordPage::submit);
    connect(m_controller, &ChangePasswordController::changed, this, &ChangePasswordPage::render);
    connect(m_controller, &ChangePasswordController::message, this,
            [this](const QString &text) { showTransientMessage(this, TransientMessage{text}); });
    // No `changed` has been emitted yet, so the initial state (three hidden texts, not loading) is
    // applied by hand, once all the widgets exist.
    render();
}

ChangePasswordPage::~ChangePasswordPage() {
    // This body runs before QWidget's destructor deletes the child fields, so the validator goes
    // while the fields it was given still exist.
    delete m_validator;
}

void ChangePasswordPage::submit() {
    // The confirm field reaches this without the button, so a busy button alone would not stop a
    // second submit. The loading test comes first: during a change the form is not validated
    // again.
    if (m_controller->state().loading || !m_validator->validate())
        return;
    // The page does not wait for the task. The sign-out after an accepted change has to finish
    // even if the page is closed meanwhile.
    spawnLogged(m_controller->handleSubmit(), QStringLiteral("password change"));
}

void ChangePasswordPage::render() {
    const ChangePasswordController::State &s = m_controller->state();
    m_current->setTextHidden(s.currentHidden);
    m_new->setTextHidden(s.newHidden);
    m_confirm->setTextHidden(s.confirmHidden);
    ButtonBusy::of(m_submit)->setBusy(s.loading);
}

} // namespace tw
