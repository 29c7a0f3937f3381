// bench-connections-page: the connections page as the customer sees it, in a
// window of its own, against the engine stand-in it starts. It polls once a
// second until the process is ended; the harness reads its CPU time.
#include "engine_session.h"

#include "base/process_wide.h"
#include "clash/clash_message.h"
#include "common/throttler.h"
#include "controller/engine_tools.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "pages/screen_context.h"
#include "tabs/tools/connections_tab.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <iostream>

namespace tw::bench {

namespace {

QCoro::Task<void> showPage(EngineSession &session, QWidget &window) {
    auto starting = session.start();
    co_await starting;
    auto initialising = session.init();
    co_await initialising;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page reaches the engine through the controller's facade, as in the app.
    ScreenContext context;
    context.engine = new EngineTools(session.core(), &window);
    layout->addWidget(new ConnectionsTab(context));
    window.resize(360, 800);
    window.show();
}

QCoro::Task<void> run(EngineSession &session, QWidget &window) {
    try {
        auto showing = showPage(session, window);
        co_await showing;
    } catch (const std::exception &e) {
        std::cerr << "bench-connections-page: " << e.what() << std::endl;
        QCoreApplication::exit(1);
    }
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    // A window on the display when there is one (the harness runs Xvfb).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::ClashMessage> messages;
    tw::ProcessWideInstance<tw::Throttler> throttle;
    tw::ProcessWideInstance<tw::Theme> appTheme;
    tw::bench::EngineSession session;
    QWidget window;
    QCoro::Task<void> running = tw::bench::run(session, window);
    return app.exec();
}
