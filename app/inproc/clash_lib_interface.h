#pragma once

// The request layer over the in-process engine library: each request goes to
// the library's "invokeAction" and its answer is matched like a reply of the
// loopback link. It lets the engine-hosting instance drive its engine through
// the usual ClashCore operations.

#include "clash/clash_handler_interface.h"

namespace tw {

class ClashLibHandler;

class ClashLibInterface : public ClashHandlerInterface {
    Q_OBJECT
public:
    explicit ClashLibInterface(ClashLibHandler &handler, QObject *parent = nullptr);

    // Hands the Action text to the library; a failed call is logged and the
    // request ends with its time-out's default.
    void sendMessage(const QString &text) override;
    // The library lives as long as the process: there is nothing to start,
    // stop or bind.
    [[nodiscard]] QCoro::Task<void> reStart() override;
    [[nodiscard]] QCoro::Task<bool> shutdown() override;
    [[nodiscard]] QCoro::Task<bool> destroy() override;
    [[nodiscard]] QCoro::Task<bool> preload() override;

private:
    [[nodiscard]] QCoro::Task<void> forward(QString text);

    ClashLibHandler &m_handler;
};

} // namespace tw
