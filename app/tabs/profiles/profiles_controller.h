#pragma once

// The profiles page's logic, without widgets: one profile's sync, its export
// to a file the customer chooses, its deletion after a question, and the
// sync of every profile from an address, whose failures are told in one
// message. The page owns it and hands in what needs the window; results
// after the page is gone are dropped.

#include "models/profile.h"
#include "pages/screen_context.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tw {

class AppController;

// The URL dialog's answer (none when cancelled), then the profile from that
// address added.
[[nodiscard]] QCoro::Task<void>
importProfileFromUrl(AppController &controller,
                     std::function<QCoro::Task<std::optional<QString>>()> askUrl);

class ProfilesController : public QObject {
    Q_OBJECT
public:
    // What the page shows for the controller.
    struct Window {
        // A question: true to go on, none when dismissed.
        std::function<QCoro::Task<std::optional<bool>>(const QString &text)> ask;
        // A notice the customer closes (one OK).
        std::function<QCoro::Task<void>(const QString &text)> tell;
        // Shows (and logs) a failed sync of one profile.
        std::function<void(std::exception_ptr failure)> report;
        // Asks where to save and writes the bytes: the path, none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QString name, QByteArray bytes)> save;
        // Runs the export under the page's loading bar and shows its failure:
        // its result, none after a failure.
        std::function<QCoro::Task<std::optional<bool>>(QCoro::Task<bool> work)> runShown;
        // The export was saved.
        std::function<void()> exported;
    };

    // What the actions reach outside themselves: the controller (sync,
    // export, deletion) and the store (the profiles to sync).
    struct Parts {
        AppController *controller = nullptr;
        AppStore *store = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : controller(context.controller)
            , store(context.store) {}
    };

    ProfilesController(const Parts &parts, Window window, QObject *parent = nullptr);

    // Nothing for a profile without an address.
    [[nodiscard]] QCoro::Task<void> updateProfile(Profile profile);
    [[nodiscard]] QCoro::Task<void> exportFile(Profile profile);
    [[nodiscard]] QCoro::Task<void> deleteProfile(Profile profile);
    // Every profile at once; one message with every failure, in the order
    // they happened.
    [[nodiscard]] QCoro::Task<void> syncAll();

private:
    Parts m_parts;
    Window m_window;
};

} // namespace tw
