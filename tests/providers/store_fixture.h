/*
 * Builds test data as plain values. The group and profile builders set the fields they are given
 * and leave the others at the model's defaults. Settings are put together first and then moved
 * into the store, so later changes have to go through the store.
 */
#pragma once

// A store as the tests use it: default settings, an 800-pixel-wide view,
// and small builders for groups, proxies and profiles.

#include "models/clash_runtime.h"
#include "models/config.h"
#include "providers/app_store.h"

#include <memory>

namespace tw::test {

inline std::unique_ptr<AppStore> makeStore(Config config = {}, double width = 800) {
    return std::make_unique<AppStore>(std::move(config), AppState::initial(width, 10));
}

inline Proxy proxy(const QString &name, const QString &type = QStringLiteral("Shadowsocks")) {
    return Proxy{name, type, std::nullopt};
}

// The defaults let a test name just the fields it cares about. Note that hidden starts as false,
// not as unset.
struct GroupFields {
    QString name = {};
    GroupType type = GroupType::Selector;
    QList<QString> members = {};
    std::optional<QString> now = std::nullopt;
    std::optional<bool> hidden = false;
    std::optional<QString> testUrl = std::nullopt;
};

inline Group group(const GroupFields &fields) {
    Group g;
    g.name = fields.name;
    g.type = fields.type;
    for (const QString &m : fields.members)
        g.all.append(proxy(m));
    g.now = fields.now;
    g.hidden = fields.hidden;
    g.testUrl = fields.testUrl;
    return g;
}

inline Profile profile(const QString &id, std::optional<QString> label = std::nullopt,
                       OrderedMap<QString, QString> selected = {}) {
    Profile p;
    p.id = id;
    p.label = std::move(label);
    p.selectedMap = std::move(selected);
    return p;
}

} // namespace tw::test
