// bench-shop: how long the UI thread is held by the plan store with 60 plans
// (every second described in HTML): while the catalogue arrives, its cards
// are built (over several turns) and the window is drawn (first paint), and
// while the window crosses 600 px (two columns to one and back; the cards out
// of sight shown again over several turns). A hold is one pass of the event
// loop. Set against building and
// drawing 60 plain labelled frames in a scroll area, the bare cost of a card
// list. Goal: no single hold over 50 ms.
#include "page_bench.h"
#include "panel_standin_process.h"

#include "pages/screen_context.h"
#include "pages/shop/plan_rules.h"
#include "panel/api_service.h"
#include "tabs/plans/plans_tab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

namespace tw::bench {

namespace {

constexpr double kStallMs = 50;
constexpr int kPlans = 60;

// Runs the event loop until `done` (or for `passes` passes), giving the
// longest single pass.
double longestPassUntil(const std::function<bool()> &done, int passes = -1) {
    double longest = 0;
    QElapsedTimer guard;
    guard.start();
    while (!done() && passes-- != 0 && guard.elapsed() < 30000) {
        QElapsedTimer pass;
        pass.start();
        QApplication::processEvents(QEventLoop::AllEvents);
        longest = std::max(longest, double(pass.nsecsElapsed()) / 1e6);
    }
    return longest;
}

// The longest pass of the UI thread from `step` until `done` holds (every
// card made or shown again), and the three passes after it that draw what
// it left.
double longestHold(const std::function<void()> &step, const std::function<bool()> &done) {
    QElapsedTimer first;
    first.start();
    step();
    double longest = double(first.nsecsElapsed()) / 1e6;
    longest = std::max(longest, longestPassUntil(done));
    for (int pass = 0; pass < 3; ++pass)
        longest = std::max(longest, longestPassUntil([] { return false; }, 1));
    return longest;
}

void printAgainstPlainCards(const QString &name, const Runs &app, const Runs &base) {
    printCompared(name, app, base, QStringLiteral("no hold over 50 ms"), app.max() <= kStallMs);
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int rounds = pace == Pace::full ? 10 : pace == Pace::quick ? 4 : 1;
    PanelStandinProcess standin;
    standin.seed(QStringLiteral("{\"plans\":%1}").arg(kPlans).toUtf8());
    ApiService api;
    standin.signIn(api);
    ScreenContext context;
    context.api = &api;

    Runs baseline, firstPaint, crossing;
    for (int round = 0; round < rounds; ++round) {
        {
            QWidget window;
            window.resize(1000, 700);
            window.show();
            baseline.values << timed(window, [&window] {
                auto *area = new QScrollArea(&window);
                auto *list = new QWidget;
                auto *column = new QVBoxLayout(list);
                for (int i = 0; i < kPlans; ++i) {
                    auto *frame = new QFrame(list);
                    frame->setFrameShape(QFrame::StyledPanel);
                    auto *inner = new QVBoxLayout(frame);
                    inner->addWidget(new QLabel(QStringLiteral("Plan %1").arg(i), frame));
                    inner->addWidget(new QLabel(QStringLiteral("¥%1.00").arg(i), frame));
                    column->addWidget(frame);
                }
                area->setWidget(list);
                area->setWidgetResizable(true);
                area->setGeometry(window.rect());
                area->show();
            });
        }
        QWidget window;
        window.resize(1000, 700);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *tab = new PlansTab(context);
        layout->addWidget(tab);
        window.show();
        firstPaint.values << longestHold(
            [] {}, [tab] { return !tab->isLoading() && !tab->isBuildingCards(); });
        if (tab->cards().size() != kPlans)
            throw std::runtime_error("the store did not show the seeded catalogue");
        for (const int width : {480, 1000}) {
            crossing.values << longestHold([&window, width] { window.resize(width, 700); },
                                           [tab, width] {
                                               return tab->columns() == planCardColumns(width) &&
                                                      !tab->isBuildingCards();
                                           });
        }
    }
    printAgainstPlainCards(QStringLiteral("plan-store: first paint, 60 plans"), firstPaint,
                           baseline);
    printAgainstPlainCards(QStringLiteral("plan-store: crossing 600 px"), crossing, baseline);
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    return tw::bench::runPageBench("bench-shop", argc, argv, tw::bench::run);
}
