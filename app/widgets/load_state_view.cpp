#include "widgets/load_state_view.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "widgets/busy_spinner.h"
#include "widgets/buttons.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tw {

namespace {

QWidget *centredPage(QWidget *parent, const QList<QWidget *> &parts) {
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch(1);
    for (QWidget *part : parts)
        layout->addWidget(part, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QLabel *messageLabel() {
    auto *label = new QLabel;
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMaximumWidth(480);
    return label;
}

} // namespace

LoadStateView::LoadStateView(QWidget *content, QWidget *parent)
    : QStackedWidget(parent)
    , m_spinner(new BusySpinner)
    , m_errorLabel(messageLabel())
    , m_emptyLabel(messageLabel())
    , m_retry(new FilledButton(QString()))
    , m_errorActions(new QWidget) {
    auto *actions = new QVBoxLayout(m_errorActions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    m_errorActions->hide();
    m_loadingPage = centredPage(this, {m_spinner});
    m_errorPage = centredPage(this, {m_errorLabel, m_retry, m_errorActions});
    m_emptyPage = centredPage(this, {m_emptyLabel});
    addWidget(m_loadingPage);
    addWidget(m_errorPage);
    addWidget(m_emptyPage);
    connect(m_retry, &QPushButton::clicked, this, &LoadStateView::retry);
    retranslate();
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

void LoadStateView::showError(const QString &text) {
    showErrorUnchanged(withoutExceptionText(text));
}

void LoadStateView::showErrorUnchanged(const QString &text) {
    m_errorLabel->setText(text);
    setState(State::error, m_errorPage);
    // Read out at once: the failure replaced what was there.
    QAccessibleEvent alert(m_errorLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void LoadStateView::showEmpty(const QString &text) {
    m_defaultEmptyText = text.isEmpty();
    m_emptyLabel->setText(m_defaultEmptyText ? appLocalizations().noData() : text);
    setState(State::empty, m_emptyPage);
}

void LoadStateView::showContent() {
    setState(State::content, m_content ? m_content : m_emptyPage);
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
    return m_errorLabel->text();
}

QString LoadStateView::emptyText() const {
    return m_emptyLabel->text();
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
    QStackedWidget::changeEvent(event);
}

void LoadStateView::retranslate() {
    m_retry->setText(appLocalizations().retry());
    m_retry->setAccessibleName(appLocalizations().retry());
    if (m_defaultEmptyText)
        m_emptyLabel->setText(appLocalizations().noData());
}

} // namespace tw
