#pragma once

// The layers of a chat view: the web view at the bottom, a white cover with
// a spinner (and an optional line) while it loads, and an error panel (icon,
// text, the "重试 (n/3)" button) over or instead of it. Every layer fills the
// area.

#include <QWidget>

#include <optional>

class QLabel;

namespace tw {

class BusySpinner;
class ChatController;
enum class ChatLoadingState;
class IconView;
class PushButton;

class ChatLayers : public QWidget {
    Q_OBJECT
public:
    explicit ChatLayers(const QString &coverLine = {}, QWidget *parent = nullptr);

    // The view's widget (or none): placed at the bottom.
    void setView(QWidget *view);
    void showCover(bool shown);
    // None hides the panel; a button text shows the retry button.
    void showError(const std::optional<QString> &text, const std::optional<QString> &button);

    QWidget *cover() const { return m_cover; }
    QWidget *errorPanel() const { return m_error; }
    QLabel *errorLabel() const { return m_errorText; }
    PushButton *retryButton() const { return m_retry; }

signals:
    void retryClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeLayers();
    void applyColours();

    QWidget *m_view = nullptr;
    QWidget *m_cover;
    BusySpinner *m_spinner;
    QWidget *m_error;
    IconView *m_errorIcon;
    QLabel *m_errorText;
    PushButton *m_retry;
};

// Keeps the layers' view the controller's current one.
void followViews(ChatLayers *layers, ChatController *controller);
// The cover while `state` is loading, the error panel (with the controller's
// text and button) while it is error.
void showLoadState(ChatLayers *layers, const ChatController &controller, ChatLoadingState state);

// A centred column: a 48-pixel error icon, the text in the error colour and
// one button (the page-level errors).
QWidget *makeChatErrorColumn(const QString &text, const QString &buttonText,
                             const QString &buttonIcon, std::function<void()> onClick,
                             QWidget *parent);

} // namespace tw
