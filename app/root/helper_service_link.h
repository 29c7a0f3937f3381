#pragma once

// The engine link asks the helper service through its HelperServiceClient
// interface; the system layer's Request speaks to the service. This joins
// the two without either layer knowing the other.

#include "clash/helper_service_client.h"

namespace tw {

class Request;

class HelperServiceLink : public HelperServiceClient {
public:
    explicit HelperServiceLink(Request &request)
        : m_request(request) {}

    [[nodiscard]] QCoro::Task<bool> ping() override;
    [[nodiscard]] QCoro::Task<bool> start(const QString &enginePath, const QString &arg) override;
    [[nodiscard]] QCoro::Task<bool> stop() override;

private:
    Request &m_request;
};

} // namespace tw
