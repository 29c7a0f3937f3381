// The pieces every screen shares: transient messages (plain, coloured with an
// icon, with an action), the load-state view in each state with its spinner,
// safeRun's two ways of showing a failure, and a dialog that only its own
// buttons close.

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

struct Waiting {
    std::optional<QCoro::Task<void>> task;
};

[[nodiscard]] QCoro::Task<int> failingTask() {
    throw std::runtime_error("Exception: the panel did not answer within 10 seconds");
    co_return 0;
}

[[nodiscard]] QCoro::Task<void> runFailing(QWidget *from, bool silence) {
    QCoro::Task<std::optional<int>> running =
        safeRun(from, failingTask(), {.silence = silence, .title = std::nullopt});
    co_await running;
}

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

void showGreen(QWidget *from) {
    showTransientMessage(from, {.text = QStringLiteral("Subscription updated after retry 2"),
                                .duration = milliseconds(3000),
                                .colour = QColor(0xFF2E7D32),
                                .icon = QStringLiteral("check_circle")});
}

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

    auto *states = new QWidget;
    auto *stateRow = new QHBoxLayout(states);
    stateRow->setContentsMargins(0, 0, 0, 0);
    const auto addState = [stateRow](const std::function<void(LoadStateView *)> &set) {
        auto *view = new LoadStateView(new QLabel(QStringLiteral("Content")));
        view->setMinimumSize(180, 180);
        set(view);
        stateRow->addWidget(view);
        return view;
    };
    addState([](LoadStateView *view) { view->showLoading(); });
    LoadStateView *failed = addState([](LoadStateView *view) {
        view->showError(QStringLiteral("Exception: the panel did not answer"));
    });
    addState([](LoadStateView *view) { view->showEmpty(); });

    auto *spinners = new QWidget;
    auto *spinnerRow = new QHBoxLayout(spinners);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(new BusySpinner(nullptr, 16));
    spinnerRow->addWidget(new BusySpinner(nullptr, 24));
    spinnerRow->addWidget(new BusySpinner);
    spinnerRow->addStretch(1);

    auto *frame = gallery::framed(
        QStringLiteral("Screen pieces"),
        gallery::column({plain, green, withAction, quiet, loud, sticky, states, spinners}), parent);
    auto *waiting = new Waiting;
    QObject::connect(frame, &QObject::destroyed, [waiting] { delete waiting; });
    QObject::connect(failed, &LoadStateView::retry, failed, [failed] { failed->showLoading(); });
    QObject::connect(plain, &QAbstractButton::clicked, frame, [frame] { showPlain(frame); });
    QObject::connect(green, &QAbstractButton::clicked, frame, [frame] { showGreen(frame); });
    QObject::connect(withAction, &QAbstractButton::clicked, frame,
                     [frame] { showWithAction(frame); });
    QObject::connect(quiet, &QAbstractButton::clicked, frame,
                     [frame, waiting] { waiting->task = runFailing(frame, true); });
    QObject::connect(loud, &QAbstractButton::clicked, frame,
                     [frame, waiting] { waiting->task = runFailing(frame, false); });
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
