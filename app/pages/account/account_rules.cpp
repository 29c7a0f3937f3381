/*
 * Checks one form field at a time and returns the message for the first rule it breaks, or nullopt
 * when it passes. Emptiness is tested before length or shape, so an untouched field asks for input
 * instead of reporting an error. The functions keep no form state; what a rule needs besides the
 * text comes in as an argument.
 */
#include "pages/account/account_rules.h"

#include "l10n/app_localizations.h"

#include <QRegularExpression>

namespace tw::account {

FieldMessage signInEmail(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().pleaseInputEmail();
    return std::nullopt;
}

FieldMessage signInPassword(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().pleaseInputPassword();
    return std::nullopt;
}

FieldMessage registerEmail(const QString &text, bool hasSuffixes) {
    const AppLocalizations &l = appLocalizations();
    if (text.isEmpty())
        return l.emailInput();
    if (!hasSuffixes) {
        static const QRegularExpression address(
            QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
        if (!address.match(text).hasMatch())
            return l.pleaseInputEmail();
        return std::nullopt;
    }
    // The domain comes from the drop-down: whatever follows one "@" is ignored.
    if (text.section(u'@', 0, 0).isEmpty())
        return l.emailInput();
    // With a domain list "me" and "me@x" both pass, "@x" has already failed for its empty first
    // part, and "me@x@y" fails here.
    if (text.count(u'@') >= 2)
        return l.emailInputError();
    return std::nullopt;
}

FieldMessage registerPassword(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().pleaseInputPassword();
    // Counts UTF-16 units, so a character outside the basic plane counts as two. Exactly 8 passes.
    if (text.size() < 8)
        return appLocalizations().passwordInputMustBeAtLeast8Characters();
    return std::nullopt;
}

FieldMessage inviteCode(const QString &text, bool required) {
    // An optional code passes whatever it holds.
    if (required && text.isEmpty())
        return appLocalizations().inviteCodeInputRequiredDesc();
    return std::nullopt;
}

FieldMessage emailCode(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().pleaseInputEmailCode();
    return std::nullopt;
}

FieldMessage resetEmail(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().pleaseInputEmail();
    return std::nullopt;
}

FieldMessage resetNewPassword(const QString &text) {
    // The field's own caption: this page has no please-input text for it.
    if (text.isEmpty())
        return appLocalizations().newPassword();
    return std::nullopt;
}

FieldMessage currentPassword(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().pleaseInputCurrentPassword();
    return std::nullopt;
}

FieldMessage changedPassword(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().pleaseInputNewPassword();
    // The minimum here is 6, not the 8 of registerPassword.
    if (text.size() < 6)
        return appLocalizations().passwordLengthCannotBeLessThan6();
    return std::nullopt;
}

FieldMessage confirmedPassword(const QString &text, const QString &newPassword) {
    if (text.isEmpty())
        return appLocalizations().confirmNewPassword();
    // An exact, case-sensitive match. The new password's own length is not checked here, so
    // changedPassword must be run on it as well.
    if (text != newPassword)
        return appLocalizations().twoInputPasswordNotMatch();
    return std::nullopt;
}

} // namespace tw::account
