#pragma once

// The password-reset page ("/reset_password"): the e-mail, the mailed code
// with its send button and countdown, the new password; back to the sign-in
// page by the arrow, "Back to login" or a successful reset.

#include "pages/account/reset_password_controller.h"
#include "pages/screen_context.h"

#include <QWidget>

namespace tw {

class AccountField;
class ErrorBox;
class FilledButton;
class FormValidator;
class PasswordField;
class TextButton;

class ResetPasswordPage : public QWidget {
    Q_OBJECT
public:
    // The reset's parts: the page itself reaches nothing outside.
    struct Parts {
        ResetPasswordController::Parts reset;

        Parts(const ScreenContext &context)
            : reset(context) {}
    };

    explicit ResetPasswordPage(const Parts &parts, QWidget *parent = nullptr);
    ~ResetPasswordPage() override;

    ResetPasswordController *controller() const { return m_controller; }
    AccountField *emailField() const { return m_email; }
    AccountField *codeField() const { return m_code; }
    PasswordField *passwordField() const { return m_password; }
    TextButton *sendButton() const { return m_send; }
    FilledButton *submitButton() const { return m_submit; }
    ErrorBox *errorBox() const { return m_error; }

    void submit();

private:
    void render();

    ResetPasswordController *m_controller;
    FormValidator *m_validator;
    ErrorBox *m_error;
    AccountField *m_email;
    AccountField *m_code;
    PasswordField *m_password;
    TextButton *m_send;
    FilledButton *m_submit;
};

} // namespace tw
