#pragma once

// The gift-card box's logic, without widgets: redeems the trimmed code
// through the call the configuration's "exchange" picks at that moment (2:
// the second kind). A success empties the code, asks the tab to reload and
// raises the payment counter, which happens even when the box is gone by
// then; a failure keeps the code and shows the whole failure text.

#include "pages/screen_context.h"
#include "pages/support/support_tone.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tw {

class GiftCardController : public QObject {
    Q_OBJECT
public:
    // What the redemption reaches outside itself: the panel client, the
    // remote configuration (which call) and the app store (the payment
    // counter).
    struct Parts {
        ApiService *api = nullptr;
        AppStore *store = nullptr;
        ConfigService *config = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : api(context.api)
            , store(context.store)
            , config(context.config) {}
    };

    explicit GiftCardController(const Parts &parts, QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const QString &code() const { return m_code; }
    void setCode(const QString &code) { m_code = code; }

    [[nodiscard]] QCoro::Task<void> redeem();

signals:
    void changed();
    void message(const QString &text, tw::support::Tone tone);
    // After a success: the account tab loads again.
    void redeemed();

private:
    Parts m_parts;
    bool m_loading = false;
    QString m_code;
};

} // namespace tw
