#pragma once

// The operating system's appearance, behind one interface: whether apps are
// shown dark, the accent colour schemes that seed the theme when the customer
// chose no colour, and whether the user asked for less motion. changed() is
// emitted (on the UI thread) when any of them changes.

#include "models/color_schemes.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace tw {

class CommandRunner;
namespace platform {
struct AppearanceReading;
class AppearanceWatcher;
} // namespace platform

class OsAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None when the system says nothing (the theme then shows light).
    virtual std::optional<Brightness> brightness() const = 0;
    // Seeded from the accent colour; both absent when there is none.
    virtual ColorSchemes systemColorSchemes() const = 0;
    // None when unknown.
    virtual std::optional<bool> animationsEnabled() const = 0;

signals:
    void changed();
};

// Windows: the registry reader of the platform layer and its watcher. The
// reader is injectable (tests); watch() follows changes.
class RegistryOsAppearance : public OsAppearance {
    Q_OBJECT
public:
    using Reader = std::function<platform::AppearanceReading()>;
    explicit RegistryOsAppearance(Reader reader = {}, QObject *parent = nullptr);
    ~RegistryOsAppearance() override;

    std::optional<Brightness> brightness() const override { return m_brightness; }
    ColorSchemes systemColorSchemes() const override { return m_schemes; }
    std::optional<bool> animationsEnabled() const override { return m_animations; }

    // Reads again; emits changed() when anything differs.
    void refresh();
    // Starts following the registry; false when nothing can be watched.
    bool watch();

private:
    Reader m_reader;
    std::unique_ptr<platform::AppearanceWatcher> m_watcher;
    std::optional<Brightness> m_brightness;
    ColorSchemes m_schemes;
    std::optional<bool> m_animations;
};

// Linux desktops: gsettings "color-scheme" ("prefer-dark" is dark) and
// "enable-animations" of org.gnome.desktop.interface, read again whenever
// the app becomes active. No accent colour.
class GsettingsOsAppearance : public OsAppearance {
    Q_OBJECT
public:
    explicit GsettingsOsAppearance(CommandRunner &runner, QObject *parent = nullptr);

    std::optional<Brightness> brightness() const override { return m_brightness; }
    ColorSchemes systemColorSchemes() const override { return {}; }
    std::optional<bool> animationsEnabled() const override { return m_animations; }

    // Reads both settings; emits changed() when either differs. A desktop
    // without gsettings leaves both unknown (logged once).
    [[nodiscard]] QCoro::Task<void> refresh();
    // Reads again each time the application becomes active.
    void followApplicationState();

private:
    [[nodiscard]] QCoro::Task<std::optional<QString>> read(QString key);

    CommandRunner &m_runner;
    std::optional<Brightness> m_brightness;
    std::optional<bool> m_animations;
    bool m_reportedMissing = false;
    std::optional<QCoro::Task<void>> m_pending;
};

// The system's own reader: the registry on Windows, gsettings elsewhere.
std::unique_ptr<OsAppearance> createOsAppearance(CommandRunner &runner);

// The accent colour's light and dark schemes.
ColorSchemes colorSchemesFromAccent(std::optional<QRgb> accent);

} // namespace tw
