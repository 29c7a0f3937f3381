#pragma once

// The change-password page's logic, without widgets. A change the panel
// accepted always signs the customer out here (token dropped, remembered
// sign-in forgotten, tray rebuilt, "/" alone on the root navigator), even
// when the page was left before the answer came; only the page's messages
// are then skipped. The page owns it.

#include "pages/account/account_services.h"
#include "pages/screen_context.h"

#include <QObject>
#include <QString>

#include <functional>

namespace tw {

class ChangePasswordController : public QObject {
    Q_OBJECT
public:
    struct State {
        QString currentPassword;
        QString newPassword;
        QString confirmPassword;
        bool loading = false;
        bool currentHidden = true;
        bool newHidden = true;
        bool confirmHidden = true;
    };
    enum class Field { current, fresh, confirm };

    // What the change reaches outside itself: the panel client, and for the
    // sign-out after it the remembered sign-in, the tray and the routes.
    struct Parts {
        ApiService *api = nullptr;
        Preferences *preferences = nullptr;
        std::function<void()> updateTray;
        ScreenRoutes routes;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , preferences(context.preferences)
            , updateTray(context.shell.updateTray)
            , routes(context.routes) {}
    };

    explicit ChangePasswordController(const Parts &parts, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    void setCurrentPassword(const QString &text) { m_state.currentPassword = text; }
    void setNewPassword(const QString &text) { m_state.newPassword = text; }
    void setConfirmPassword(const QString &text) { m_state.confirmPassword = text; }
    void toggleHidden(Field field);

    // The page validated the form. The texts are sent as typed.
    [[nodiscard]] QCoro::Task<void> handleSubmit();

signals:
    void changed();
    void message(const QString &text);

private:
    void update(const std::function<void(State &)> &change);

    Parts m_parts;
    State m_state;
};

} // namespace tw
