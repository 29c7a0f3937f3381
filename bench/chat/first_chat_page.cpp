#include "first_chat_page.h"

#include "figures.h"
#include "page_bench.h"
#include "panel_standin_process.h"
#include "proc_stats.h"
#include "ui_probe.h"

#include "base/process_wide.h"
#include "common/page_clock.h"
#include "pages/chat/chat_runtime.h"
#include "pages/chat/crisp_chat_controller.h"
#include "pages/chat/customer_service_page.h"
#include "pages/chat/open_customer_service.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "panel/panel_settings.h"
#include "widgets/base_navigator.h"
#include "widgets/navigator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace tw::bench {

namespace {

constexpr int kLoadLimitMs = 120000;

// Notes when anything inside the route on top (above the first page) is
// first painted after `arm`.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(Navigator &navigator)
        : m_navigator(navigator) {
        // Filters the whole application, because the widgets to be watched do not exist yet when
        // the clock starts.
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Call it right before a push: paintedMs() and elapsedMs() both count from here, and an
    // earlier paint is forgotten.
    void arm() {
        m_paintedMs.reset();
        m_clock.start();
    }
    std::optional<double> paintedMs() const { return m_paintedMs; }
    double elapsedMs() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // With only the first page on the stack a paint does not count, so a repaint of that page
        // cannot end the timing.
        if (event->type() == QEvent::Paint && !m_paintedMs && watched->isWidgetType() &&
            m_navigator.routes().size() > 1) {
            const QWidget *host = m_navigator.topRoute()->host();
            const auto *widget = static_cast<QWidget *>(watched);
            // The filter runs before the widget handles the event, so this is the time at which
            // the first paint begins.
            if (host && (widget == host || host->isAncestorOf(widget)))
                m_paintedMs = elapsedMs();
        }
        return false;
    }

private:
    Navigator &m_navigator;
    QElapsedTimer m_clock;
    std::optional<double> m_paintedMs;
};

struct Helpers {
    long kib = 0;
    int count = 0;
};

std::string fileText(const std::string &path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The web engine's helper processes under this one (the zygote's renderers
// are its children), by their program name.
void addHelpers(pid_t parent, Helpers &helpers) {
    for (const pid_t child : childProcesses(parent)) {
        // Linux cuts the name in comm to 15 characters, which is why "QtWebEngineProcess" is
        // looked for in its short form. rfind() from position 0 tests the prefix only and so
        // ignores the newline at the end of the file.
        if (fileText("/proc/" + std::to_string(child) + "/comm").rfind("QtWebEngineProc", 0) == 0) {
            // A process whose memory cannot be read adds 0 but is still counted.
            helpers.kib += residentKib(child).value_or(0);
            ++helpers.count;
        }
        // Goes down whatever the child's name is, since a helper may sit below a process that is
        // not one.
        addHelpers(child, helpers);
    }
}

Helpers engineHelpers() {
    Helpers helpers;
    addHelpers(getpid(), helpers);
    return helpers;
}

// The maps file lists the libraries mapped into this process, so this tells whether the engine's
// library is loaded at the moment of the call.
bool engineMapped() {
    return fileText("/proc/self/maps").find("libQt6WebEngineCore") != std::string::npos;
}

long ownResidentKib() {
    return residentKib(getpid()).value_or(0);
}

// The program's resident memory in its two parts: anonymous (heaps, the
// engine's own allocations) and file-backed (the pages of mapped libraries
// that were touched, which stay as long as the libraries are mapped).
void printResidentParts(const std::string &when) {
    const std::string status = fileText("/proc/self/status");
    printFigure(std::cout, "rss-anon-" + when + "-kib",
                static_cast<double>(kibField(status.c_str(), "RssAnon").value_or(0)));
    printFigure(std::cout, "rss-file-" + when + "-kib",
                static_cast<double>(kibField(status.c_str(), "RssFile").value_or(0)));
}

struct Opening {
    double coverMs = 0;
    double loadedMs = 0;
    double stallMs = 0;
    double busyMs = 0;
};

// The chat page pushed as the headset button pushes it, until drawn and
// until its chat has loaded; left open.
Opening openChat(Navigator &navigator, QWidget &first, PaintWatch &watch,
                 const ScreenContext &context) {
    UiProbe probe;
    // The probe and the clock start before the push, so work done inside openCustomerService()
    // itself is counted.
    probe.start();
    watch.arm();
    openCustomerService(&first, context);
    CustomerServicePage *page = nullptr;
    // The page is looked up on each pass until it is found, since its route may appear later than
    // the call. The paint is part of the condition too, so paintedMs() holds a value once the wait
    // succeeds.
    const bool loaded = waitFor(
        [&] {
            if (!page && navigator.routes().size() > 1)
                page = navigator.topRoute()->host()->findChild<CustomerServicePage *>();
            return watch.paintedMs() && page && page->chatController() &&
                   page->chatController()->state() == ChatLoadingState::loaded;
        },
        kLoadLimitMs);
    probe.stop();
    if (!loaded)
        throw std::runtime_error(!page ? "the chat page did not open"
                                       : "the chat page did not load: " +
                                             page->errorMessage()
                                                 .value_or(QStringLiteral("no error shown"))
                                                 .toStdString());
    // The loaded time is read when the wait returns, so it is the moment the state was noticed
    // rather than the change itself.
    return {*watch.paintedMs(), watch.elapsedMs(), probe.maxLateMs(), probe.maxBusyMs()};
}

void closeTop(Navigator &navigator) {
    closeRoute(navigator.topRoute()->host());
    // The next opening takes a second route for its own page, so the old one must be gone before
    // the run goes on.
    if (!waitFor([&] { return navigator.routes().size() == 1; }, 10000))
        throw std::runtime_error("the chat page did not close");
}

} // namespace

int measureFirstChatPage() {
    // Declared first and so destroyed last, after the services and pages that use its address.
    PanelStandinProcess standin;
    // The provider pages the stand-in plays, as scripts/run.sh points the app at them.
    qputenv("TIDEWELL_CRISP_EMBED_ORIGIN", standin.base().toUtf8());
    qputenv("TIDEWELL_CRISP_CLIENT_ORIGIN", standin.base().toUtf8());
    ProcessWideInstance<ApiService> api;
    ProcessWideInstance<ConfigService> config(api.get());
    // The configuration service takes the API service in its constructor, so the link back can be
    // set only once both exist.
    api->setConfigService(config.get());
    PanelSettings settings;
    settings.configSources = {standin.base() + QStringLiteral("/config.b64")};
    config->setSettings(settings);
    // The configuration is at hand, as after the app's start.
    QCoro::waitFor(config->fetchConfig());
    // The chat pages' part of the app's screen context.
    ChatRuntime chat;
    ScreenContext context;
    context.config = config.get();
    context.makeClock = [](QObject *owner) { return new PageClock(owner); };
    context.shell.openUrl = [](const QUrl &, const QString &) { return false; };
    context.chat = &chat;

    // Declared after the services and the chat runtime, so the window and its pages are destroyed
    // before them.
    QWidget window;
    window.resize(1000, 700);
    auto *navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    auto *first = new QLabel(QStringLiteral("Sign in"));
    navigator->setInitialPage(first);
    window.show();
    // Time for the window's own first drawing, which would otherwise add to the baseline.
    pump(500);
    PaintWatch watch(*navigator);

    // The baseline: a plain page pushed the same way.
    watch.arm();
    auto *plain = new QLabel(QStringLiteral("A plain page"));
    auto pushing = navigator->pushRoute(BaseNavigator::routeFor(navigator, plain));
    Q_UNUSED(pushing);
    if (!waitFor([&] { return watch.paintedMs().has_value(); }, 10000))
        throw std::runtime_error("the plain page was not drawn");
    // The cost of any push: if this is 40 and cover-ms is 340, the chat page itself accounts for
    // 300.
    printFigure(std::cout, "plain-cover-ms", *watch.paintedMs());
    closeTop(*navigator);
    pump(500);

    // A 1 here means the engine's library was loaded before the chat page, so its loading is not
    // part of the first opening.
    printFigure(std::cout, "engine-mapped-before", engineMapped() ? 1 : 0);
    printFigure(std::cout, "rss-before-kib", static_cast<double>(ownResidentKib()));
    printResidentParts("before");
    const Opening firstOpen = openChat(*navigator, *first, watch, context);
    printFigure(std::cout, "cover-ms", firstOpen.coverMs);
    printFigure(std::cout, "loaded-ms", firstOpen.loadedMs);
    printFigure(std::cout, "open-stall-ms", firstOpen.stallMs);
    printFigure(std::cout, "open-busy-ms", firstOpen.busyMs);
    // The page gets two seconds to settle, so memory taken shortly after loading is in the
    // figures.
    pump(2000);
    const Helpers open = engineHelpers();
    printFigure(std::cout, "rss-open-kib", static_cast<double>(ownResidentKib()));
    printResidentParts("open");
    printFigure(std::cout, "helpers-open-kib", static_cast<double>(open.kib));
    printFigure(std::cout, "helpers-open-count", open.count);

    closeTop(*navigator);
    // Leaves the helpers time to exit; a helpers-closed-count above 0 means that some outlived the
    // page by three seconds.
    pump(3000);
    const Helpers closed = engineHelpers();
    printFigure(std::cout, "rss-closed-kib", static_cast<double>(ownResidentKib()));
    printResidentParts("closed");
    printFigure(std::cout, "helpers-closed-kib", static_cast<double>(closed.kib));
    printFigure(std::cout, "helpers-closed-count", closed.count);
    printFigure(std::cout, "engine-mapped-closed", engineMapped() ? 1 : 0);

    // What the first opening left loaded is used again here, so the drop from cover-ms and
    // loaded-ms shows the share paid only once.
    const Opening again = openChat(*navigator, *first, watch, context);
    printFigure(std::cout, "again-cover-ms", again.coverMs);
    printFigure(std::cout, "again-loaded-ms", again.loadedMs);
    closeTop(*navigator);
    settle();
    return 0;
}

} // namespace tw::bench
