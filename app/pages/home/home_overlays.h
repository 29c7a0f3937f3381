#pragma once

// What the home page lays over itself while its subscription check works:
// the loading overlay (a veil of black at 30 % with a card in its middle:
// the spinner and "Loading config...") and the retry dialog that follows
// the last automatic retry.
//
// Under the overlay nothing else takes the keyboard focus; a click on the
// veil outside the card, or Esc, is the veil tap. The retry dialog answers
// true for Retry (Enter) and false for Cancel (Esc); only its buttons and
// keys close it.

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace tw {

class BusySpinner;
class FilledButton;
class TextButton;

class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(std::function<void()> onTap, QWidget *parent);

    QWidget *card() const { return m_card; }
    BusySpinner *spinner() const { return m_spinner; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();

    std::function<void()> m_onTap;
    QWidget *m_card;
    BusySpinner *m_spinner;
};

class RetryDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;
    static constexpr int kMaxHeight = 300;

    RetryDialog(int retryCount, int maxRetries, QWidget *parent = nullptr);

    TextButton *cancelButton() const { return m_cancel; }
    FilledButton *retryButton() const { return m_retry; }

    // Shows the dialog on the root navigator of `from`: true for Retry.
    [[nodiscard]] static QCoro::Task<bool> ask(const QWidget *from, int retryCount, int maxRetries);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TextButton *m_cancel;
    FilledButton *m_retry;
    QWidget *m_header;
};

} // namespace tw
