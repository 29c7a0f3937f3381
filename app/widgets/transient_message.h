#pragma once

// A transient message at the bottom of a page: a rounded card with an
// optional icon, the text and an optional action, that fades in, stays for
// its duration and fades out. It stands at the bottom of the nearest page
// frame of the widget that asks, above the frame's bottom navigation bar and
// beside its side navigation; a page outside any frame gets it at the bottom
// of its window. One shows at a time: a new message replaces the one shown.
// Assistive technology hears it as an alert. The fades and the stay run on
// Qt's animation clock (tests drive them with ManualAnimationClock); under
// reduced motion there is no fade, but the stay is the same.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QSequentialAnimationGroup;
class QVariantAnimation;

namespace tw {

class TextButton;

struct TransientMessage {
    struct Action {
        QString label = {};
        std::function<void()> run = {};
    };

    QString text = {};
    std::chrono::milliseconds duration = std::chrono::milliseconds(4000);
    // The card's colour; none: the scheme's inverse surface. The text and
    // the action take white where it reads on it, else a near-black.
    std::optional<QColor> colour = std::nullopt;
    // A Material icon name; empty: none.
    QString icon = {};
    std::optional<Action> action = std::nullopt;
    // A bar of the page's own at its bottom (a buy button) that the message
    // stands above instead of covering it, also when the bar shows only after
    // the message (the host's layout requests place it again); none: the
    // page's bottom.
    QPointer<QWidget> above = {};
};

class TransientMessageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;
    static constexpr int kMargin = 16;
    static constexpr int kMaxWidth = 560;

    TransientMessageView(TransientMessage message, QWidget *host);
    ~TransientMessageView() override;

    const TransientMessage &message() const { return m_message; }
    QString text() const { return m_message.text; }
    TextButton *actionButton() const { return m_actionButton; }
    double opacity() const { return m_opacity; }
    // Fades out at once (an action, a newer message).
    void dismiss();

    // The one shown now, in any window.
    static TransientMessageView *current();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void place();
    void setOpacity(double opacity);
    QColor background() const;

    TransientMessage m_message;
    QLabel *m_label;
    TextButton *m_actionButton = nullptr;
    QSequentialAnimationGroup *m_life;
    QVariantAnimation *m_fadeIn;
    QGraphicsOpacityEffect *m_effect;
    double m_opacity = 0;
    bool m_leaving = false;
};

// Shows the message for `from` (see above). An empty text shows nothing; a
// `from` of null shows nothing and logs it.
void showTransientMessage(const QWidget *from, TransientMessage message);

} // namespace tw
