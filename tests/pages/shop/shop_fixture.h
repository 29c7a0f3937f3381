#pragma once

// The shop's screens over the panel stand-in: a panel client signed in as the
// demo account, the app store over it, a window with a navigator whose first
// page stands for the account tab, "/home" registered as a plain page, every
// page clock a fake one that the test moves, a recording browser, a channel
// icon cache, and a log of the transient messages shown; the screen context
// holds them.

#include "../../panel/panel_standin_fixture.h"
#include "fake_page_clock.h"

#include "pages/screen_context.h"
#include "pages/shop/channel_icon_cache.h"
#include "panel/api_service.h"
#include "providers/app_store.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <ostream>

// Readable failures: QString as UTF-8 text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out) {
    *out << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace tw::test {

// The stand-in's order waiting for payment (¥199.00, status 0), and the order
// routes the tests watch.
inline const QString kWaitingOrder = QStringLiteral("2026121212000033");
inline const QString kCheckoutRoute = QStringLiteral("/api/v1/user/order/checkout");
inline const QString kCancelRoute = QStringLiteral("/api/v1/user/order/cancel");

// The text of the first QR code a decoder finds in the picture.
QString decodeQr(const QImage &picture);

// Every transient message shown while it exists, in order.
class MessageRecorder : public QObject {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    QStringList texts() const;
    QList<TransientMessage> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Stands in for the browser: the addresses it was asked to open.
class BrowserRecorder : public QObject {
    Q_OBJECT
public:
    BrowserRecorder();
    ~BrowserRecorder() override;
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url);
};

class ShopFixture {
public:
    explicit ShopFixture(QSize size = {1000, 700});
    ~ShopFixture();

    // Moves every page clock made so far on by `ms`.
    void advance(int ms);
    // Delivers queued events and finished transitions.
    void flush();
    // Waits (at most a safety limit) for the condition, delivering events.
    bool waitFor(const std::function<bool()> &condition);
    // The widget of the route on top of the navigator.
    QWidget *topHost() const;
    template <class T> T *topOf() const {
        QWidget *host = topHost();
        if (!host)
            return nullptr;
        if (auto *self = qobject_cast<T *>(host))
            return self;
        return host->findChild<T *>();
    }
    bool homeShown() const;
    // The account's payment counter.
    int paymentCounter() const;

    PanelStandin &panel;
    ApiService api;
    std::unique_ptr<AppStore> store;
    ChannelIconCache icons;
    // The shop's parts of the screen context: the client, the store, the
    // fake clocks, the routes of appRoutes(), the browser, the icon cache.
    ScreenContext context;
    QList<QPointer<FakePageClock>> clocks;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QWidget *root = nullptr;
    MessageRecorder messages;
    BrowserRecorder browser;
};

} // namespace tw::test
