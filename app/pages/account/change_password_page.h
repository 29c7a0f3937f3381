#pragma once

// The change-password page ("/change_password"): current, new and repeated
// password, each with its own eye; a change the panel accepts signs out to
// the sign-in page.

#include "pages/screen_context.h"

#include <QWidget>

namespace tw {

class ChangePasswordController;
class FilledButton;
class FormValidator;
class PasswordField;

class ChangePasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordPage(const ScreenContext &context, QWidget *parent = nullptr);
    ~ChangePasswordPage() override;

    ChangePasswordController *controller() const { return m_controller; }
    PasswordField *currentField() const { return m_current; }
    PasswordField *newField() const { return m_new; }
    PasswordField *confirmField() const { return m_confirm; }
    FilledButton *submitButton() const { return m_submit; }

    void submit();

private:
    void render();

    ScreenContext m_context;
    ChangePasswordController *m_controller;
    FormValidator *m_validator;
    PasswordField *m_current;
    PasswordField *m_new;
    PasswordField *m_confirm;
    FilledButton *m_submit;
};

} // namespace tw
