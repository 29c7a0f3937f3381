/*
 * Loads the notices and holds the state that a view draws from. Each change to the state is
 * followed by the changed signal, while a refused load only emits message. A load replaces the
 * list as a whole or, when it fails, leaves the earlier one in place beside the error.
 */
#include "pages/support/notice_controller.h"

#include "pages/support/support_rules.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "panel/api_service.h"

#include <QPointer>

namespace tw {

NoticeController::NoticeController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

QCoro::Task<void> NoticeController::fetchNotices() {
    // The interval counts from the accepted call, whatever becomes of it, so a retry right after a
    // quick failure is refused too.
    if (!m_throttle.tryAccept(m_parts.clock->now())) {
        emit message(appLocalizations().noRefresh(), support::Tone::plain);
        co_return;
    }
    QPointer<NoticeController> self(this);
    m_state.loading = true;
    m_state.refreshing = true;
    m_state.error.reset();
    emit changed();
    ApiService *api = m_parts.api;
    QList<Json> kept;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<Json>> fetching = api->fetchNotices();
        const QList<Json> all = co_await fetching;
        for (const Json &notice : all) {
            const std::optional<bool> shown = support::noticeShown(notice);
            // One notice that can't be judged fails the whole load, rather than being dropped
            // silently.
            if (!shown)
                throw ApiError(QStringLiteral("获取公告信息失败，服务器返回异常数据"));
            if (*shown)
                kept.append(notice);
        }
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("notices: ") + *failure);
    }
    // The controller may have been destroyed during the wait, so no member is touched between the
    // co_await and this check.
    if (!self)
        co_return;
    m_state.loading = false;
    m_state.refreshing = false;
    if (failure) {
        m_state.error = failure;
    } else {
        m_state.notices = kept;
        // The keys are list positions, which may mean other notices in the new list.
        m_state.expanded.clear();
        for (int i = 0; i < kept.size(); ++i)
            m_state.expanded.insert(i, false);
    }
    emit changed();
}

void NoticeController::toggleExpanded(int index) {
    m_state.expanded[index] = !isExpanded(index);
    emit changed();
}

} // namespace tw
