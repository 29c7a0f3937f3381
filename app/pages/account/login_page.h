#pragma once

// The sign-in page ("/" and "/login"): wide above 768 logical pixels (the
// picture with the brand panel, the form on the page's background), narrow
// at 768 and below (a gradient, the form on a card). The one form moves
// between the layouts, so what was typed stays. The corners hold the
// language, theme and customer-service controls and, while no panel host is
// known, the retry control.

#include "pages/account/login_controller.h"
#include "pages/chat/customer_service_page.h"
#include "pages/screen_context.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tw {

class AccountField;
class BusySpinner;
class CommonPopupBox;
class ErrorBox;
class FormValidator;
class IconButton;
class PasswordField;
class SignInButton;
class SignInPicture;
class TextButton;
class TitleText;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 768;

    // The sign-in's parts and what the page reaches itself: the store (the
    // language and theme corners), the panel's configuration (its failure's
    // icon, whether customer service is offered) and the routes.
    struct Parts {
        LoginController::Parts login;
        AppStore *store = nullptr;
        ConfigService *config = nullptr;
        ScreenRoutes routes;
        CustomerServicePage::Parts customerService;

        Parts(const ScreenContext &context)
            : login(context)
            , store(context.store)
            , config(context.config)
            , routes(context.routes)
            , customerService(context) {}
    };

    explicit LoginPage(const Parts &parts, QWidget *parent = nullptr);
    ~LoginPage() override;

    LoginController *controller() const { return m_controller; }
    bool isWide() const { return m_wide; }
    AccountField *emailField() const { return m_email; }
    PasswordField *passwordField() const { return m_password; }
    SignInButton *signInButton() const { return m_button; }
    QCheckBox *rememberBox() const { return m_remember; }
    QCheckBox *autoBox() const { return m_auto; }
    IconButton *retryButton() const { return m_retry; }
    IconButton *languageButton() const { return m_language; }
    IconButton *themeButton() const { return m_theme; }
    IconButton *customerServiceButton() const { return m_service; }
    ErrorBox *errorBox() const { return m_error; }
    // The background picture: decoded only while wide and shown.
    const SignInPicture *picture() const { return m_picture; }

    // The manual sign-in: validates, then signs in.
    void submit();
    void openLanguageMenu();
    void openThemeMenu();
    void openColorPicker();
    void handleCustomerServiceTap();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildForm();
    void buildCorners();
    void applyLayout();
    void render();
    void retranslate();
    void placeCorners();
    void updateCornerButtons();

    AppStore *m_store;
    ConfigService *m_config;
    ScreenRoutes m_routes;
    CustomerServicePage::Parts m_customerService;
    LoginController *m_controller;
    FormValidator *m_validator;
    bool m_wide = false;
    bool m_layoutChosen = false;
    SignInPicture *m_picture;

    QWidget *m_form;
    QLabel *m_heading;
    QLabel *m_welcome;
    ErrorBox *m_error;
    AccountField *m_email;
    PasswordField *m_password;
    QCheckBox *m_remember;
    QCheckBox *m_auto;
    SignInButton *m_button;
    TextButton *m_register;
    TextButton *m_forgot;

    QWidget *m_wideHost;
    QWidget *m_widePane;
    QVBoxLayout *m_wideSlot;
    TitleText *m_copyright;
    QWidget *m_narrowHost;
    QVBoxLayout *m_narrowSlot;
    TitleText *m_narrowTitle;
    QLabel *m_narrowTagline;
    QWidget *m_card;
    QStackedLayout *m_stack;

    QWidget *m_corner;
    CommonPopupBox *m_languageBox;
    CommonPopupBox *m_themeBox;
    IconButton *m_language;
    QLabel *m_languageName;
    IconButton *m_theme;
    IconButton *m_service;
    IconButton *m_retry;
};

} // namespace tw
