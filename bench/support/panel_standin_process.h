#pragma once

// The panel stand-in for a bench program: started from beside the program on
// a free loopback port, ended with this object (closing its standard input).

#include <QProcess>
#include <QString>

namespace tw {
class ApiService;
}

namespace tw::bench {

class PanelStandinProcess {
public:
    // Starts it and reads its address and demo account; throws when it
    // cannot start or does not report them.
    PanelStandinProcess();
    ~PanelStandinProcess();

    // The REST root, e.g. "http://127.0.0.1:<port>".
    const QString &base() const { return m_base; }
    const QString &email() const { return m_email; }
    const QString &password() const { return m_password; }

    // Points `api` at the stand-in and signs in to the demo account; throws
    // when the sign-in fails.
    void signIn(ApiService &api) const;
    // Posts `json` to "/__admin/seed"; throws when the stand-in refuses it.
    void seed(const QByteArray &json);

private:
    QProcess m_process;
    QString m_base;
    QString m_email;
    QString m_password;
};

} // namespace tw::bench
