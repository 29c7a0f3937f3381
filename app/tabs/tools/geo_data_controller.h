#pragma once

// One geo-data file's logic, without widgets: its download address (the
// store's), a new address checked and stored, and the file downloaded again
// through the engine (EngineTools), one download at a time. The row owns it
// and hands in its dialogs; results after the row is gone are dropped.

#include "pages/screen_context.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace tw {

class AppStore;
class EngineTools;
struct GeoXUrl;

struct GeoItem {
    QString label;    // "GeoIp": the engine's geo type and the row's title
    QString key;      // the GeoXUrl key: "geoip"
    QString fileName; // "GeoIP.dat"
};

// The four files, in the order the page shows them.
const QList<GeoItem> &geoItems();
// The address stored under the key, and the record with it replaced.
QString geoUrlFor(const GeoXUrl &urls, const QString &key);
GeoXUrl withGeoUrl(GeoXUrl urls, const QString &key, const QString &url);

class GeoDataController : public QObject {
    Q_OBJECT
public:
    struct State {
        bool updating = false;
    };
    // What the row shows for the controller.
    struct Window {
        // A notice about the file, which the customer closes (one OK).
        std::function<QCoro::Task<void>(const QString &text)> tell;
        // The address dialog over the current address (and the default one
        // to reset to, when the build has one): the text, none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(const QString &current,
                                                          const std::optional<QString> &byDefault)>
            askAddress;
        // Shows (and logs) a failed download.
        std::function<void(std::exception_ptr failure)> report;
    };

    // The addresses are the store's, the downloads the engine's.
    struct Parts {
        AppStore *store = nullptr;
        EngineTools *engine = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store)
            , engine(context.engine) {}
    };

    GeoDataController(const Parts &parts, GeoItem item, Window window, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    QString address() const;

    // Done when the dialogs they open are closed.
    [[nodiscard]] QCoro::Task<void> sync();
    [[nodiscard]] QCoro::Task<void> editAddress();

signals:
    void changed();

private:
    void setUpdating(bool updating);

    Parts m_parts;
    GeoItem m_item;
    Window m_window;
    State m_state;
};

} // namespace tw
