// The pieces every screen shares: transient messages (plain, coloured with an
// icon, with an action), the load-state view in each state with its spinner
// (and with what a screen may add: "Loading...", the error icon; long
// failure texts wrapped whole in narrow views), safeRun's two ways of showing
// a failure, and a dialog that only its own buttons close.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/busy_spinner.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/load_state_view.h"
#include "widgets/safe_run.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>

#include <stdexcept>

namespace {

using namespace tw;
using std::chrono::milliseconds;

// Holds the task of the last safeRun button pressed. It has no QObject parent, so screenPiecesPage
// deletes it when the frame is destroyed.
struct Waiting {
    std::optional<QCoro::Task<void>> task;
};

[[nodiscard]] QCoro::Task<int> failingTask() {
    throw std::runtime_error("Exception: the panel did not answer within 10 seconds");
    // Never reached, but it makes the function a coroutine. Without it the exception would leave
    // the call itself, before safeRun is entered; as it is, the exception is stored in the
    // returned task and safeRun receives it.
    co_return 0;
}

// Passes the failing task through safeRun; the silence flag is the only difference between the two
// buttons. The result is dropped, since the point is how the failure is shown.
[[nodiscard]] QCoro::Task<void> runFailing(QWidget *from, bool silence) {
    QCoro::Task<std::optional<int>> running =
        safeRun(from, failingTask(), {.silence = silence, .title = std::nullopt});
    co_await running;
}

// Builds the dialog anew for each showing. Its buttons close it with false or true, which matches
// the bool in showCommonDialog<bool>. That nothing else closes it is not settled here: each caller
// passes dismissible = false.
QWidget *stickyDialog() {
    auto *text = new QLabel(appLocalizations().loadingFailedDesc());
    text->setWordWrap(true);
    auto *cancel = new TextButton(appLocalizations().cancel());
    auto *retry = new FilledButton(appLocalizations().retry());
    auto *dialog = new AlertDialog(appLocalizations().loadingFailed(), text, {cancel, retry});
    QObject::connect(cancel, &QAbstractButton::clicked, dialog,
                     [dialog] { closeRoute(dialog, false); });
    QObject::connect(retry, &QAbstractButton::clicked, dialog,
                     [dialog] { closeRoute(dialog, true); });
    return dialog;
}

void showPlain(QWidget *from) {
    showTransientMessage(from, {.text = QStringLiteral("Copied to the clipboard")});
}

// Sets the optional fields that showPlain leaves at their defaults: three seconds, a colour and an
// icon.
void showGreen(QWidget *from) {
    showTransientMessage(from, {.text = QStringLiteral("Subscription updated after retry 2"),
                                .duration = milliseconds(3000),
                                .colour = QColor(0xFF2E7D32),
                                .icon = QStringLiteral("check_circle")});
}

// The action's callback is empty: the button is there to be seen, and pressing it undoes nothing.
void showWithAction(QWidget *from) {
    showTransientMessage(from,
                         {.text = QStringLiteral("Profile deleted"),
                          .action = TransientMessage::Action{appLocalizations().cancel(), [] {}}});
}

QWidget *screenPiecesPage(QWidget *parent) {
    auto *plain = new FilledButton(QStringLiteral("Message"));
    auto *green = new FilledButton(QStringLiteral("Green message"));
    auto *withAction = new FilledButton(QStringLiteral("Message with action"));
    auto *quiet = new FilledButton(QStringLiteral("safeRun, silent"));
    auto *loud = new FilledButton(QStringLiteral("safeRun, dialog"));
    auto *sticky = new FilledButton(QStringLiteral("Not dismissible dialog"));

    // Load-state views side by side, each set up by its function.
    const auto stateRow = [](int height) {
        // Returns the row's widget together with a function that adds views to it. That function
        // captures the layout pointer and the height by value, as it is used after this lambda has
        // returned.
        auto *box = new QWidget;
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        // Creates a view, lets the given function put it in its state, and adds it to the row. The
        // view is returned so that the caller can connect to it later.
        const auto add = [row, height](const std::function<void(LoadStateView *)> &set) {
            auto *view = new LoadStateView(new QLabel(QStringLiteral("Content")));
            view->setMinimumSize(180, height);
            set(view);
            row->addWidget(view);
            return view;
        };
        return std::pair{box, add};
    };
    auto [states, addState] = stateRow(180);
    addState([](LoadStateView *view) { view->showLoading(); });
    // The pointer is kept because this view can report a retry; the loading and empty views beside
    // it are not connected to anything.
    LoadStateView *failed = addState([](LoadStateView *view) {
        view->showError(QStringLiteral("Exception: the panel did not answer"));
    });
    addState([](LoadStateView *view) { view->showEmpty(); });

    // What a screen may add, and texts longer than the view is wide.
    auto [more, addMore] = stateRow(260);
    addMore([](LoadStateView *view) {
        // The text is switched on before loading is shown, so the view enters that state with its
        // final settings.
        view->setLoadingTextShown(true);
        view->showLoading();
    });
    LoadStateView *withIcon = addMore([](LoadStateView *view) {
        // Likewise the icon is enabled first, then the error is shown.
        view->setErrorIconShown(true);
        view->showError(QString::fromUtf8("Failed to get message: 未登录或登陆已过期"),
                        LoadStateView::ExceptionText::keep);
    });
    // The address in this message has no spaces, so a view near its minimum width of 180 can only
    // fit it by breaking inside the address.
    LoadStateView *longLink = addMore([](LoadStateView *view) {
        view->showError(QStringLiteral("Failed to get plan detail: https://panel.example.test/"
                                       "api/v1/user/plan/fetch?id=4&token=0123456789abcdef"),
                        LoadStateView::ExceptionText::keep);
    });

    auto *spinners = new QWidget;
    auto *spinnerRow = new QHBoxLayout(spinners);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(new BusySpinner(nullptr, 16));
    spinnerRow->addWidget(new BusySpinner(nullptr, 24));
    spinnerRow->addWidget(new BusySpinner);
    // The stretch takes the spare width, so the spinners stay together at the start instead of
    // spreading over the row.
    spinnerRow->addStretch(1);

    auto *frame = gallery::framed(
        QStringLiteral("Screen pieces"),
        gallery::column({plain, green, withAction, quiet, loud, sticky, states, more, spinners}),
        parent);
    auto *waiting = new Waiting;
    QObject::connect(frame, &QObject::destroyed, [waiting] { delete waiting; });
    // Only the three error views are connected. A retry switches the view to loading and it stays
    // there, since no load stands behind it.
    for (LoadStateView *view : {failed, withIcon, longLink})
        QObject::connect(view, &LoadStateView::retry, view, [view] { view->showLoading(); });
    QObject::connect(plain, &QAbstractButton::clicked, frame, [frame] { showPlain(frame); });
    QObject::connect(green, &QAbstractButton::clicked, frame, [frame] { showGreen(frame); });
    QObject::connect(withAction, &QAbstractButton::clicked, frame,
                     [frame] { showWithAction(frame); });
    // Assigning the task keeps it after the click handler returns. Both safeRun buttons share this
    // one slot, so the later press replaces the earlier task.
    QObject::connect(quiet, &QAbstractButton::clicked, frame,
                     [frame, waiting] { waiting->task = runFailing(frame, true); });
    QObject::connect(loud, &QAbstractButton::clicked, frame,
                     [frame, waiting] { waiting->task = runFailing(frame, false); });
    // A new dialog is built for each press, and the answer is not used: no one awaits the returned
    // task.
    QObject::connect(sticky, &QAbstractButton::clicked, frame, [frame] {
        QCoro::Task<std::optional<bool>> ignored =
            showCommonDialog<bool>(frame, stickyDialog(), {.dismissible = false});
    });
    return frame;
}

TW_GALLERY_PAGE(
    screen_pieces, 140, "Screen pieces",
    [](tw::gallery::PageContext &context) { return screenPiecesPage(context.parent); },
    gallery::Shot{QStringLiteral("message"), [](QWidget *page) { showGreen(page); }},
    gallery::Shot{QStringLiteral("sticky_dialog"), [](QWidget *page) {
                      QCoro::Task<std::optional<bool>> ignored =
                          showCommonDialog<bool>(page, stickyDialog(), {.dismissible = false});
                  }});

} // namespace
