/*
 * Runs a page's loader and reports its start through refreshRequested. The first show, Retry from
 * the body and F5 from an application-wide key filter all end in refresh(), which starts the
 * coroutine run() unless one is under way. m_running spans a run, while m_started records that a
 * refresh has been asked for. The filter picks its page through frontPageOf(), which weighs
 * keyboard focus against the show times that showEvent() stamps.
 */
#include "widgets/loading_page.h"

#include "log/spawn_logged.h"
#include "widgets/load_state_view.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace tw {

namespace {

// F5 anywhere in an active window reloads its front loading page. One filter
// for the application, a child of the application object.
class ReloadKeyFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F5 || key->modifiers() != Qt::NoModifier)
            return false;
        // Key events also pass through objects that are not widgets, such as the native window;
        // those are let through, so the reload happens at the widget.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !widget->window()->isActiveWindow())
            return false;
        LoadingPage *page = LoadingPage::frontPageOf(widget->window());
        if (!page)
            return false;
        page->refresh();
        return true;
    }
};

void installReloadKey() {
    // Remembers only that the filter is installed; the filter is the application's.
    static bool installed = false;
    // Without an application object the flag stays false, so a page built later can still install
    // the filter.
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ReloadKeyFilter(qApp));
}

} // namespace

LoadingPage::LoadingPage(const QString &title, Frame frame, QWidget *parent)
    : QWidget(parent)
    , m_body(new LoadStateView) {
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (frame == Frame::withBack) {
        m_back = [this] { closeRoute(this); };
        m_scaffold = CommonScaffold::open(
            m_body, title,
            [this] {
                if (m_back)
                    m_back();
            },
            this);
        layout->addWidget(m_scaffold);
    } else {
        m_body->setParent(this);
        layout->addWidget(m_body);
    }
    connect(m_body, &LoadStateView::retry, this, &LoadingPage::refresh);
    installReloadKey();
}

void LoadingPage::setContent(QWidget *content) {
    m_body->setContent(content);
}

void LoadingPage::setActions(const QList<QWidget *> &actions) {
    if (m_scaffold)
        m_scaffold->setActions(actions);
}

void LoadingPage::setErrorActions(const QList<QWidget *> &actions) {
    m_body->setErrorActions(actions);
}

void LoadingPage::refresh() {
    // Set before the signal and the loader check, so a refresh made ahead of the first show keeps
    // showEvent() from starting a second load.
    m_started = true;
    emit refreshRequested();
    if (!m_load || m_running)
        return;
    spawnLogged(run(), accessibleName() + QStringLiteral(": loading"));
}

QCoro::Task<void> LoadingPage::run() {
    // The page may be destroyed while the loader is suspended; after the co_await, members are
    // touched only if this pointer still holds.
    QPointer<LoadingPage> self(this);
    m_running = true;
    // The loader reports its own failures through the body; one that
    // escapes it still ends the run, and goes on to the log.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> loading = m_load();
        co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the rethrow, so a failed load does not block the next refresh.
    if (self)
        m_running = false;
    if (failure)
        std::rethrow_exception(failure);
}

void LoadingPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_shownAt = std::chrono::steady_clock::now();
    if (!m_started)
        refresh();
}

LoadingPage *LoadingPage::frontPageOf(QWidget *window) {
    if (!window)
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    LoadingPage *front = nullptr;
    for (LoadingPage *page : window->findChildren<LoadingPage *>()) {
        if (!page->isVisible())
            continue;
        // The page holding the focus, the innermost one when pages nest.
        if (focus && page->isAncestorOf(focus) &&
            (!front || front->isAncestorOf(page) || !front->isAncestorOf(focus))) {
            front = page;
            continue;
        }
        if (front && focus && front->isAncestorOf(focus))
            continue;
        if (!front || page->m_shownAt > front->m_shownAt)
            front = page;
    }
    return front;
}

} // namespace tw
