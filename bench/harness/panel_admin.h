#pragma once

// Scripts the panel stand-in that scripts/bench.sh starts (its address comes
// from TIDEWELL_REMOTE_CONFIG_URL) for the length of one run, through its
// admin routes on the loopback address. Blocking: the harness has no event
// loop.

#include <QProcessEnvironment>
#include <QString>

#include <string>

namespace tw::bench {

class PanelScript {
public:
    explicit PanelScript(const QProcessEnvironment &env);
    // Drops what was scripted (the stand-in's admin reset).
    ~PanelScript();
    PanelScript(const PanelScript &) = delete;
    PanelScript &operator=(const PanelScript &) = delete;

    // Until this object goes, the update manifest names an older version, so
    // the app offers no update. Without a stand-in there is no offer anyway
    // and nothing is scripted. False, with the reason, when the stand-in
    // refused or could not be reached.
    bool withoutUpdateOffer(std::string &problem);

private:
    QString m_base; // "http://127.0.0.1:<port>", empty without a stand-in
    bool m_scripted = false;
};

// The stand-in's base address from its configuration address
// ("http://127.0.0.1:41234/config.json" -> "http://127.0.0.1:41234"); empty
// when that is not a loopback http address.
QString panelBaseFrom(const QString &configUrl);

} // namespace tw::bench
