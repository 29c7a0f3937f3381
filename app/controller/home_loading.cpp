/*
 * Wraps work in two layers: indicate counts it as active and rethrows its failure, and run turns
 * that failure into a dialog and false. Both hold a QPointer across the wait, so if this object
 * goes meanwhile the result still reaches the caller, but the UI is left alone.
 */
#include "controller/home_loading.h"

#include "common/error_text.h"
#include "controller/app_ui.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"

#include <QPointer>

namespace tw {

QCoro::Task<bool> HomeLoading::run(QCoro::Task<void> work, std::optional<QString> title) {
    QPointer<HomeLoading> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> shown = indicate(std::move(work));
        co_await shown;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        showFailure(title, describeError(failure));
    co_return !failure;
}

// QCoro tasks start when created, so `work` may already have run up to its first wait before
// begin() is reached.
QCoro::Task<void> HomeLoading::indicate(QCoro::Task<void> work) {
    QPointer<HomeLoading> self(this);
    begin();
    std::exception_ptr failure;
    try {
        co_await work;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        end();
    if (failure)
        std::rethrow_exception(failure);
}

void HomeLoading::showFailure(const std::optional<QString> &title, const QString &text) {
    const QString shownTitle = title.value_or(appLocalizations().tip());
    // The dialog is not awaited: the run ends while it shows.
    spawnLogged(m_ui.showNotice(shownTitle, text), QStringLiteral("failure dialog"));
}

// With two overlapping runs the count goes 0, 1, 2, 1, 0: only the first step up and the last step
// down touch the indicator.
void HomeLoading::begin() {
    if (m_active++ == 0)
        m_ui.setHomeLoading(true);
}

void HomeLoading::end() {
    if (m_active > 0 && --m_active == 0)
        m_ui.setHomeLoading(false);
}

} // namespace tw
