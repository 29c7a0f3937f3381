#pragma once

// The kit's dialog layer. showCommonDialog shows any widget as a modal dialog
// on the root navigator of `from`: fade-and-scale in 150 ms, out in 75 ms,
// over a black barrier at 38 % ("Dismiss") and a blurred picture of what lay
// behind when it opened. It completes with the value the dialog closes with
// (closeRoute(insideTheDialog, value)), or none when dismissed (barrier tap,
// Esc). A dialog that is not dismissible closes only through its own
// controls: it handles Esc itself (BackRequestEvent) when it wants to. showMessage is the alert
// built on it: true on confirm, false on cancel, none when dismissed;
// showNotice the one with a single OK.

#include "widgets/modal_route.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
class QScrollArea;

namespace tw {

class DialogRoute : public ModalRoute {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kForward{150};
    static constexpr std::chrono::milliseconds kReverse{75};

    explicit DialogRoute(QWidget *dialog, bool dismissible = true);

protected:
    // A dialog with a field opens in its first field (what is typed goes
    // there, not to a button).
    QWidget *preferredFocus() const override;
    void placeContent(const QRect &area, double value) override;
    bool paintsSnapshot() const override { return true; }
    void paintSnapshot(QPainter &painter, const QPixmap &snapshot, const QRect &geometry,
                       double value) override;
};

// A dialog surface with a title, a content widget and a row of actions at
// the end, in the look of the app's alert dialogs.
class AlertDialog : public QWidget {
    Q_OBJECT
public:
    AlertDialog(const QString &title, QWidget *content, const QList<QWidget *> &actions,
                QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    // The space around the content (24 on each side by default; above it,
    // the gap below the title).
    void setContentPadding(const QMargins &padding);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QVBoxLayout *m_content = nullptr;
};

struct DialogOptions {
    // False: the barrier and Esc do not close the dialog.
    bool dismissible = true;
};

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>> showCommonDialog(const QWidget *from, QWidget *dialog,
                                                             DialogOptions options = {}) {
    Navigator *root = navigatorFor(from, dialog, "a dialog", true);
    if (!root)
        co_return std::nullopt;
    QCoro::Task<std::optional<T>> pending =
        root->push<T>(std::make_unique<DialogRoute>(dialog, options.dismissible));
    co_return co_await pending;
}

// How the confirming button of a message looks: a text button like cancel,
// or, for a question whose yes ends something (signing out), a filled
// button in the error colour.
enum class ConfirmLook { text, destructive };

// The message as selectable text (at most 300 wide and 200 high, scrolling),
// the buttons `cancel` and `confirmText` (default `confirm`). A `link` that
// stands in the message (the address a question is about) is shown as one.
[[nodiscard]] QCoro::Task<std::optional<bool>>
showMessage(const QWidget *from, const QString &message, const QString &title,
            const std::optional<QString> &confirmText = {},
            ConfirmLook confirmLook = ConfirmLook::text, const QString &link = {});

// A notice: the message with one OK button, for something the customer is
// told and has nothing to decide about (a failure, a success). Completes
// when it closes, however it closed.
[[nodiscard]] QCoro::Task<void> showNotice(const QWidget *from, const QString &message,
                                           const QString &title);

// The alert showMessage shows, apart for tests and the gallery.
AlertDialog *makeMessageDialog(const QString &message, const QString &title,
                               const std::optional<QString> &confirmText = {},
                               ConfirmLook confirmLook = ConfirmLook::text,
                               const QString &link = {});

// The alert showNotice shows.
AlertDialog *makeNoticeDialog(const QString &message, const QString &title);

} // namespace tw
