#pragma once

// Downloading and saving a profile's configuration text:
//   update()   fetches the profile's URL (three tries, waiting 1 s and 2 s
//              between them) into a file beside the profile's, labels the
//              profile and reads its quota, then saves the text through
//              saveFile();
//   saveFile() has the engine validate the text and only then replaces the
//              profile's file; the record answered carries the new date.
// A subscription may be megabytes: it is never held while it downloads, and
// reading it back, checking its UTF-8, building the engine's request and
// writing the file all happen off the UI thread.
// Profiles are values: both answer a new record and never change the one
// they were given. Failures raise ProfileError with the text to show.

#include "models/profile.h"
#include "system/request.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <stdexcept>

namespace tw {

class ProfileError : public std::runtime_error {
public:
    explicit ProfileError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class ProfileDownloader {
public:
    struct Hooks {
        // The engine's check of a configuration text, given as UTF-8 that
        // was checked: empty when valid, else the engine's message
        // (ClashCore.validateConfigUtf8). Required.
        std::function<QCoro::Task<QString>(QByteArray)> validateConfig;
        // Writes the body at the URL to the file at the path, within the
        // cap it is given (kMaxBytes; Request.downloadToFile by default).
        std::function<QCoro::Task<HttpResponse>(QUrl, QString, qint64)> download;
        // What a downloaded text passes through before the check (the
        // controller's guard); none: taken as it came.
        std::function<QCoro::Task<QByteArray>(QByteArray)> screen;
        // Waits between tries; timers on the event loop by default.
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
        // The profiles folder; AppPath.profilesPath by default.
        QString profilesDir;
    };

    static constexpr int kTries = 3;
    // A subscription of ten thousand servers is about 10 MiB; anything far
    // past that is not a configuration (docs/network.md lists every cap).
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    explicit ProfileDownloader(Hooks hooks);
    // The app's downloader: the engine (clashCore) validates, Request downloads.
    static ProfileDownloader forApp();

    [[nodiscard]] QCoro::Task<Profile> update(Profile profile);
    [[nodiscard]] QCoro::Task<Profile> saveFile(Profile profile, QByteArray bytes);
    // Downloads only when the file is missing and the profile has a URL.
    [[nodiscard]] QCoro::Task<void> checkAndUpdate(Profile profile);

private:
    [[nodiscard]] QCoro::Task<Profile> tryOnce(const Profile &profile);

    Hooks m_hooks;
};

} // namespace tw
