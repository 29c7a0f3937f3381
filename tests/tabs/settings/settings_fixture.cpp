/*
 * Puts one settings page into a window over a test harness and works it as a user would. show()
 * builds window, navigator and scaffold around the page; the other calls find rows by object name
 * and dialogs as the navigator's top route. Calls that act on the page end with flush(), so a test
 * can check the outcome on its next line. Delayed controller work is another matter: it needs
 * settleNow(), which fires the waiting timers early and waits until the controller is idle.
 */
#include "settings_fixture.h"

#include "l10n/app_localizations.h"
#include "widgets/input_dialog.h"
#include "widgets/toolkit_texts.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "common/debouncer.h"
#include "controller/apply_queue.h"
#include "controller/config_applier.h"
#include "controller/controller_runtime.h"
#include "controller/home_loading.h"
#include "event_loop.h"

namespace tw::test {

void flush() {
    // Several rounds, because handling one event can post the next. Deferred deletions are sent
    // explicitly, since processEvents() alone may leave them waiting, and closed dialogs would
    // still be found.
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

SettingsFixture::SettingsFixture(HarnessOptions options)
    : harness(std::move(options)) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
}

SettingsFixture::~SettingsFixture() {
    // The window goes first and its deferred deletions are flushed here, while the harness the
    // page was built on still exists.
    window.reset();
    flush();
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

void SettingsFixture::show(QWidget *page, const QString &title, int width) {
    // Replaces the window of an earlier call, and with it the navigator inside, so pointers to the
    // former page's widgets must not be used afterwards.
    window = std::make_unique<QWidget>();
    window->resize(width, 800);
    navigator = new Navigator(window.get());
    navigator->setGeometry(window->rect());
    CommonScaffold::Options options;
    options.body = page;
    options.title = title;
    frame = new CommonScaffold(options);
    navigator->setInitialPage(frame);
    window->show();
    flush();
}

void SettingsFixture::settleNow() {
    const auto firePending = [this] {
        bool pending = false;
        for (QTimer *timer : harness.debouncer().findChildren<QTimer *>()) {
            if (timer->isActive()) {
                // Restarted with no delay, so even an hour-long debounce fires on the next turn of
                // the event loop.
                timer->start(0);
                pending = true;
            }
        }
        return pending;
    };
    const bool idle = waitUntil([&] {
        ControllerParts &parts = harness.parts();
        // Fired timers can start new work, and that work new timers. The condition therefore holds
        // only once no timer was active and the runtime, the queue and the loading state are all
        // idle.
        return !firePending() && parts.runtime().backgroundWork() == 0 &&
               !parts.applier().queue().isRunning() && !parts.loading().isLoading();
    });
    EXPECT_TRUE(idle) << "the controller did not settle";
    harness.settle();
}

ListItem *SettingsFixture::row(const QString &name) const {
    QWidget *found = window->findChild<QWidget *>(name);
    if (!found)
        return nullptr;
    // The name may be on the row itself or on a widget around it. In the second case the first row
    // inside is taken.
    if (auto *item = qobject_cast<ListItem *>(found))
        return item;
    return found->findChild<ListItem *>();
}

void SettingsFixture::tap(ListItem *item) {
    EXPECT_NE(item, nullptr);
    if (!item)
        return;
    item->tap();
    flush();
}

ModalRoute *SettingsFixture::topModal() const {
    return navigator ? qobject_cast<ModalRoute *>(navigator->topRoute()) : nullptr;
}

QString SettingsFixture::messageTitle() const {
    auto *alert = dialog<AlertDialog>();
    return alert ? alert->titleLabel()->text() : QString();
}

QString SettingsFixture::messageText() const {
    auto *alert = dialog<AlertDialog>();
    if (!alert)
        return {};
    // The message is told from the other labels by its word wrap, and from the title by its
    // pointer.
    for (QLabel *label : alert->findChildren<QLabel *>())
        if (label != alert->titleLabel() && label->wordWrap())
            return label->text();
    return {};
}

void SettingsFixture::press(const QString &buttonText) {
    ModalRoute *top = topModal();
    ASSERT_NE(top, nullptr) << "no dialog to press " << buttonText.toStdString();
    for (QAbstractButton *button : top->content()->findChildren<QAbstractButton *>()) {
        if (button->text() == buttonText) {
            button->click();
            flush();
            return;
        }
    }
    FAIL() << "no button " << buttonText.toStdString();
}

void SettingsFixture::dismiss() {
    ModalRoute *top = topModal();
    ASSERT_NE(top, nullptr);
    // A point close to the corner, where the barrier is and a centred dialog is not.
    QTest::mouseClick(top->host(), Qt::LeftButton, {}, QPoint(3, 3));
    flush();
}

void SettingsFixture::submitInput(const QString &text) {
    auto *input = dialog<InputDialog>();
    ASSERT_NE(input, nullptr);
    input->field()->setText(text);
    QTest::keyClick(input->field(), Qt::Key_Return);
    flush();
}

void SettingsFixture::answer(std::optional<bool> value) {
    // No value means leaving without an answer, by the barrier, while false presses Cancel.
    if (!value)
        dismiss();
    else
        press(*value ? appLocalizations().confirm() : appLocalizations().cancel());
}

void SettingsFixture::acknowledge() {
    press(toolkitText(ToolkitText::ok));
}

} // namespace tw::test

#include "l10n/toolkit_locale.h"
#include "process_wide_environment.h"
#include "widgets/theme.h"

namespace {
// The kit's theme and Qt's translations (a page shown in each language),
// beside what the controller harness registers.
const auto *const kTheme = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::ToolkitTranslations, tw::Theme>);
} // namespace
