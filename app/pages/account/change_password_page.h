#pragma once

// The change-password page ("/change_password"): current, new and repeated
// password, each with its own eye; a change the panel accepts signs out to
// the sign-in page.

#include "pages/account/change_password_controller.h"
#include "pages/screen_context.h"

#include <QWidget>

namespace tw {

class FilledButton;
class FormValidator;
class PasswordField;

class ChangePasswordPage : public QWidget {
    Q_OBJECT
public:
    // The change's parts: the page itself reaches nothing outside.
    struct Parts {
        ChangePasswordController::Parts change;

        Parts(const ScreenContext &context)
            : change(context) {}
    };

    explicit ChangePasswordPage(const Parts &parts, QWidget *parent = nullptr);
    ~ChangePasswordPage() override;

    ChangePasswordController *controller() const { return m_controller; }
    PasswordField *currentField() const { return m_current; }
    PasswordField *newField() const { return m_new; }
    PasswordField *confirmField() const { return m_confirm; }
    FilledButton *submitButton() const { return m_submit; }

    void submit();

private:
    void render();

    ChangePasswordController *m_controller;
    FormValidator *m_validator;
    PasswordField *m_current;
    PasswordField *m_new;
    PasswordField *m_confirm;
    FilledButton *m_submit;
};

} // namespace tw
