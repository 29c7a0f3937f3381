// Routes: a page pushed in mobile form (slide with edge shadow) or in the
// wide form (fade); the pushed page has the frame's back button.

#include "gallery.h"

#include "base/process_wide.h"
#include "widgets/base_navigator.h"
#include "widgets/buttons.h"
#include "widgets/scaffold.h"

#include <QLabel>

namespace {

using namespace tw;

// Builds one page of a stack that can grow without end. The next page is made inside the click
// handler, not here, so the recursion advances one level per press.
QWidget *pushedPage(int depth) {
    auto *status = new QLabel(QStringLiteral("Page %1").arg(depth));
    auto *again = new FilledButton(QStringLiteral("Push another page"));
    auto *back = new TextButton(QStringLiteral("Close with the value %1").arg(depth));
    auto *body = gallery::column({status, again, back});
    CommonScaffold::Options options;
    options.body = body;
    options.title = QStringLiteral("Pushed page %1").arg(depth);
    auto *frame = new CommonScaffold(options);
    QObject::connect(again, &QAbstractButton::clicked, frame, [frame, depth] {
        // Nobody waits: the value shows how closing reports one.
        QCoro::Task<std::optional<int>> ignored =
            BaseNavigator::push<int>(frame, pushedPage(depth + 1));
    });
    // The depth is an int, matching the push<int> that opened the page. Closing the third page
    // this way therefore gives 3 to the code that pushed it.
    QObject::connect(back, &QAbstractButton::clicked, frame,
                     [frame, depth] { closeRoute(frame, depth); });
    return frame;
}

// Keeps the running coroutine between clicks. It is a plain struct without a QObject parent, so
// routesPage ties its deletion to the frame's destroyed signal.
struct Demo {
    QLabel *result = nullptr;
    std::optional<QCoro::Task<void>> waiting;
};

// Pushes the first page in the given form, then waits for it to close and writes the outcome to
// the label. Only the first page's value arrives here; pages pushed on top of it report to their
// own push.
[[nodiscard]] QCoro::Task<void> pushAndReport(QWidget *from, QLabel *result, ViewMode mode) {
    // Declared outside the block because the task has to outlive the override of the view mode,
    // which ends with the block.
    std::optional<QCoro::Task<std::optional<int>>> pushing;
    {
        // The form is chosen at the push.
        const ProcessWideInstance<ViewModeSource> chosen([mode] { return mode; });
        pushing = BaseNavigator::push<int>(from, pushedPage(1));
    }
    QCoro::Task<std::optional<int>> pending = std::move(*pushing);
    const std::optional<int> value = co_await pending;
    // An empty optional means the page was closed without a value. Closing page 1 with its own
    // button gives "Closed with 1".
    result->setText(value ? QStringLiteral("Closed with %1").arg(*value)
                          : QStringLiteral("Closed without a value"));
}

QWidget *routesPage(QWidget *parent) {
    auto *result = new QLabel(QStringLiteral("—"));
    auto *mobile = new FilledButton(QStringLiteral("Push (mobile: slide)"));
    auto *wide = new FilledButton(QStringLiteral("Push (wide: fade)"));
    auto *frame =
        gallery::framed(QStringLiteral("Routes"), gallery::column({mobile, wide, result}), parent);
    auto *demo = new Demo{result, {}};
    QObject::connect(frame, &QObject::destroyed, [demo] { delete demo; });
    QObject::connect(mobile, &QAbstractButton::clicked, frame, [frame, demo] {
        // Storing the task replaces the one from an earlier click, so the demo holds one at a
        // time.
        demo->waiting = pushAndReport(frame, demo->result, ViewMode::mobile);
    });
    QObject::connect(wide, &QAbstractButton::clicked, frame, [frame, demo] {
        demo->waiting = pushAndReport(frame, demo->result, ViewMode::desktop);
    });
    return frame;
}

TW_GALLERY_PAGE(
    routes, 60, "Routes",
    [](tw::gallery::PageContext &context) { return routesPage(context.parent); },
    gallery::Shot{
        QStringLiteral("pushed"), [](QWidget *page) {
            // The mobile form, whose slide shows the drift and the shadow.
            const ProcessWideInstance<ViewModeSource> mobile([] { return ViewMode::mobile; });
            // The override lasts until this function returns, so the push happens while the mobile
            // mode is in force. No inner block is needed, as nothing is awaited here.
            QCoro::Task<std::optional<int>> ignored = BaseNavigator::push<int>(page, pushedPage(1));
        }});

} // namespace
