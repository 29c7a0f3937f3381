/*
 * Fetches a profile's configuration, retrying on failure, and puts it in the profile's file only
 * after it has passed the checks. update() loops over tryOnce(), which downloads to a side file,
 * takes that into memory, passes it through the optional screen hook and hands it to saveFile()
 * for the UTF-8 test, the engine's verdict and the write. A failure before the write leaves the
 * profile's own file as it was. The coroutines use m_hooks after suspending, so the downloader
 * must outlive its running tasks.
 */
#include "profiles/profile_download.h"

#include "clash/clash_core.h"
#include "common/date_time.h"
#include "common/off_thread.h"
#include "common/other.h"
#include "log/common_print.h"
#include "models/profile_files.h"
#include "system/app_path.h"
#include "system/windows.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstring>

namespace tw {

namespace {

// The wait after try 1 and try 2.
std::chrono::milliseconds waitAfterTry(int tryNumber) {
    return std::chrono::milliseconds(tryNumber == 1 ? 1000 : 2000);
}

// Whether the bytes are UTF-8 as a decoder takes it: no overlong forms, no
// surrogates, nothing past U+10FFFF. ASCII runs go eight bytes at a time.
bool isUtf8(const QByteArray &bytes) {
    // Unsigned bytes are needed for the range tests below; as signed chars, values from 0x80 up
    // would be negative.
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.constData());
    const unsigned char *const end = at + bytes.size();
    while (at < end) {
        if (end - at >= 8) {
            std::uint64_t word;
            // memcpy reads the word without needing alignment. The mask tests the top bit of each
            // byte, so byte order doesn't matter.
            std::memcpy(&word, at, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        int length = 0;
        // The allowed range of the second byte, which some lead bytes narrow; later bytes always
        // have the full 0x80 to 0xBF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            // Reached by 0x80 to 0xC1, which are continuation bytes or leads of overlong pairs,
            // and by 0xF5 and above, which would pass U+10FFFF.
            return false;
        }
        // The length is tested first, so a sequence cut off at the end is refused before its
        // missing bytes are read. E2 82 AC has length 3, 82 lies within 80 to BF, the loop accepts
        // AC, and the scan moves on by 3.
        if (end - at < length || at[1] < low || at[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (at[i] < 0x80 || at[i] > 0xBF)
                return false;
        at += length;
    }
    return true;
}

// The text the engine checks: the file's bytes without a leading byte-order
// mark, which a decoder drops as well.
QByteArray engineText(const QByteArray &bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

// Reads the downloaded file and removes it.
QByteArray takeDownloadedFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ProfileError(file.errorString());
    QByteArray bytes = file.readAll();
    // The read's outcome is kept before close() and remove(), which may change the file's error;
    // the side file is then gone even when the read failed.
    const bool complete = file.error() == QFileDevice::NoError;
    const QString error = file.errorString();
    file.close();
    QFile::remove(path);
    if (!complete)
        throw ProfileError(error);
    return bytes;
}

} // namespace

// Fills the hooks that have a default. validateConfig and screen stay as given: without the first
// saveFile() throws, without the second the download goes on unscreened.
ProfileDownloader::ProfileDownloader(Hooks hooks)
    : m_hooks(std::move(hooks)) {
    if (!m_hooks.download)
        m_hooks.download = [](QUrl url, QString path, qint64 maxBytes) {
            return request().downloadToFile(std::move(url), std::move(path), maxBytes);
        };
    if (!m_hooks.sleep)
        m_hooks.sleep = [](std::chrono::milliseconds d) { return sleepFor(d); };
    if (m_hooks.profilesDir.isEmpty())
        m_hooks.profilesDir = appPath().profilesPath();
}

// Sets only the engine's check, so no screen hook runs for this downloader and the constructor
// supplies the rest.
ProfileDownloader ProfileDownloader::forApp() {
    Hooks hooks;
    // A coroutine of its own, so the text outlives the engine's request.
    hooks.validateConfig = [](QByteArray text) -> QCoro::Task<QString> {
        auto validatingConfig = clashCore().validateConfigUtf8(std::move(text));
        const QString answer = co_await validatingConfig;
        co_return answer;
    };
    return ProfileDownloader(std::move(hooks));
}

// The profile is taken by reference across suspensions, which holds because update() keeps it in
// its own frame until this task ends.
QCoro::Task<Profile> ProfileDownloader::tryOnce(const Profile &profile) {
    const ProfileFiles files(m_hooks.profilesDir);
    // Beside the profile's own file, so a failed download leaves that alone.
    const QString partial = files.filePath(profile.id) + QStringLiteral(".download");
    if (!QDir().mkpath(m_hooks.profilesDir))
        throw ProfileError(QStringLiteral("Cannot create the profiles folder %1")
                               .arg(QDir::toNativeSeparators(m_hooks.profilesDir)));
    std::optional<HttpResponse> response;
    try {
        auto downloading = m_hooks.download(QUrl(profile.url), partial, kMaxBytes);
        response = co_await downloading;
    } catch (...) {
        // A failed download may have left part of the body behind; it is removed before the error
        // goes on to update().
        QFile::remove(partial);
        throw;
    }
    // The path is captured by value, so the worker shares nothing with this coroutine's frame.
    auto reading = runOffThread([partial] { return takeDownloadedFile(partial); });
    QByteArray bytes = co_await reading;
    const std::optional<QString> disposition = response->header("content-disposition");
    const std::optional<QString> userInfo = response->header("subscription-userinfo");
    // Checked before the screen hook, so that hook is never given an empty download.
    if (bytes.isEmpty())
        throw ProfileError(QStringLiteral("响应数据为空"));
    if (m_hooks.screen) {
        auto screening = m_hooks.screen(std::move(bytes));
        bytes = co_await screening;
    }
    const Profile labelled = copyWith(profile, [&](Profile &p) {
        p.label = profile.downloadLabel(other::getFileNameForDisposition(disposition));
        p.subscriptionInfo = SubscriptionInfo::formHString(userInfo);
    });
    auto savingFile = saveFile(labelled, std::move(bytes));
    co_return co_await savingFile;
}

QCoro::Task<Profile> ProfileDownloader::update(Profile profile) {
    QString lastError;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        // Carries the result out of the try block; a coroutine can't co_await inside a catch
        // handler, so logging and waiting follow after it.
        std::optional<Profile> saved;
        try {
            auto tryingOnce = tryOnce(profile);
            saved = co_await tryingOnce;
        } catch (const std::exception &e) {
            // Any standard exception counts as a failed try, whether from the network, the
            // engine's check or the write, and the next try downloads afresh. Only the last text
            // is kept for the final ProfileError.
            lastError = QString::fromUtf8(e.what());
        }
        if (saved)
            co_return *saved;
        commonPrint().log(
            QStringLiteral("profile update try %1 failed: %2").arg(attempt).arg(lastError));
        // There is no wait after the last try, so with three tries waitAfterTry() sees only 1 and
        // 2.
        if (attempt < kTries) {
            auto sleeping = m_hooks.sleep(waitAfterTry(attempt));
            co_await sleeping;
        }
    }
    throw ProfileError(lastError);
}

// Also usable without a download. The engine gets the text without its byte-order mark, while the
// file receives the bytes as they were given.
QCoro::Task<Profile> ProfileDownloader::saveFile(Profile profile, QByteArray bytes) {
    if (!m_hooks.validateConfig)
        throw ProfileError(QStringLiteral("validateConfig is not available"));
    auto checking = runOffThread([bytes] {
        if (!isUtf8(bytes))
            throw ProfileError(QStringLiteral("配置文件不是有效的 UTF-8 文本"));
        return engineText(bytes);
    });
    QByteArray text = co_await checking;
    auto validatingConfig = m_hooks.validateConfig(std::move(text));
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
        // Callers are promised a ProfileError, so the file layer's own type is translated here.
        throw ProfileError(e.message());
    }
    // The date is set only once the write has finished, so a failed save never yields a record
    // that looks updated.
    co_return copyWith(profile, [](Profile &p) { p.lastUpdateDate = DateTime::now(); });
}

// A file that exists is enough to skip the download, whatever its age; errors from update() reach
// the caller.
QCoro::Task<void> ProfileDownloader::checkAndUpdate(Profile profile) {
    if (profile.url.isEmpty() || ProfileFiles(m_hooks.profilesDir).exists(profile.id))
        co_return;
    auto updating = update(profile);
    co_await updating;
}

} // namespace tw
