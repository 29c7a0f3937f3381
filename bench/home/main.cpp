// bench-home: how long the UI thread is held when the home page switches
// pages (the controller's toPage, the page view, the navigation and the
// title, drawn) and when the window crosses 600 px (rail to bar and back),
// against the bare cost of building and drawing one plain page of the same
// size. A switch may cost at most 16 ms (one frame) beyond that baseline.
#include "controller_session.h"
#include "page_bench.h"

#include "common/page_clock.h"
#include "pages/home/home_page.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/placeholder_page.h"
#include "widgets/navigator.h"
#include "widgets/page_controller.h"

#include <QWidget>

namespace tw::bench {

namespace {

constexpr double kFrameMs = 16;

void printAgainstPlainPage(const QString &name, const Runs &app, const Runs &base) {
    printCompared(name, app, base, QStringLiteral("<= baseline + 16 ms"),
                  app.median() <= base.median() + kFrameMs);
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int rounds = pace == Pace::full ? 20 : pace == Pace::quick ? 6 : 1;
    ControllerSession session;
    AppStore &store = session.store();
    PageController pages;
    QWidget window;
    window.resize(1280, 800);
    auto *navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    ScreenContext context;
    context.store = &store;
    context.controller = &session.controller();
    context.proxies = &session.proxies();
    context.shell.pages = &pages;
    context.makeClock = [](QObject *owner) { return new PageClock(owner); };
    navigator->setInitialPage(new HomePage(context, false));
    window.show();
    settle();

    Runs baseline, switches, crossings;
    const int items = int(store.derived().currentNavigationsState().get().value.size());
    for (int round = 0; round < rounds; ++round) {
        baseline.values << timed(window, [&window] {
            auto *plain = new PlaceholderPage(QStringLiteral("/bench"), &window);
            plain->setGeometry(window.rect());
            plain->show();
            plain->repaint();
            delete plain;
        });
        for (int i = 0; i < items; ++i)
            switches.values << timed(window, [&session, i] { session.controller().toPage(i); });
        for (const int width : {400, 1280}) {
            crossings.values << timed(window, [&] {
                store.viewWidth().set(width);
                window.resize(width, 800);
                navigator->setGeometry(window.rect());
            });
        }
    }
    printAgainstPlainPage(QStringLiteral("home: page switch"), switches, baseline);
    printAgainstPlainPage(QStringLiteral("home: crossing 600 px (rail and bar)"), crossings,
                          baseline);
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    return tw::bench::runPageBench("bench-home", argc, argv, tw::bench::run);
}
