#pragma once

// The field rules of the sign-in, registration, reset and change forms: each
// gives the message to show under its field, or none when the text passes.
// They run on the text as typed; nothing is trimmed.

#include <QString>

#include <optional>

namespace tw::account {

using FieldMessage = std::optional<QString>;

// Sign-in: only emptiness is checked.
FieldMessage signInEmail(const QString &text);
FieldMessage signInPassword(const QString &text);

// Registration. With a domain list only the part before the "@" counts;
// without one the whole text must look like an address.
FieldMessage registerEmail(const QString &text, bool hasSuffixes);
FieldMessage registerPassword(const QString &text); // at least 8 characters
FieldMessage inviteCode(const QString &text, bool required);
FieldMessage emailCode(const QString &text);

// Password reset.
FieldMessage resetEmail(const QString &text);
FieldMessage resetNewPassword(const QString &text);

// Password change; lengths count UTF-16 code units.
FieldMessage currentPassword(const QString &text);
FieldMessage changedPassword(const QString &text); // at least 6 characters
FieldMessage confirmedPassword(const QString &text, const QString &newPassword);

} // namespace tw::account
