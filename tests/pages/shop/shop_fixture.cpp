#include "shop_fixture.h"

#include "log/spawn_logged.h"
#include "models/route_names.h"
#include "providers/account_states.h"
#include "shell/app_routes.h"
#include "shell/web_url.h"

#include "event_loop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QVBoxLayout>

#include <zbar.h>

namespace tw::test {

// Gives the text of the first symbol found, or an empty string when the scan finds none.
QString decodeQr(const QImage &picture) {
    // zbar's C interface lives in its namespace when included from C++.
    using namespace zbar;
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    // QImage pads each row to a multiple of four bytes, but zbar expects rows without gaps. A row
    // 101 pixels wide takes 104 bytes, so only the first 101 are copied; passing the padding on
    // would shift every later row.
    for (int y = 0; y < gray.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, unsigned(gray.width()), unsigned(gray.height()));
    // With no cleanup handler zbar does not free the buffer, so bytes must outlive the scan.
    zbar_image_set_data(image, bytes.constData(), unsigned(bytes.size()), nullptr);
    QString text;
    if (zbar_scan_image(scanner, image) > 0)
        if (const zbar_symbol_t *symbol = zbar_image_first_symbol(image))
            text = QString::fromUtf8(zbar_symbol_get_data(symbol),
                                     int(zbar_symbol_get_data_length(symbol)));
    // The symbol's data belongs to the image, so it is destroyed only after the text has been
    // copied out.
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}

// A filter on the application object sees events for all widgets, so messages are caught on
// whatever page they appear.
MessageRecorder::MessageRecorder() {
    qApp->installEventFilter(this);
}

MessageRecorder::~MessageRecorder() {
    qApp->removeEventFilter(this);
}

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const TransientMessage &message : shown)
        out << message.text;
    return out;
}

bool MessageRecorder::eventFilter(QObject *watched, QEvent *event) {
    // A message shows again with its page (a dialog hides the page under
    // it): each one counts once.
    if (event->type() == QEvent::Show)
        if (auto *view = qobject_cast<TransientMessageView *>(watched))
            if (!view->property("shopSeen").toBool()) {
                // The mark sits on the view itself and goes away with it, so a new view is counted
                // even if it shows the same text.
                view->setProperty("shopSeen", true);
                shown.append(view->message());
            }
    // The event is only watched; returning true would keep it from the widget.
    return false;
}

// Qt calls the handler by its name, "open", so renaming that method means changing this string
// too. Handlers are set per scheme for the whole process, so a second recorder would take over
// from the first.
BrowserRecorder::BrowserRecorder() {
    for (const char *scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

BrowserRecorder::~BrowserRecorder() {
    for (const char *scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void BrowserRecorder::open(const QUrl &url) {
    opened << url;
}

ShopFixture::ShopFixture(QSize size)
    : panel(PanelStandin::instance()) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    panel.reset();
    api.updateBaseUrl(panel.api());
    run(api.login(panel.demoEmail(), panel.demoPassword()));
    // After the sign-in: a change of token sets the payment counter back.
    store = std::make_unique<AppStore>(Config{}, AppState::initial(size.width(), 10), &api);
    context.api = &api;
    context.store = store.get();
    // The list holds guarded pointers, so a clock deleted along with its owner turns null instead
    // of dangling.
    context.makeClock = [this](QObject *owner) -> PageClock * {
        auto *clock = new FakePageClock(owner);
        clocks << clock;
        return clock;
    };
    context.routes.resetTo = [](const QWidget *from, const QString &route) {
        spawnLogged(ignoringResult(appRoutes().resetTo(from, route)),
                    QStringLiteral("opening ") + route + QStringLiteral(" as the only page"));
    };
    context.shell.openUrl = [](const QUrl &url, const QString &what) {
        return openWebUrl(url, what);
    };
    context.channelIcons = &icons;
    appRoutes().registerPage(routes::kHome, [](const QVariant &, QWidget *parent) {
        auto *home = new QLabel(QStringLiteral("home"), parent);
        home->setObjectName(QStringLiteral("home"));
        return static_cast<QWidget *>(home);
    });
    window = std::make_unique<QWidget>();
    window->resize(size);
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    navigator = new Navigator(window.get());
    layout->addWidget(navigator);
    root = new QLabel(QStringLiteral("account"));
    root->setObjectName(QStringLiteral("account"));
    navigator->setInitialPage(root);
    window->show();
    // F5 goes to the active window's loading page.
    QApplication::setActiveWindow(window.get());
    flush();
}

// The window and its pages go first, and their remaining events are run while the store and the
// API they use still exist.
ShopFixture::~ShopFixture() {
    window.reset();
    drainEvents();
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

int ShopFixture::paymentCounter() const {
    return store->account().paymentSuccess().get();
}

// A clock made during this call is not in the copy and first moves at the next call. Advancing one
// clock may also delete another, hence the null check.
void ShopFixture::advance(int ms) {
    // A delay may make a clock (the message after "/home"): walk a copy.
    const QList<QPointer<FakePageClock>> now = clocks;
    for (const QPointer<FakePageClock> &clock : now)
        if (clock)
            clock->advance(ms);
    flush();
}

// processEvents alone can leave deferred deletions waiting, so they are sent explicitly. Deleting
// an object may post more work, which the further rounds pick up.
void ShopFixture::flush() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The result is taken before the flush, so it tells whether the condition was met during the wait.
bool ShopFixture::waitFor(const std::function<bool()> &condition) {
    const bool met = waitUntil(condition);
    flush();
    return met;
}

QWidget *ShopFixture::topHost() const {
    Route *top = navigator->topRoute();
    return top ? top->host() : nullptr;
}

// Home must be the only route; a home page opened on top of others does not count.
bool ShopFixture::homeShown() const {
    const QList<Route *> routes = navigator->routes();
    return routes.size() == 1 && routes.front()->host() &&
           routes.front()->host()->findChild<QWidget *>(QStringLiteral("home"));
}

} // namespace tw::test
