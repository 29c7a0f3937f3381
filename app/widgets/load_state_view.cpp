#include "widgets/load_state_view.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "widgets/busy_spinner.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/message_label.h"
#include "widgets/theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {
// Lines of a message stay short enough to read in a wide window.
constexpr int kMessageWidth = 480;
constexpr int kErrorIconSize = 48;
} // namespace

// A state's message: centred, wrapped between words, a run too wide for a
// line (a link, a token) broken anywhere, never cut. Its preferred width is
// its text's on one line (up to kMessageWidth), so a short text keeps one
// line; it narrows with the window and grows as many lines as it needs.
class StateMessage : public MessageLabel {
public:
    StateMessage() {
        setAlignment(Qt::AlignCenter);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setMaximumWidth(kMessageWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override {
        // Measured as the label lays it out (its layout takes the fallback
        // faces' own widths, which the plain advance can fall short of).
        int line = 0;
        for (const QString &part : message().split(QLatin1Char('\n')))
            line = std::max(line, fontMetrics().size(Qt::TextSingleLine, part).width());
        const QMargins margins = contentsMargins();
        // A pixel of room: the advance is rounded, the layout is not.
        const int width =
            std::min(kMessageWidth, line + 1 + margins.left() + margins.right() + 2 * margin());
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override {
        // Any width: long runs break to fit it.
        return {fontMetrics().averageCharWidth() * 4, fontMetrics().lineSpacing()};
    }

    int heightForWidth(int width) const override {
        // The text as it will be broken at that width.
        const QMargins margins = contentsMargins();
        const int inner = std::max(1, width - margins.left() - margins.right() - 2 * margin());
        const QString shown = withBreaksInLongRuns(message(), fontMetrics(), inner);
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, inner, 1 << 20),
                                                        Qt::TextWordWrap | Qt::AlignHCenter, shown);
        return needed.height() + margins.top() + margins.bottom() + 2 * margin();
    }

protected:
    void changeEvent(QEvent *event) override {
        MessageLabel::changeEvent(event);
        // A start label takes the start edge on a change of direction.
        if (event->type() == QEvent::LayoutDirectionChange)
            setAlignment(Qt::AlignCenter);
    }
};

namespace {

QWidget *centredPage(QWidget *parent, const QList<QWidget *> &parts) {
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch(1);
    for (QWidget *part : parts) {
        if (auto *message = dynamic_cast<StateMessage *>(part)) {
            // Centred by stretches, not by an alignment: an aligned item gets
            // its size hint's width but the height of the whole width, and a
            // wrapped text loses its last lines.
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->addStretch(1);
            row->addWidget(message);
            row->addStretch(1);
            layout->addLayout(row);
        } else {
            layout->addWidget(part, 0, Qt::AlignHCenter);
        }
    }
    layout->addStretch(1);
    return page;
}

} // namespace

LoadStateView::LoadStateView(QWidget *content, QWidget *parent)
    : QStackedWidget(parent)
    , m_spinner(new BusySpinner)
    , m_loadingLabel(new QLabel)
    , m_errorIcon(new IconView(QStringLiteral("error_outline"), kErrorIconSize))
    , m_errorLabel(new StateMessage)
    , m_emptyLabel(new StateMessage)
    , m_retry(new FilledButton(QString()))
    , m_errorActions(new QWidget) {
    auto *actions = new QVBoxLayout(m_errorActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    m_errorActions->hide();
    m_loadingLabel->hide();
    m_errorIcon->hide();
    m_loadingPage = centredPage(this, {m_spinner, m_loadingLabel});
    m_errorPage = centredPage(this, {m_errorIcon, m_errorLabel, m_retry, m_errorActions});
    m_emptyPage = centredPage(this, {m_emptyLabel});
    addWidget(m_loadingPage);
    addWidget(m_errorPage);
    addWidget(m_emptyPage);
    connect(m_retry, &QPushButton::clicked, this, &LoadStateView::retry);
    retranslate();
    followTheme(this, [this] { applyColours(); });
    if (content)
        setContent(content);
    setCurrentWidget(m_loadingPage);
}

void LoadStateView::setContent(QWidget *content) {
    if (content == m_content)
        return;
    const bool shown = m_state == State::content;
    if (m_content) {
        removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content) {
        addWidget(m_content);
        if (shown)
            setCurrentWidget(m_content);
    }
}

void LoadStateView::showLoading() {
    setState(State::loading, m_loadingPage);
}

void LoadStateView::showError(const QString &text, ExceptionText exceptionText) {
    m_errorLabel->setMessage(exceptionText == ExceptionText::strip ? withoutExceptionText(text)
                                                                   : text);
    setState(State::error, m_errorPage);
    // Read out at once: the failure replaced what was there.
    QAccessibleEvent alert(m_errorLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void LoadStateView::showError(const QString &text) {
    showError(text, ExceptionText::strip);
}

void LoadStateView::showErrorUnchanged(const QString &text) {
    showError(text, ExceptionText::keep);
}

void LoadStateView::showEmpty(const QString &text) {
    m_defaultEmptyText = text.isEmpty();
    m_emptyLabel->setMessage(m_defaultEmptyText ? appLocalizations().noData() : text);
    setState(State::empty, m_emptyPage);
}

void LoadStateView::showContent() {
    setState(State::content, m_content ? m_content : m_emptyPage);
}

void LoadStateView::setLoadingTextShown(bool shown) {
    m_loadingLabel->setVisible(shown);
}

void LoadStateView::setErrorIconShown(bool shown) {
    m_errorIcon->setVisible(shown);
}

void LoadStateView::setRetryIconShown(bool shown) {
    m_retryIcon = shown;
    applyColours();
}

void LoadStateView::setErrorActions(const QList<QWidget *> &actions) {
    QLayout *column = m_errorActions->layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->hide();
        delete item;
    }
    for (QWidget *action : actions)
        column->addWidget(action);
    m_errorActions->setVisible(!actions.isEmpty());
}

QString LoadStateView::errorText() const {
    return m_errorLabel->message();
}

QString LoadStateView::emptyText() const {
    return m_emptyLabel->message();
}

QWidget *LoadStateView::errorIcon() const {
    return m_errorIcon;
}

QLabel *LoadStateView::loadingLabel() const {
    return m_loadingLabel;
}

void LoadStateView::setState(State state, QWidget *page) {
    const bool focusWasHere = isAncestorOf(focusWidget()) && focusWidget()->hasFocus();
    setCurrentWidget(page);
    if (state == State::error && focusWasHere)
        m_retry->setFocus(Qt::OtherFocusReason);
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void LoadStateView::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // Placed under a scope with a scheme of its own (a side sheet).
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QStackedWidget::changeEvent(event);
}

void LoadStateView::retranslate() {
    const AppLocalizations &l = appLocalizations();
    m_retry->setText(l.retry());
    m_retry->setAccessibleName(l.retry());
    m_loadingLabel->setText(l.loading());
    if (m_defaultEmptyText)
        m_emptyLabel->setMessage(l.noData());
}

void LoadStateView::applyColours() {
    const ColorScheme &scheme = colorScheme(this);
    QPalette palette = m_errorLabel->palette();
    palette.setColor(QPalette::WindowText, scheme.error);
    m_errorLabel->setPalette(palette);
    m_errorIcon->setColor(scheme.error);
    palette = m_loadingLabel->palette();
    palette.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    m_loadingLabel->setPalette(palette);
    m_retry->setIcon(m_retryIcon ? materialIcon(QStringLiteral("refresh"), scheme.onPrimary)
                                 : QIcon());
}

} // namespace tw
