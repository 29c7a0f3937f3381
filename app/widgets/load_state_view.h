#pragma once

// A page's body in one of four states: loading (the spinner), an error (its
// text, without any "Exception: ", and a Retry button that emits retry()),
// empty (a short text, the catalogue's "No data" by default) or the content.
// The view keeps the content widget while the other states show.

#include <QStackedWidget>

class QLabel;

namespace tw {

class BusySpinner;
class FilledButton;

class LoadStateView : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { loading, error, empty, content };

    explicit LoadStateView(QWidget *content = nullptr, QWidget *parent = nullptr);

    // Replaces the content (the old one is deleted).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void showLoading();
    void showError(const QString &text);
    // The text exactly as given ("Exception: " included).
    void showErrorUnchanged(const QString &text);
    void showEmpty(const QString &text = {});
    void showContent();
    // Controls shown under Retry in the error state (a page's way out).
    void setErrorActions(const QList<QWidget *> &actions);

    State state() const { return m_state; }
    QString errorText() const;
    QString emptyText() const;
    BusySpinner *spinner() const { return m_spinner; }
    FilledButton *retryButton() const { return m_retry; }

signals:
    void retry();
    void stateChanged(tw::LoadStateView::State state);

protected:
    void changeEvent(QEvent *event) override;

private:
    void setState(State state, QWidget *page);
    void retranslate();

    State m_state = State::loading;
    QWidget *m_loadingPage;
    QWidget *m_errorPage;
    QWidget *m_emptyPage;
    QWidget *m_content = nullptr;
    BusySpinner *m_spinner;
    QLabel *m_errorLabel;
    QLabel *m_emptyLabel;
    FilledButton *m_retry;
    QWidget *m_errorActions;
    bool m_defaultEmptyText = true;
};

} // namespace tw
