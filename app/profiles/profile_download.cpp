#include "profiles/profile_download.h"

#include "clash/clash_core.h"
#include "common/date_time.h"
#include "common/off_thread.h"
#include "common/other.h"
#include "log/common_print.h"
#include "models/profile_files.h"
#include "system/app_path.h"
#include "system/windows.h"

#include <QStringDecoder>

namespace tw {

namespace {

// The wait after try 1 and try 2.
std::chrono::milliseconds waitAfterTry(int tryNumber) {
    return std::chrono::milliseconds(tryNumber == 1 ? 1000 : 2000);
}

QString decodeUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ProfileError(QStringLiteral("配置文件不是有效的 UTF-8 文本"));
    return text;
}

} // namespace

ProfileDownloader::ProfileDownloader(Hooks hooks)
    : m_hooks(std::move(hooks)) {
    if (!m_hooks.download)
        m_hooks.download = [](QUrl url) { return request().getFileResponseForUrl(std::move(url)); };
    if (!m_hooks.sleep)
        m_hooks.sleep = [](std::chrono::milliseconds d) { return sleepFor(d); };
    if (m_hooks.profilesDir.isEmpty())
        m_hooks.profilesDir = appPath().profilesPath();
}

ProfileDownloader ProfileDownloader::forApp() {
    Hooks hooks;
    // A coroutine of its own, so the text outlives the engine's request.
    hooks.validateConfig = [](QString text) -> QCoro::Task<QString> {
        auto validatingConfig = clashCore().validateConfig(text);
        const QString answer = co_await validatingConfig;
        co_return answer;
    };
    return ProfileDownloader(std::move(hooks));
}

QCoro::Task<Profile> ProfileDownloader::tryOnce(const Profile &profile) {
    auto downloading = m_hooks.download(QUrl(profile.url));
    const HttpResponse response = co_await downloading;
    const std::optional<QString> disposition = response.header("content-disposition");
    const std::optional<QString> userInfo = response.header("subscription-userinfo");
    if (response.body.isEmpty())
        throw ProfileError(QStringLiteral("响应数据为空"));
    const Profile labelled = copyWith(profile, [&](Profile &p) {
        p.label = profile.downloadLabel(other::getFileNameForDisposition(disposition));
        p.subscriptionInfo = SubscriptionInfo::formHString(userInfo);
    });
    auto savingFile = saveFile(labelled, response.body);
    co_return co_await savingFile;
}

QCoro::Task<Profile> ProfileDownloader::update(Profile profile) {
    QString lastError;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        std::optional<Profile> saved;
        try {
            auto tryingOnce = tryOnce(profile);
            saved = co_await tryingOnce;
        } catch (const std::exception &e) {
            lastError = QString::fromUtf8(e.what());
        }
        if (saved)
            co_return *saved;
        commonPrint().log(
            QStringLiteral("profile update try %1 failed: %2").arg(attempt).arg(lastError));
        if (attempt < kTries) {
            auto sleeping = m_hooks.sleep(waitAfterTry(attempt));
            co_await sleeping;
        }
    }
    throw ProfileError(lastError);
}

QCoro::Task<Profile> ProfileDownloader::saveFile(Profile profile, QByteArray bytes) {
    const QString text = decodeUtf8(bytes);
    if (!m_hooks.validateConfig)
        throw ProfileError(QStringLiteral("validateConfig is not available"));
    auto validatingConfig = m_hooks.validateConfig(text);
    const QString message = co_await validatingConfig;
    if (!message.isEmpty())
        throw ProfileError(message);
    // The file reaches the disk before it replaces the old one: that wait
    // stays off the UI thread.
    auto writing = runOffThread([dir = m_hooks.profilesDir, id = profile.id, bytes] {
        ProfileFiles(dir).write(id, bytes);
    });
    try {
        co_await writing;
    } catch (const ProfileFileError &e) {
        throw ProfileError(e.message());
    }
    co_return copyWith(profile, [](Profile &p) { p.lastUpdateDate = DateTime::now(); });
}

QCoro::Task<void> ProfileDownloader::checkAndUpdate(Profile profile) {
    if (profile.url.isEmpty() || ProfileFiles(m_hooks.profilesDir).exists(profile.id))
        co_return;
    auto updating = update(profile);
    co_await updating;
}

} // namespace tw
