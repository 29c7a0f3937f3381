// bench-proxies-view: how long the UI thread is held, and how long each frame
// takes to paint, while the proxies view shows a profile of 5,000 proxies in
// 50 groups: opening it, visiting every tab, scrolling every page and testing
// every group's delays through the engine stand-in. A precise 5 ms timer
// measures the stalls. Goals: no stall over 50 ms, no frame over 16 ms.
//
// bench-editor-typing: the same profile's text in the editor, typed into:
// each keystroke with its repaint. Goal: none over 50 ms.
#include "controller_session.h"
#include "page_bench.h"
#include "ui_probe.h"

#include "pages/editor/code_editor.h"
#include "pages/editor/editor_page.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "providers/state_families.h"
#include "tabs/proxies/proxies_tab.h"
#include "tabs/proxies/proxy_group_view.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTabBar>

#include <QCoro/QCoroTask>

namespace tw::bench {

namespace {

constexpr int kGroups = 50;
// Keep this a multiple of kGroups: the division in fiftyGroups drops a remainder, and those
// proxies would be in no group.
constexpr int kProxies = 5000;

// Builds the profile as YAML text. Groups refer to proxies by name, so the "node N" spelling must
// be the same in both loops.
QByteArray fiftyGroups() {
    QByteArray text = "mode: rule\nproxies:\n";
    for (int i = 0; i < kProxies; ++i)
        text += "  - {name: \"node " + QByteArray::number(i) + "\", type: ss, server: n" +
                QByteArray::number(i) + ".test, port: 443, cipher: aes-256-gcm, password: p}\n";
    text += "proxy-groups:\n";
    const int perGroup = kProxies / kGroups;
    for (int g = 0; g < kGroups; ++g) {
        text +=
            "  - name: \"Group " + QByteArray::number(g) + "\"\n    type: select\n    proxies: [";
        // Each group takes the next 100 proxies: group 0 lists node 0 to node 99, group 49 lists
        // node 4900 to node 4999. The comma goes in front of each name but the first.
        for (int i = 0; i < perGroup; ++i)
            text += (i ? ", \"node " : "\"node ") + QByteArray::number(g * perGroup + i) + "\"";
        text += "]\n";
    }
    text += "rules:\n  - MATCH,Group 0\n";
    return text;
}

// Each round builds a new window, tab and offset map, and adds one value to each series: the
// longest stall and the slowest paint of that round. The session is shared, so later rounds run
// against a store that earlier delay tests have already been through.
int runProxiesView(ControllerSession &session, int rounds) {
    AppStore &store = session.store();
    Runs stalls, frames;
    for (int round = 0; round < rounds; ++round) {
        UiProbe probe;
        // Started before the window is built, so that the cost of opening the view counts as a
        // possible stall.
        probe.start();
        double worstFrame = 0;
        QWidget window;
        window.resize(1280, 800);
        auto *navigator = new Navigator(&window);
        navigator->setGeometry(window.rect());
        ProxiesTab::OffsetMap offsets;
        ScreenContext context;
        context.store = &store;
        context.controller = &session.controller();
        context.proxies = &session.proxies();
        auto *view = new ProxiesTab(context, offsets);
        navigator->setInitialPage(view);
        window.show();
        pump(20);
        worstFrame = std::max(worstFrame, paintTime(window));
        const int tabs = view->tabBar()->count();
        for (int i = 0; i < tabs; ++i) {
            view->tabBar()->setCurrentIndex(i);
            pump(10);
            worstFrame = std::max(worstFrame, paintTime(window));
            if (ProxyGroupView *page = view->currentPage()) {
                QScrollBar *bar = page->verticalScrollBar();
                // At most 12 steps of 96, so a long page is scrolled by 1152 at the most; a short
                // one stops at the end of its bar.
                for (int step = 0; step < 12 && bar->value() < bar->maximum(); ++step) {
                    bar->setValue(bar->value() + 96);
                    QApplication::processEvents();
                    worstFrame = std::max(worstFrame, paintTime(window));
                }
            }
        }
        for (const QString &group : store.derived().proxiesSelectorState().get().groupNames) {
            const ProxyGroupSelectorState state =
                store.families().proxyGroupSelectorState(group)->get();
            // Waits in a nested event loop, so timers keep firing and the probe can see stalls
            // during the test. The groups are tested one after another, with a paint after each.
            QCoro::waitFor(session.proxies().delayTest(state.proxies, state.testUrl));
            QApplication::processEvents();
            worstFrame = std::max(worstFrame, paintTime(window));
        }
        // Gives work still queued by the last test time to run while the probe is on.
        pump(20);
        probe.stop();
        stalls.values << probe.maxLateMs();
        frames.values << worstFrame;
    }
    // The goals are held against the maximum over the rounds, so one bad round is enough to miss
    // them.
    printRow(QStringLiteral("proxies-view: 5,000 proxies in 50 groups (longest stall)"),
             msText(stalls), QStringLiteral("stall <= 50 ms"), stalls.max() <= 50);
    printRow(QStringLiteral("proxies-view: longest frame paint"), msText(frames),
             QStringLiteral("frame <= 16 ms"), frames.max() <= 16);
    return 0;
}

// Types into the middle of the large profile and keeps the slowest keystroke of each round. It
// works on the text alone and needs no ControllerSession.
int runEditorTyping(int rounds) {
    const QString text = QString::fromUtf8(fiftyGroups());
    Runs keys;
    for (int round = 0; round < rounds; ++round) {
        QWidget window;
        window.resize(1280, 800);
        auto *navigator = new Navigator(&window);
        navigator->setGeometry(window.rect());
        EditorPage::Options options;
        options.title = QStringLiteral("bench");
        options.content = text;
        // The co_return makes this lambda a coroutine that finishes at once, so saving does
        // nothing.
        options.onSave = [](QWidget *, QString) -> QCoro::Task<void> { co_return; };
        // The editor reaches nothing outside itself.
        auto *page = new EditorPage(ScreenContext{}, std::move(options));
        navigator->setInitialPage(page);
        window.show();
        pump(20);
        CodeEditor *editor = page->editor();
        editor->setFocus();
        QTextCursor cursor = editor->textCursor();
        // Half way in, so that there is a lot of text both before and after the place being
        // edited.
        cursor.setPosition(text.size() / 2);
        editor->setTextCursor(cursor);
        double worst = 0;
        const QString typed = QStringLiteral("  - {name: typed, type: ss}\n");
        // The line has 28 characters with its newline, so a round sends 84 keystrokes.
        for (int i = 0; i < 3; ++i) {
            for (const QChar c : typed) {
                QElapsedTimer clock;
                // The time covers handling the key, the events it queued and a full repaint, which
                // is what a user waits for after a key press.
                clock.start();
                // A newline goes out as the Return key with no text; other characters carry
                // themselves as the event's text.
                const int key = c == u'\n' ? int(Qt::Key_Return) : int(c.unicode());
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                                c == u'\n' ? QString() : QString(c));
                QApplication::sendEvent(editor, &press);
                QApplication::processEvents();
                window.repaint();
                worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
            }
        }
        keys.values << worst;
    }
    printRow(QStringLiteral("editor-typing: 5,000-proxy profile (longest keystroke)"), msText(keys),
             QStringLiteral("keystroke <= 50 ms"), keys.max() <= 50);
    return 0;
}

// TW_BENCH_WHICH is set at build time and picks the benchmark: "editor-typing" runs the editor,
// any other value the proxies view.
int run() {
    const Pace pace = paceFromEnvironment();
    const int rounds = pace == Pace::full ? 5 : pace == Pace::quick ? 2 : 1;
    const QString which = QStringLiteral(TW_BENCH_WHICH);
    // Returns before the session is created, so the typing benchmark doesn't pay for starting one.
    if (which == QStringLiteral("editor-typing"))
        return runEditorTyping(rounds);
    ControllerSession session;
    QCoro::waitFor(session.start(fiftyGroups()));
    // Checked before measuring, so that a profile that failed to apply ends the run instead of
    // giving figures for it.
    session.throwOnFailure("applying the 50-group profile");
    const int code = runProxiesView(session, rounds);
    // Waits for the stop to complete before the session goes out of scope.
    QCoro::waitFor(session.stop());
    return code;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    // The macro must be a string literal, as it is joined to the prefix by the compiler:
    // "editor-typing" gives "bench-editor-typing".
    return tw::bench::runPageBench("bench-" TW_BENCH_WHICH, argc, argv, tw::bench::run);
}
