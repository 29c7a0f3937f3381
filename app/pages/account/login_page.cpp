#include "pages/account/login_page.h"

#include "pages/account/account_rules.h"
#include "pages/account/login_controller.h"
#include "pages/account/login_menus.h"
#include "pages/account/shared/account_field.h"
#include "pages/account/shared/account_page_frame.h"
#include "pages/account/shared/form_validator.h"
#include "pages/account/shared/password_field.h"
#include "pages/account/sign_in_picture.h"
#include "pages/account/sign_in_pieces.h"
#include "pages/chat/open_customer_service.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "log/spawn_logged.h"
#include "models/route_names.h"
#include "panel/config_service.h"
#include "providers/app_store.h"
#include "shell/title_text.h"
#include "ui_support/readable_colour.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/popup.h"
#include "widgets/transient_message.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tw {

namespace {

const QColor kLabelEnabled = QColor::fromRgb(0x61, 0x61, 0x61);
const QColor kLabelDisabled = QColor::fromRgb(0xBD, 0xBD, 0xBD);

// The cover-scaled picture beneath the wide layout's left pane.
class PicturePane : public QWidget {
public:
    PicturePane(SignInPicture *picture, QWidget *parent)
        : QWidget(parent)
        , m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (m_picture->isHeld()) {
            const QImage &image = m_picture->image();
            const QSize scaled = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                               scaled.width(), scaled.height());
            p.drawImage(target, image);
        } else {
            p.fillRect(rect(), QColor(0x0b, 0x3d, 0x5c));
        }
        p.fillRect(rect(), QColor(0, 0, 0, 102)); // the 40 % veil
        m_picture->framePainted();
    }

private:
    SignInPicture *m_picture;
};

} // namespace

LoginPage::LoginPage(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_config(parts.config)
    , m_routes(parts.routes)
    , m_customerService(parts.customerService)
    , m_controller(new LoginController(parts.login, this))
    , m_validator(new FormValidator)
    , m_picture(new SignInPicture(QStringLiteral(":/pages/account/assets/images/bgm.jpg"), this)) {
    setAccessibleName(appLocalizations().login());
    buildForm();

    // Wide: the picture pane and the form's pane.
    m_wideHost = new QWidget(this);
    auto *wideRow = new QHBoxLayout(m_wideHost);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(0);
    auto *picture = new PicturePane(m_picture, m_wideHost);
    connect(m_picture, &SignInPicture::ready, picture, qOverload<>(&QWidget::update));
    auto *pictureColumn = new QVBoxLayout(picture);
    pictureColumn->addStretch();
    pictureColumn->addWidget(new BrandPanel(picture), 0, Qt::AlignCenter);
    pictureColumn->addStretch();
    // Holds the app's Han name: drawn from a picture of its glyphs, as the
    // window's title, so no CJK face stays loaded for it.
    m_copyright = new TitleText(
        QStringLiteral("© %1 潮井加速器. All rights reserved.").arg(QDate::currentDate().year()),
        textTheme(this).bodySmall.font, picture);
    m_copyright->setAlignment(Qt::AlignHCenter);
    QPalette copyrightPalette = m_copyright->palette();
    copyrightPalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 180));
    m_copyright->setPalette(copyrightPalette);
    pictureColumn->addWidget(m_copyright);
    pictureColumn->setContentsMargins(24, 24, 24, 24);
    m_widePane = new QWidget(m_wideHost);
    m_widePane->setAutoFillBackground(true);
    auto *paneLayout = new QVBoxLayout(m_widePane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    QScrollArea *wideArea =
        centredScrollingColumn(m_widePane, 460, QMargins(16, 72, 16, 32), &m_wideSlot);
    paneLayout->addWidget(wideArea);
    m_wideSlot->addStretch();
    wideRow->addWidget(picture, 4);
    wideRow->addWidget(m_widePane, 6);

    // Narrow: a gradient (painted by the page) with the form on a card.
    m_narrowHost = new QWidget(this);
    auto *narrowLayout = new QVBoxLayout(m_narrowHost);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *narrowColumn = nullptr;
    QScrollArea *narrowArea =
        centredScrollingColumn(m_narrowHost, 400, QMargins(16, 72, 16, 32), &narrowColumn);
    narrowLayout->addWidget(narrowArea);
    // The app's name in Han characters, drawn from a picture of its glyphs so
    // that no CJK face stays loaded for it (most languages' faces lack them).
    QFont titleFont = textTheme(this).headlineSmall.font;
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    // Its colour and the tagline's follow the theme (updateCornerButtons).
    m_narrowTitle = new TitleText(QStringLiteral("潮井加速器"), titleFont, m_narrowHost);
    m_narrowTitle->setAlignment(Qt::AlignHCenter);
    m_narrowTagline = new QLabel(m_narrowHost);
    m_narrowTagline->setAlignment(Qt::AlignCenter);
    m_narrowTagline->setWordWrap(true);
    m_card = new QWidget(m_narrowHost);
    m_card->setObjectName(QStringLiteral("signInCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_narrowSlot = new QVBoxLayout(m_card);
    m_narrowSlot->setContentsMargins(24, 24, 24, 24);
    narrowColumn->addWidget(m_narrowTitle);
    narrowColumn->addWidget(m_narrowTagline);
    narrowColumn->addSpacing(12);
    narrowColumn->addWidget(m_card);
    narrowColumn->addStretch();

    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_wideHost);
    m_stack->addWidget(m_narrowHost);

    buildCorners();
    // The scroll areas hold the form, whose controls take the keyboard (and
    // are scrolled into view): a stop of their own before the e-mail field
    // would only be in the way.
    wideArea->setFocusPolicy(Qt::NoFocus);
    narrowArea->setFocusPolicy(Qt::NoFocus);
    // The page opens in the e-mail field (the sign-in button while the
    // automatic sign-in locks the fields, render()).
    setInitialFocus(m_email->edit());
    // Form first, then the corners, whichever layout holds the form.
    const QList<QWidget *> order = {
        m_email->edit(), m_password->edit(), m_password->eye(), m_remember, m_auto,    m_button,
        m_register,      m_forgot,           m_language,        m_theme,    m_service, m_retry};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    connect(m_controller, &LoginController::changed, this, &LoginPage::render);
    connect(m_controller, &LoginController::fieldsFilled, this, [this] {
        m_email->setText(m_controller->state().email);
        m_password->setText(m_controller->state().password);
    });
    if (m_store) {
        m_store->appSetting().subscribe(this,
                                        [this](const AppSettingProps &) { updateCornerButtons(); });
        m_store->themeSetting().subscribe(this,
                                          [this](const ThemeProps &) { updateCornerButtons(); });
    }
    retranslate();
    applyLayout();
    render();
    m_controller->start();
}

LoginPage::~LoginPage() {
    delete m_validator;
}

void LoginPage::buildForm() {
    const AppLocalizations &l = appLocalizations();
    m_form = new QWidget(this);
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_heading = new QLabel(m_form);
    QFont headingFont = textTheme(this).headlineSmall.font;
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_welcome = new QLabel(m_form);
    m_welcome->setWordWrap(true);
    m_error = new ErrorBox(m_form);
    m_email =
        new AccountField(QStringLiteral("email"), l.email(), l.pleaseInputYourEmail(), m_form);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_password =
        new PasswordField(QStringLiteral("lock"), l.password(), l.pleaseInputPassword(), m_form);
    m_validator->add(m_email, [](const QString &text) { return account::signInEmail(text); });
    m_validator->add(m_password, [](const QString &text) { return account::signInPassword(text); });

    auto *options = new QHBoxLayout;
    m_remember = new QCheckBox(m_form);
    m_auto = new QCheckBox(m_form);
    options->addWidget(m_remember, 1);
    options->addWidget(m_auto, 1);

    m_button = new SignInButton(m_form);
    auto *links = new QHBoxLayout;
    m_register = new TextButton(QString(), m_form);
    m_forgot = new TextButton(QString(), m_form);
    links->addWidget(m_register);
    links->addStretch();
    links->addWidget(m_forgot);

    column->addWidget(m_heading);
    column->addWidget(m_welcome);
    column->addWidget(m_error);
    column->addWidget(m_email);
    column->addWidget(m_password);
    column->addLayout(options);
    column->addWidget(m_button);
    column->addLayout(links);

    connect(m_email, &AccountField::textEdited, m_controller, &LoginController::setEmail);
    connect(m_password, &AccountField::textEdited, m_controller, &LoginController::setPassword);
    // Enter in the e-mail field moves on; in the password field it signs in.
    connect(m_email, &AccountField::submitted, this,
            [this] { m_password->setFocus(Qt::TabFocusReason); });
    connect(m_password, &AccountField::submitted, this, &LoginPage::submit);
    connect(m_password, &PasswordField::toggleRequested, m_controller,
            &LoginController::togglePasswordHidden);
    connect(m_remember, &QCheckBox::clicked, m_controller, &LoginController::setRememberChosen);
    connect(m_auto, &QCheckBox::clicked, m_controller, &LoginController::setAutoChosen);
    connect(m_button, &SignInButton::clicked, this, &LoginPage::submit);
    const auto open = [this](const QString &route) {
        spawnLogged(ignoringResult(m_routes.open(this, route, {})),
                    QStringLiteral("opening ") + route);
    };
    connect(m_register, &TextButton::clicked, this, [open] { open(routes::kRegister); });
    connect(m_forgot, &TextButton::clicked, this, [open] { open(routes::kResetPassword); });
}

void LoginPage::buildCorners() {
    m_corner = new QWidget(this);
    auto *row = new QHBoxLayout(m_corner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(25);
    const auto tile = [](QWidget *w) {
        w->setObjectName(QStringLiteral("cornerTile"));
        w->setAttribute(Qt::WA_StyledBackground);
        w->setStyleSheet(QStringLiteral("#cornerTile { background: rgba(255,255,255,51); "
                                        "border-radius: 10px; }"));
    };
    auto *languageTile = new QWidget(m_corner);
    tile(languageTile);
    auto *languageRow = new QHBoxLayout(languageTile);
    languageRow->setContentsMargins(0, 0, 8, 0);
    languageRow->setSpacing(0);
    m_language = new IconButton(QStringLiteral("translate"), QString(), languageTile);
    m_languageName = new QLabel(languageTile);
    languageRow->addWidget(m_language);
    languageRow->addWidget(m_languageName);
    m_theme = new IconButton(QStringLiteral("palette"), QString(), m_corner);
    tile(m_theme);
    m_service = new IconButton(QStringLiteral("headset_mic"), QString(), m_corner);
    tile(m_service);
    m_languageBox = new CommonPopupBox(
        languageTile, [this] { return buildLanguageMenu(m_store); }, m_corner);
    m_themeBox = new CommonPopupBox(
        m_theme, [this] { return buildThemeMenu(m_store, [this] { openColorPicker(); }); },
        m_corner);
    row->addWidget(m_languageBox);
    row->addWidget(m_themeBox);
    row->addWidget(m_service);

    m_retry = new IconButton(QStringLiteral("refresh"), QString(), this);
    tile(m_retry);

    connect(m_language, &IconButton::clicked, this, &LoginPage::openLanguageMenu);
    connect(m_theme, &IconButton::clicked, this, &LoginPage::openThemeMenu);
    connect(m_service, &IconButton::clicked, this, &LoginPage::handleCustomerServiceTap);
    connect(m_retry, &IconButton::clicked, this, [this] {
        spawnLogged(m_controller->loadOssConfig(), QStringLiteral("configuration retry"));
    });
}

void LoginPage::submit() {
    if (!m_controller->acceptsManualSignIn())
        return;
    if (!m_validator->validate())
        return;
    spawnLogged(m_controller->login(), QStringLiteral("sign-in"));
}

void LoginPage::render() {
    const LoginController::State &s = m_controller->state();
    const bool locked = s.autoRunning;
    // Locking the field that holds the focus would hand it to the next box,
    // where Enter does nothing once the automatic sign-in is given up; the
    // sign-in button keeps it instead (busy meanwhile, it keeps its place).
    // A page that arrives locked starts on the button too, and so does one
    // covered by a dialog (the start-up's update offer) when that closes.
    setInitialFocus(m_button, locked);
    if (locked) {
        const QWidget *focus = Navigator::focusWithin(this);
        const auto holds = [focus](const QWidget *field) {
            return focus && (focus == field || field->isAncestorOf(focus));
        };
        if (holds(m_email) || holds(m_password))
            Navigator::moveFocusTo(m_button);
    }
    m_email->setEnabled(!locked);
    m_password->setEnabled(!locked);
    // A manual sign-in sends the texts as they were when it began: nothing
    // typed meanwhile may change them, and the focus stays where it is.
    m_email->edit()->setReadOnly(s.signingIn);
    m_password->edit()->setReadOnly(s.signingIn);
    m_password->setTextHidden(s.passwordHidden);
    m_remember->setChecked(s.rememberChosen);
    m_auto->setChecked(s.autoChosen);
    m_remember->setEnabled(!s.autoChosen);
    m_auto->setEnabled(!s.rememberChosen);
    // The fixed greys on a light form; the scheme's own on a dark one.
    const ColorScheme &scheme = colorScheme(this);
    const bool dark = scheme.brightness == Brightness::dark;
    for (QCheckBox *box : {m_remember, m_auto}) {
        QPalette palette = box->palette();
        const QColor enabled = dark ? scheme.onSurfaceVariant : kLabelEnabled;
        const QColor disabled = dark ? scheme.outline : kLabelDisabled;
        palette.setColor(QPalette::WindowText, box->isEnabled() ? enabled : disabled);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
        box->setPalette(palette);
    }
    if (s.signingIn || s.autoRunning)
        m_button->setFace(SignInButton::Face::busy);
    else if (s.configReady)
        m_button->setFace(SignInButton::Face::action, appLocalizations().login());
    else
        m_button->setFace(SignInButton::Face::configLoading);
    const std::optional<QString> lastError = m_config ? m_config->lastErrorType() : std::nullopt;
    m_error->setError(s.errorText.value_or(QString()), configErrorIcon(lastError));
    m_retry->setVisible(s.configFailed);
    ButtonBusy::of(m_retry)->setBusy(s.configLoading);
    updateCornerButtons();
}

void LoginPage::updateCornerButtons() {
    const ColorScheme &scheme = colorScheme(this);
    const LoginController::State &s = m_controller->state();
    const bool hasCrisp =
        m_config && m_config->cachedConfig() && !m_config->cachedConfig()->crisp.isEmpty();
    m_service->setVisible(s.configReady && hasCrisp);
    std::optional<QString> locale;
    if (m_store)
        locale = m_store->config().appSetting.locale;
    m_languageName->setText(locale ? loginLocaleDisplayName(*locale) : QString());
    m_languageName->setVisible(locale.has_value());
    // Room after the name only while there is one: bare, the tile is the
    // icon's square like its neighbours.
    m_languageName->parentWidget()->layout()->setContentsMargins(0, 0, locale ? 8 : 0, 0);
    // The start corner lies on the picture (dark under its veil) when wide,
    // on the primary gradient when narrow: white there, unless the dark
    // schemes' light primary wants its own dark content.
    const QColor onGradient = whiteOr(scheme.primary, scheme.onPrimary);
    const QColor startColor = m_wide ? QColor(Qt::white) : onGradient;
    m_languageName->setStyleSheet(QStringLiteral("color: %1;").arg(startColor.name()));
    QPalette titlePalette = m_narrowTitle->palette();
    titlePalette.setColor(QPalette::WindowText,
                          whiteOr(scheme.primary, scheme.onPrimary, TextSize::large));
    m_narrowTitle->setPalette(titlePalette);
    m_narrowTagline->setStyleSheet(QStringLiteral("color: %1;").arg(onGradient.name()));
    const ThemeMode mode = m_store ? m_store->config().themeProps.themeMode : ThemeMode::system;
    setThemeButtonDot(m_theme, mode);
    // The end corner lies on the form's pane when wide.
    for (IconButton *button : {m_language, m_theme, m_service})
        button->setIconColor(startColor);
    const QColor endColor = m_wide ? scheme.onSurfaceVariant : onGradient;
    m_retry->setIconColor(endColor);
    ButtonBusy::of(m_retry)->spinner()->setColor(endColor);
    m_corner->adjustSize();
    placeCorners();
}

void LoginPage::retranslate() {
    const AppLocalizations &l = appLocalizations();
    m_heading->setText(l.login());
    m_welcome->setText(l.welcomeBackPleaseLoginYourAccount());
    m_narrowTagline->setText(l.safeAndEfficientNetworkManagementTool());
    m_email->setCaption(l.email());
    m_email->setHint(l.pleaseInputYourEmail());
    m_password->setCaption(l.password());
    m_password->setHint(l.pleaseInputPassword());
    m_remember->setText(l.rememberMe());
    m_auto->setText(l.autoLogin());
    m_register->setText(l.registerAccount());
    m_register->setAccessibleName(l.registerAccount());
    m_forgot->setText(l.forgotPassword());
    m_forgot->setAccessibleName(l.forgotPassword());
    m_language->setAccessibleName(l.language());
    m_language->setToolTip(l.language());
    m_theme->setAccessibleName(l.themeMode());
    m_theme->setToolTip(l.themeMode());
    m_service->setAccessibleName(l.onlineCustomerService());
    m_service->setToolTip(l.onlineCustomerService());
    m_retry->setAccessibleName(l.tryAgainGetConfig());
    m_retry->setToolTip(l.tryAgainGetConfig());
    render();
}

void LoginPage::applyLayout() {
    const bool wide = width() > kWideAbove;
    if (m_layoutChosen && wide == m_wide)
        return;
    m_layoutChosen = true;
    m_wide = wide;
    // The one form moves; the fields keep their text and focus.
    QWidget *focused = m_form->isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    if (wide)
        m_wideSlot->insertWidget(0, m_form);
    else
        m_narrowSlot->insertWidget(0, m_form);
    m_email->setCaptionAbove(wide);
    m_password->setCaptionAbove(wide);
    m_stack->setCurrentWidget(wide ? m_wideHost : m_narrowHost);
    const ColorScheme &scheme = colorScheme(this);
    QPalette pane = m_widePane->palette();
    pane.setColor(QPalette::Window, scheme.surface);
    m_widePane->setPalette(pane);
    m_card->setStyleSheet(QStringLiteral("#signInCard { background: %1; border-radius: 16px; }")
                              .arg(scheme.surfaceContainerLow.name()));
    m_heading->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.primary.name()));
    m_register->setIcon(materialIcon(QStringLiteral("person_add"), scheme.primary));
    m_forgot->setIcon(materialIcon(QStringLiteral("help_outline"), scheme.primary));
    // The picture is decoded only while the wide layout shows.
    if (wide && isVisible())
        m_picture->want();
    else if (!wide)
        m_picture->drop();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    updateCornerButtons();
    update();
}

void LoginPage::placeCorners() {
    // The language tile's name may just have been hidden or shown: its new
    // size reaches the corner's row before the corner is sized to it.
    for (QWidget *w = m_languageName->parentWidget(); w && w != m_corner; w = w->parentWidget()) {
        if (w->layout())
            w->layout()->invalidate();
        w->updateGeometry();
    }
    m_corner->layout()->invalidate();
    m_corner->adjustSize();
    const int x = isRightToLeft() ? width() - 16 - m_corner->width() : 16;
    m_corner->move(x, 16);
    m_retry->adjustSize();
    const int rx = isRightToLeft() ? 16 : width() - 16 - m_retry->width();
    m_retry->move(rx, 16);
    m_corner->raise();
    m_retry->raise();
}

void LoginPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyLayout();
    placeCorners();
}

void LoginPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The e-mail field takes the keyboard first; the sign-in button while
    // the automatic sign-in keeps the fields locked.
    if (!isAncestorOf(QApplication::focusWidget()))
        (m_email->isEnabled() ? static_cast<QWidget *>(m_email) : m_button)
            ->setFocus(Qt::OtherFocusReason);
    if (m_wide)
        m_picture->want();
}

void LoginPage::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_picture->drop(); // not held while hidden
}

void LoginPage::paintEvent(QPaintEvent *) {
    if (m_wide)
        return;
    QPainter p(this);
    const QColor primary = colorScheme(this).primary;
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, primary);
    QColor light = primary;
    light.setAlphaF(0.8);
    gradient.setColorAt(1, light);
    p.fillRect(rect(), colorScheme(this).surface);
    p.fillRect(rect(), gradient);
}

void LoginPage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::PaletteChange && m_layoutChosen) {
        m_layoutChosen = false;
        applyLayout();
    }
}

void LoginPage::openLanguageMenu() {
    m_languageBox->pop();
}

void LoginPage::openThemeMenu() {
    m_themeBox->pop();
}

void LoginPage::openColorPicker() {
    spawnLogged(showColorPicker(this, m_store, m_wide), QStringLiteral("colour picker"));
}

void LoginPage::handleCustomerServiceTap() {
    if (!m_controller->state().configReady) {
        showTransientMessage(this, TransientMessage{QStringLiteral("配置正在加载中，请稍后再试")});
        return;
    }
    const auto &cached = m_config->cachedConfig();
    if (!cached || cached->crisp.isEmpty()) {
        showTransientMessage(this, TransientMessage{appLocalizations().noFoundSubscription()});
        return;
    }
    // From the sign-in page: nobody is signed in, so no account records.
    openCustomerService(this, m_customerService);
}

} // namespace tw
