#pragma once

// The server selector on the dashboard: the group in use (a GLOBAL group
// first), its chosen server and that server's delay chip; a tap opens the
// server sheet (the proxies view, renew and latency test with a status
// strip) while the subscription is valid, else a red alert that offers the
// plans page. It also keeps a GLOBAL group from resting on DIRECT or REJECT.

#include "models/clash_runtime.h"
#include "pages/screen_context.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/proxies/proxies_tab.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace tw {

class BusySpinner;
class CommonCard;
class EmojiText;
class IconButton;
namespace reactive {
template <class T> class Computed;
}

// What the server sheet remembers while the app runs: the group it opened at
// last and the scroll offset of each group's page. The app keeps one for
// every dashboard it builds.
struct ServerSheetMemory {
    std::optional<QString> lastGroupName;
    QHash<QString, double> scrollPositions;
};

class ServerSheet;

class ServerSelector : public QWidget {
    Q_OBJECT
public:
    // What the selector reaches itself: the store (the groups, the delays,
    // the subscription), the proxy choices and the controller (to show the
    // plans page), and the parts of the proxies view its sheet holds.
    struct Parts {
        AppStore *store = nullptr;
        ProxySelection *proxies = nullptr;
        AppController *controller = nullptr;
        ProxiesTab::Parts sheet;

        Parts(const ScreenContext &context)
            : store(context.store)
            , proxies(context.proxies)
            , controller(context.controller)
            , sheet(context) {}
    };

    // `memory` and `controller` outlive the selector.
    ServerSelector(const Parts &parts, ServerSheetMemory &memory, DashboardController &controller,
                   QWidget *parent = nullptr);
    ~ServerSelector() override;

    QString shownGroup() const { return m_group; }
    QString lineText() const;
    // The chip's text, empty without a chip.
    QString chipText() const;
    CommonCard *card() const { return m_card; }
    ServerSheet *openSheet() const;

    void onTapped();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void rebindDelay(const QString &proxy, const std::optional<QString> &testUrl);
    void fixGlobalGroup();
    void showSubscriptionAlert();
    void showProxiesSheet();

    AppStore *m_store;
    ProxySelection *m_proxies;
    AppController *m_app;
    ProxiesTab::Parts m_sheetParts;
    ServerSheetMemory &m_memory;
    DashboardController &m_controller;
    CommonCard *m_card;
    QLabel *m_caption;
    EmojiText *m_line;
    QLabel *m_chip;
    QString m_group;
    QString m_selected;
    std::shared_ptr<reactive::Computed<std::optional<QString>>> m_selectedMember;
    std::shared_ptr<reactive::Computed<std::optional<int>>> m_delayMember;
    std::optional<int> m_delay;
    QString m_boundGroup;
    QString m_boundProxy;
    bool m_fixScheduled = false;
    QPointer<ServerSheet> m_sheet;
};

// The sheet's status strip: the last message in its type's colour (text,
// icon or, while in progress, a turning spinner, a tinted band with a line
// above). Painted, not styled: a style sheet would restore the first
// message's text colour on every later message.
class SheetStatusStrip : public QWidget {
    Q_OBJECT
public:
    explicit SheetStatusStrip(QWidget *parent = nullptr);
    void showMessage(const SheetMessage &message);
    QColor colour() const { return m_colour; }
    QLabel *textLabel() const { return m_text; }
    QLabel *iconView() const { return m_icon; }
    BusySpinner *spinner() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon;
    BusySpinner *m_spinner;
    QLabel *m_text;
    QColor m_colour;
};

// The server sheet's body: header with renew, latency test and close, the
// proxies view, the status strip. Each action runs once at a time.
class ServerSheet : public QWidget {
    Q_OBJECT
public:
    // The renewal and the latency test are `controller`'s, which outlives the sheet.
    ServerSheet(DashboardController &controller, QWidget *proxiesView, QWidget *parent = nullptr);

    IconButton *renewButton() const { return m_renew; }
    IconButton *latencyButton() const { return m_latency; }
    IconButton *closeButton() const { return m_close; }
    std::optional<SheetMessage> message() const { return m_message; }
    void showMessage(const SheetMessage &message);

signals:
    void closeRequested();

private:
    void draw();

    DashboardController &m_controller;
    int m_messagesDrawn = 0;
    IconButton *m_renew;
    IconButton *m_latency;
    IconButton *m_close;
    SheetStatusStrip *m_strip;
    std::optional<SheetMessage> m_message;
};

} // namespace tw
