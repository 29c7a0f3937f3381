#pragma once

// A page that loads what it shows: its body in the four load states
// (LoadStateView), the load run at the page's first show and again on F5 or
// Retry, one run at a time, and room for the page's own controls in the
// error state (the account tab keeps its sign-out there). A pushed page has
// a frame of its own (its title and a back button); a tab of the home frame
// lives in the home frame's and has none.
//
// F5 reloads the page shown at the front of the active window wherever the
// keyboard focus is (a click on the home frame's rail takes it out of the
// page): the page holding the focus, else the one shown last.
//
//     auto *page = new LoadingPage(title, LoadingPage::Frame::withBack, this);
//     page->setContent(list);
//     page->setLoader([this] { return m_controller->fetchTickets(); });

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace tw {

class CommonScaffold;
class LoadStateView;

class LoadingPage : public QWidget {
    Q_OBJECT
public:
    enum class Frame { none, withBack };
    using Loader = std::function<QCoro::Task<void>()>;

    LoadingPage(const QString &title, Frame frame, QWidget *parent = nullptr);

    LoadStateView *body() const { return m_body; }
    // The page's own frame; null for Frame::none.
    CommonScaffold *scaffold() const { return m_scaffold; }
    void setContent(QWidget *content);
    // The frame's actions (nothing without a frame).
    void setActions(const QList<QWidget *> &actions);
    // Shown under Retry while the page shows an error.
    void setErrorActions(const QList<QWidget *> &actions);
    // What the back button does (close the page's route by default).
    void setBackAction(std::function<void()> back) { m_back = std::move(back); }
    // What a load runs; it drives the body's state itself. Hand in a task of
    // an object that outlives the run (a controller's operation), not a
    // coroutine lambda: its captures would go with the page.
    void setLoader(Loader load) { m_load = std::move(load); }

    // Runs the loader unless a run is under way; emits refreshRequested first.
    void refresh();
    bool isLoading() const { return m_running; }
    // Whether the page has been shown once (its first load started).
    bool hasStarted() const { return m_started; }

    // The page F5 reloads in `window` now, or none.
    static LoadingPage *frontPageOf(QWidget *window);

signals:
    // F5 or Retry, before the loader runs.
    void refreshRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] QCoro::Task<void> run();

    LoadStateView *m_body;
    CommonScaffold *m_scaffold = nullptr;
    std::function<void()> m_back;
    Loader m_load;
    bool m_started = false;
    bool m_running = false;
    std::chrono::steady_clock::time_point m_shownAt;
};

} // namespace tw
