#pragma once

// The Crisp page's website id: the one the chat entry chose from the remote
// configuration as it stood when the customer asked, else (the route
// "/customer_service") the current configuration's "crisp" value
// (readCurrentConfig); without one, the error text that the page shows with
// its Retry button. The page draws state() on every changed().

#include "pages/chat/current_config.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class ConfigService;
class PageClock;

class CustomerServiceController : public QObject {
    Q_OBJECT
public:
    struct State {
        std::optional<QString> websiteId;
        std::optional<QString> errorMessage;
    };

    CustomerServiceController(ConfigService *config, PageClock *clock,
                              std::optional<QString> chosenWebsiteId, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    // Finds the website id (again, after an error).
    [[nodiscard]] QCoro::Task<void> initCrisp();
    // The page is leaving: a later answer changes nothing.
    void close() { m_closed = true; }

signals:
    void changed();

private:
    ConfigService *m_config;
    PageClock *m_clock;
    std::optional<QString> m_chosen;
    State m_state;
    bool m_closed = false;
};

} // namespace tw
