/*
 * Keeps the web view, the cover and the error panel as overlapping siblings without a layout, so
 * resizeEvent() sizes them, and raise() and lower() decide which is seen. followViews() feeds
 * setView() from the controller, and showLoadState() turns a loading state into calls to
 * showCover() and showError(). Colours are set again when the palette or style changes.
 * makeChatErrorColumn() stands apart and builds a plain column with its own layout.
 */
#include "pages/chat/chat_layers.h"

#include "pages/chat/chat_controller.h"
#include "widgets/busy_spinner.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tw {

namespace {

void colourError(QLabel *label, const QWidget *from) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colorScheme(from).error);
    label->setPalette(p);
}

} // namespace

ChatLayers::ChatLayers(const QString &coverLine, QWidget *parent)
    : QWidget(parent)
    , m_cover(new QWidget(this))
    , m_spinner(new BusySpinner(m_cover))
    , m_error(new QWidget(this))
    , m_errorIcon(new IconView(QStringLiteral("error_outline"), 48, m_error))
    , m_errorText(new QLabel(m_error))
    , m_retry(new FilledButton(QString(), m_error)) {
    m_cover->setObjectName(QStringLiteral("chatCover"));
    // Without a background of its own the cover would let the web view below show through; the
    // error panel needs the same.
    m_cover->setAutoFillBackground(true);
    auto *coverLayout = new QVBoxLayout(m_cover);
    coverLayout->addStretch();
    coverLayout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_spinner->setAccessibleName(coverLine.isEmpty() ? QStringLiteral("加载中") : coverLine);
    if (!coverLine.isEmpty()) {
        auto *line = new QLabel(coverLine, m_cover);
        line->setAlignment(Qt::AlignCenter);
        QPalette p = line->palette();
        p.setColor(QPalette::WindowText, Qt::gray);
        line->setPalette(p);
        coverLayout->addSpacing(16);
        coverLayout->addWidget(line);
    }
    coverLayout->addStretch();

    m_error->setObjectName(QStringLiteral("chatError"));
    m_error->setAutoFillBackground(true);
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->addStretch();
    errorLayout->addWidget(m_errorIcon, 0, Qt::AlignHCenter);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addSpacing(16);
    errorLayout->addWidget(m_errorText);
    errorLayout->addSpacing(16);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch();
    connect(m_retry, &QPushButton::clicked, this, &ChatLayers::retryClicked);
    m_cover->hide();
    m_error->hide();
    applyColours();
}

// Takes the widget as a child but neither deletes nor hides the one it replaces. Only a raw
// pointer is kept, so when the widget goes away this must be called again, with null if there is
// no new one, before the next resize.
void ChatLayers::setView(QWidget *view) {
    m_view = view;
    if (view) {
        view->setParent(this);
        view->lower();
        // setParent() hides a widget, so it has to be shown again.
        view->show();
    }
    placeLayers();
}

void ChatLayers::showCover(bool shown) {
    m_cover->setVisible(shown);
    // Raised even when hidden, so a panel that must lie above the cover has to be shown
    // afterwards.
    m_cover->raise();
}

void ChatLayers::showError(const std::optional<QString> &text,
                           const std::optional<QString> &button) {
    // With no text the call ends here: `button` is ignored and the old text stays in the hidden
    // panel.
    m_error->setVisible(text.has_value());
    if (!text)
        return;
    m_errorText->setText(*text);
    m_errorText->setAccessibleName(*text);
    m_retry->setVisible(button.has_value());
    if (button) {
        m_retry->setText(*button);
        m_retry->setAccessibleName(*button);
    }
    m_error->raise();
}

void ChatLayers::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeLayers();
}

void ChatLayers::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // applyColours() sets only the children's palettes, so it does not send this widget another
    // palette event.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

void ChatLayers::placeLayers() {
    const QRect area = rect();
    if (m_view)
        m_view->setGeometry(area);
    m_cover->setGeometry(area);
    m_error->setGeometry(area);
}

void ChatLayers::applyColours() {
    // The chat keeps a white ground in every theme, as the providers' pages do.
    QPalette white = m_cover->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_cover->setPalette(white);
    QPalette panel = m_error->palette();
    panel.setColor(QPalette::Window, colorScheme(this).surface);
    m_error->setPalette(panel);
    m_errorIcon->setColor(colorScheme(this).error);
    m_retry->setIcon(materialIcon(QStringLiteral("refresh"), colorScheme(this).onPrimary));
    colourError(m_errorText, this);
}

// Only later changes arrive: a view the controller already has is not picked up here. With the
// layers as context, the connection ends when they are destroyed.
void followViews(ChatLayers *layers, ChatController *controller) {
    QObject::connect(controller, &ChatController::viewChanged, layers, [layers, controller] {
        ChatView *view = controller->view();
        layers->setView(view ? view->widget() : nullptr);
    });
}

void showLoadState(ChatLayers *layers, const ChatController &controller, ChatLoadingState state) {
    // The cover goes first because both calls raise their layer, and in the error state the panel
    // must end on top.
    layers->showCover(state == ChatLoadingState::loading);
    if (state == ChatLoadingState::error)
        layers->showError(controller.shownError(), controller.retryButtonText());
    else
        layers->showError(std::nullopt, std::nullopt);
}

// The colours are read once from `parent`, so a finished column keeps them after a theme change.
// `onClick` must hold a function, since calling an empty std::function throws.
QWidget *makeChatErrorColumn(const QString &text, const QString &buttonText,
                             const QString &buttonIcon, std::function<void()> onClick,
                             QWidget *parent) {
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->addStretch();
    auto *icon = new IconView(QStringLiteral("error_outline"), 48, column);
    icon->setColor(colorScheme(parent).error);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, column);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    colourError(label, parent);
    layout->addSpacing(16);
    layout->addWidget(label);
    layout->addSpacing(16);
    auto *button = new FilledButton(buttonText, column);
    button->setAccessibleName(buttonText);
    if (!buttonIcon.isEmpty())
        button->setIcon(materialIcon(buttonIcon, colorScheme(parent).onPrimary));
    QObject::connect(button, &QPushButton::clicked, column, [onClick] { onClick(); });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch();
    return column;
}

} // namespace tw
