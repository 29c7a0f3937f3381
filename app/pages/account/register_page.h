#pragma once

// The registration page ("/register"): a loading view until the panel's
// guest rules arrive, then the form they shape (a domain list, a required or
// optional invitation, the e-mail code with its countdown). A registration
// stores the credentials, signs in and opens "/home" alone.

#include "pages/account/register_controller.h"
#include "pages/screen_context.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QStackedLayout;

namespace tw {

class AccountField;
class AccountPageFrame;
class ErrorBox;
class FilledButton;
class FormValidator;
class PasswordField;
class TextButton;

class RegisterPage : public QWidget {
    Q_OBJECT
public:
    // The registration's parts: the page itself reaches nothing outside.
    struct Parts {
        RegisterController::Parts registration;

        Parts(const ScreenContext &context)
            : registration(context) {}
    };

    explicit RegisterPage(const Parts &parts, QWidget *parent = nullptr);
    ~RegisterPage() override;

    RegisterController *controller() const { return m_controller; }
    bool showsLoading() const;
    AccountField *emailField() const { return m_email; }
    QComboBox *domainList() const { return m_domains; }
    PasswordField *passwordField() const { return m_password; }
    AccountField *inviteField() const { return m_invite; }
    AccountField *codeField() const { return m_code; }
    TextButton *sendButton() const { return m_send; }
    FilledButton *submitButton() const { return m_submit; }
    ErrorBox *errorBox() const { return m_error; }

    void submit();

private:
    void render();
    void applyRules();

    RegisterController *m_controller;
    FormValidator *m_validator;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    AccountPageFrame *m_frame;
    ErrorBox *m_error;
    AccountField *m_email;
    QComboBox *m_domains;
    PasswordField *m_password;
    AccountField *m_invite;
    AccountField *m_code;
    TextButton *m_send;
    FilledButton *m_submit;
    bool m_rulesApplied = false;
};

} // namespace tw
