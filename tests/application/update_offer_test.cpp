// The update offer through the window: the start-up check and the sign-in
// page's both offer it, and the customer sees one dialog that one Esc closes.
#include "event_loop.h"
#include "process_wide_environment.h"

#include "application/exit_sequence.h"
#include "application/shell_ui.h"
#include "common/debouncer.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "models/app_state.h"
#include "providers/app_store.h"
#include "shell/app_links.h"
#include "shell/placeholder_page.h"
#include "shell/tray.h"
#include "shell/update_dialog.h"
#include "shell/window.h"
#include "ui_support/picker.h"
#include "ui_support/render.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace tw {
namespace {

const auto *const kUpdateOfferTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, Theme>);

class NoTrayHost : public TrayIconHost {
public:
    bool isSystemTrayAvailable() const override { return true; }
    void setIcon(const QIcon &) override {}
    void setToolTip(const QString &) override {}
    void setContextMenu(QMenu *) override {}
    void setVisible(bool) override {}
};

// The window's parts with nothing behind them but the navigator; the update
// check answers `offer`.
class UpdateOfferTest : public ::testing::Test {
protected:
    UpdateOfferTest()
        : window(WindowProps{})
        , store(Config{}, AppState::initial(900, 10))
        , tray(std::make_unique<NoTrayHost>())
        , linkServer(QStringLiteral("tw-update-offer-") +
                     QUuid::createUuid().toString(QUuid::Id128))
        , links(linkServer)
        , picker(nullptr, [] { return QString(); })
        , render(frames, debouncer)
        , exit(QList<ExitSequence::Step>{}, [] {}) {
        setSystemReducedMotion(true);
        navigator = new Navigator;
        navigator->setInitialPage(new PlaceholderPage(QStringLiteral("/")));
        window.setContent(navigator);
        window.show();
        test::drainEvents();
        ShellUi::Parts parts{window,
                             *navigator,
                             store,
                             tray,
                             links,
                             picker,
                             render,
                             exit,
                             [] { return false; },
                             [this]() -> QCoro::Task<UpdateCheck> {
                                 co_return UpdateCheck{offer, std::nullopt};
                             }};
        ui = std::make_unique<ShellUi>(std::move(parts));
    }
    ~UpdateOfferTest() override {
        ui.reset();
        setSystemReducedMotion(false);
    }
    // The update dialogs on the navigator now.
    int dialogsShown() {
        test::drainEvents();
        int shown = 0;
        for (UpdateDialog *dialog : window.findChildren<UpdateDialog *>())
            if (navigator->routeOf(dialog))
                ++shown;
        return shown;
    }
    bool dialogsBecome(int count) {
        return test::waitUntil([&] { return dialogsShown() == count; });
    }
    void pressEscape() {
        QTest::keyClick(navigator, Qt::Key_Escape);
        test::drainEvents();
    }

    Window window;
    Navigator *navigator = nullptr;
    AppStore store;
    Tray tray;
    AppLinkServer linkServer;
    LinkManager links;
    Picker picker;
    Debouncer debouncer;
    WidgetFrameGate frames;
    Render render;
    ExitSequence exit;
    std::unique_ptr<ShellUi> ui;
    Json offer{{"version", "9.9.9"}, {"body", "- fixes"}, {"download_url", ""}};
};

TEST_F(UpdateOfferTest, TheStartUpAndTheSignInPageOfferItOnceAndOneEscClosesIt) {
    // The start-up check, then the sign-in page's (ScreenShell::offerUpdate).
    auto startUp = ui->autoCheckUpdate();
    auto signIn = ui->checkUpdateResultHandle(offer, false);
    ASSERT_TRUE(dialogsBecome(1));
    EXPECT_TRUE(startUp.isReady() != signIn.isReady()) << "one of them shows nothing";
    pressEscape();
    ASSERT_TRUE(dialogsBecome(0)) << "one Esc and the offer is gone";
    EXPECT_TRUE(startUp.isReady() && signIn.isReady());

    // Found again in this run (a new sign-in page): not offered again.
    auto again = ui->checkUpdateResultHandle(offer, false);
    EXPECT_EQ(dialogsShown(), 0);
    EXPECT_TRUE(again.isReady());

    // The customer's own check shows it again, once.
    auto asked = ui->checkUpdate();
    ASSERT_TRUE(dialogsBecome(1));
    auto askedAgain = ui->checkUpdate();
    auto found = ui->checkUpdateResultHandle(offer, false);
    EXPECT_EQ(dialogsShown(), 1);
    pressEscape();
    ASSERT_TRUE(dialogsBecome(0));

    // A newer version found later in the run is offered.
    offer["version"] = "10.0.0";
    auto newer = ui->autoCheckUpdate();
    ASSERT_TRUE(dialogsBecome(1));
    pressEscape();
    ASSERT_TRUE(dialogsBecome(0));
}

} // namespace
} // namespace tw
