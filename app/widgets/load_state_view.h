#pragma once

// A page's body in one of four states: loading (the spinner, and "Loading..."
// where the screen asks for it), an error (the failure's whole text, wrapped,
// in the theme's error colour, under the error icon where the screen asks for
// it, and a Retry button with its refresh icon that emits retry()), empty (a
// short text, the catalogue's "No data" by default) or the content. The view
// keeps the content widget while the other states show.
//
// Whether "Exception: " is taken out of a failure's text is the screen's
// choice (showError(text, ExceptionText::strip) or ::keep), as its texts
// say; showError(text) without the choice strips, as every screen had it.

#include <QStackedWidget>

class QLabel;

namespace tw {

class BusySpinner;
class FilledButton;
class IconView;
class StateMessage;

class LoadStateView : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { loading, error, empty, content };

    // How showError treats a failure's text.
    enum class ExceptionText {
        keep,  // as given
        strip, // every "Exception: " taken out (withoutExceptionText)
    };

    explicit LoadStateView(QWidget *content = nullptr, QWidget *parent = nullptr);

    // Replaces the content (the old one is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void showLoading();
    void showError(const QString &text, ExceptionText exceptionText);
    // "Exception: " taken out, as every screen had it so far; goes once each
    // screen says which it wants.
    void showError(const QString &text);
    // The text exactly as given: showError(text, ExceptionText::keep).
    void showErrorUnchanged(const QString &text);
    void showEmpty(const QString &text = {});
    void showContent();

    // The catalogue's "Loading..." under the spinner (off by default).
    void setLoadingTextShown(bool shown);
    // The error icon (48 px, the error colour) above the failure's text (off
    // by default).
    void setErrorIconShown(bool shown);
    // The refresh icon on Retry (on by default).
    void setRetryIconShown(bool shown);
    // Controls shown under Retry in the error state (a page's way out).
    void setErrorActions(const QList<QWidget *> &actions);

    State state() const { return m_state; }
    // The failure's text as shown (without the breaks that wrap long runs).
    QString errorText() const;
    QString emptyText() const;
    BusySpinner *spinner() const { return m_spinner; }
    FilledButton *retryButton() const { return m_retry; }
    QWidget *errorIcon() const;
    QLabel *loadingLabel() const;

signals:
    void retry();
    void stateChanged(tw::LoadStateView::State state);

protected:
    void changeEvent(QEvent *event) override;

private:
    void setState(State state, QWidget *page);
    void retranslate();
    void applyColours();

    State m_state = State::loading;
    QWidget *m_loadingPage;
    QWidget *m_errorPage;
    QWidget *m_emptyPage;
    QWidget *m_content = nullptr;
    BusySpinner *m_spinner;
    QLabel *m_loadingLabel;
    IconView *m_errorIcon;
    StateMessage *m_errorLabel;
    StateMessage *m_emptyLabel;
    FilledButton *m_retry;
    QWidget *m_errorActions;
    bool m_defaultEmptyText = true;
    bool m_retryIcon = true;
};

} // namespace tw
