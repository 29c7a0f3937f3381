// bench-home: how long the UI thread is held when the home page switches
// pages (the controller's toPage, the page view, the navigation and the
// title, drawn) and when the window crosses 600 px (rail to bar and back),
// against the bare cost of building and drawing one plain page of the same
// size. A switch may cost at most 16 ms (one frame) beyond that baseline.
#include "bench_rows.h"
#include "controller_session.h"

#include "base/process_wide.h"
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "pages/home_page.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/placeholder_page.h"
#include "system/pinyin.h"
#include "widgets/navigator.h"
#include "widgets/page_controller.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>

namespace tw::bench {

namespace {

constexpr double kFrameMs = 16;

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Runs `step`, lets the events it caused run and draws the window.
double timed(QWidget &window, const std::function<void()> &step) {
    QElapsedTimer clock;
    clock.start();
    step();
    settle();
    window.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

void printCompared(const QString &name, const Runs &app, const Runs &base) {
    const double ratio = base.median() > 0 ? app.median() / base.median() : 0;
    const bool met = app.median() <= base.median() + kFrameMs;
    const QString line = QStringLiteral("row\t%1\t%2\t%3\t%4\t%5\t%6\n")
                             .arg(name, msText(app), msText(base),
                                  QString::number(ratio, 'f', 2) + QStringLiteral("x"),
                                  QStringLiteral("<= baseline + 16 ms"),
                                  met ? QStringLiteral("met") : QStringLiteral("not met"));
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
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
    HomePage::Deps deps{store, session.controller(), pages, {}};
    deps.checkSubscription = false;
    navigator->setInitialPage(new HomePage(std::move(deps)));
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
    printCompared(QStringLiteral("home: page switch"), switches, baseline);
    printCompared(QStringLiteral("home: crossing 600 px (rail and bar)"), crossings, baseline);
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TIDEWELL_REDUCED_MOTION", "1"); // switches jump: the frames are the measure
    QApplication app(argc, argv);
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::ClashMessage> messages;
    tw::ProcessWideInstance<tw::other::PinyinConverter> pinyin;
    tw::ProcessWideInstance<tw::Theme> appTheme;
    try {
        return tw::bench::run();
    } catch (const std::exception &e) {
        std::cerr << "bench-home: " << e.what() << std::endl;
        return 1;
    }
}
