#pragma once

// The panel stand-in as the tests use it: one process for the whole test
// program, started from TIDEWELL_TEST_BIN_DIR on a free loopback port, reset
// before each test, with helpers to script answers and read the requests.

#include "models/qt_json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include "run_task.h"

#include <exception>
#include <optional>

namespace tw::test {

class PanelStandin {
public:
    // Started on first use; fails the calling test when it cannot start.
    static PanelStandin &instance();

    QString base() const { return m_base; }
    QString api() const { return m_base + QStringLiteral("/api/v1"); }
    QString demoEmail() const { return m_email; }
    QString demoPassword() const { return m_password; }

    void reset();
    // Answers the next `times` requests to path (negative: all) with status and body.
    void script(const QString &path, int status, const QByteArray &body, int times = 1,
                int delayMs = 0, bool passThrough = false, const QString &method = QString());
    void scriptJson(const QString &path, int status, const Json &body, int times = 1) {
        script(path, status, dumpJsonUtf8(body), times);
    }
    // The guest rules served and enforced ("is_email_verify", "is_invite_force",
    // "email_whitelist_suffix"); the HTTP status (400 for bad values).
    int setGuestRules(const Json &rules);
    // The requests received for path, oldest first.
    Json requests(const QString &path);
    // Sets fields of the order that "trade_no" names; the HTTP status.
    int setOrder(const Json &fields);
    // Replaces the orders and the traffic records with that many made-up ones.
    int seed(int orders, int trafficLogs);
    // A GET of an address of the stand-in (a payment page); the HTTP status.
    int get(const QString &pathAndQuery);

private:
    PanelStandin() = default;
    // With `status`, an error answer is no test failure: its code lands there.
    QByteArray call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                    int *status = nullptr);

    QString m_base;
    QString m_email;
    QString m_password;
};

// Runs a task to its end; its failure is rethrown here.
template <class T> T run(QCoro::Task<T> task) {
    return runTask(std::move(task));
}

// A loopback port on which nothing listens.
quint16 closedPort();

} // namespace tw::test
