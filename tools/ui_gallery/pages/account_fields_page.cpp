// Account form pieces: a field with its message, a password field with its
// eye, and a validator that runs every rule on "Check".

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "pages/account/account_rules.h"
#include "pages/account/shared/account_field.h"
#include "pages/account/shared/form_validator.h"
#include "pages/account/shared/password_field.h"
#include "widgets/buttons.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace tw;

// A small form whose "Check" button runs the validator over the e-mail and password fields. The
// invite code field isn't added to the validator, so the button leaves it out.
class AccountFieldsDemo : public QWidget {
public:
    explicit AccountFieldsDemo(QWidget *parent)
        : QWidget(parent) {
        const AppLocalizations &l = appLocalizations();
        auto *column = new QVBoxLayout(this);
        auto *email =
            new AccountField(QStringLiteral("email"), l.email(), l.pleaseInputYourEmail(), this);
        auto *password =
            new PasswordField(QStringLiteral("lock"), l.password(), l.pleaseInputPassword(), this);
        auto *compact = new AccountField(QStringLiteral("card_giftcard"), l.inviteCodeInput(),
                                         l.inviteCodeInputDesc(), this);
        compact->setCaptionAbove(false);
        // The handler flips the hidden state on each request. The field is also the connection's
        // context, so the captured pointer is never used after the field is gone.
        connect(password, &PasswordField::toggleRequested, password,
                [password] { password->setTextHidden(!password->isTextHidden()); });
        // The e-mail is held to the sign-in rule, the password to the registration rule.
        m_validator.add(email, [](const QString &t) { return account::signInEmail(t); });
        m_validator.add(password, [](const QString &t) { return account::registerPassword(t); });
        auto *check = new FilledButton(QStringLiteral("Check"), this);
        connect(check, &FilledButton::clicked, this, [this] { m_validator.validate(); });
        for (QWidget *w : QList<QWidget *>{email, password, compact, check})
            column->addWidget(w);
        column->addStretch();
    }

private:
    // A member, because the button's handler uses it long after the constructor has returned.
    FormValidator m_validator;
};

// The id is what --page takes and what picture names begin with; 160 places the page after
// Buttons, which has 30.
TW_GALLERY_PAGE(account_fields, 160, "Account fields", [](tw::gallery::PageContext &context) {
    return gallery::framed(QStringLiteral("Account fields"), new AccountFieldsDemo(nullptr),
                           context.parent);
});

} // namespace
