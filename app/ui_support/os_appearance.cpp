/*
 * Turns the desktop's theme settings into a brightness, accent schemes and a motion setting, with
 * one reader for the Windows registry and one for gsettings. Both refresh functions gather a whole
 * reading in locals, compare it with the stored members and emit changed() only once those are
 * updated, so a slot that calls the getters sees one consistent state. The registry is read in the
 * constructor and again on the watcher's signal; gsettings is read by coroutines started when the
 * application becomes active.
 */
#include "ui_support/os_appearance.h"

#include "log/common_print.h"
#include "platform/os_appearance.h"
#include "system/windows.h"

#include <QGuiApplication>
#include <QMetaObject>

namespace tw {

ColorSchemes colorSchemesFromAccent(std::optional<QRgb> accent) {
    if (!accent)
        return {};
    const QColor seed = QColor::fromRgba(*accent);
    return ColorSchemes{ColorScheme::fromSeed(seed, Brightness::light),
                        ColorScheme::fromSeed(seed, Brightness::dark)};
}

RegistryOsAppearance::RegistryOsAppearance(Reader reader, QObject *parent)
    : OsAppearance(parent)
    , m_reader(reader ? std::move(reader) : Reader([] { return platform::readAppearance(); })) {
    // Fills the members before the constructor returns. Nobody can be connected to changed() yet,
    // so a new owner takes the first values from the getters.
    refresh();
}

// Defined here because the header only forward-declares AppearanceWatcher, and destroying the
// unique_ptr needs the complete type.
RegistryOsAppearance::~RegistryOsAppearance() = default;

void RegistryOsAppearance::refresh() {
    const platform::AppearanceReading reading = m_reader();
    std::optional<Brightness> brightness;
    // An absent value stays unset instead of becoming light, so "unknown" and "light" remain
    // distinct.
    if (reading.darkMode)
        brightness = *reading.darkMode ? Brightness::dark : Brightness::light;
    std::optional<QRgb> accent;
    if (reading.accentColor)
        accent = QRgb(*reading.accentColor);
    const ColorSchemes schemes = colorSchemesFromAccent(accent);
    if (brightness == m_brightness && schemes == m_schemes &&
        reading.animationsEnabled == m_animations)
        return;
    m_brightness = brightness;
    m_schemes = schemes;
    m_animations = reading.animationsEnabled;
    emit changed();
}

bool RegistryOsAppearance::watch() {
    if (m_watcher)
        return true;
    // The watcher calls from its own thread; the reading happens on ours.
    auto watcher =
        std::make_unique<platform::AppearanceWatcher>(platform::AppearanceKeys{}, [this] {
            // The queued call has this object as its context, so Qt drops it if the object is
            // destroyed before delivery.
            QMetaObject::invokeMethod(this, &RegistryOsAppearance::refresh, Qt::QueuedConnection);
        });
    const platform::Result<> watching = watcher->start();
    if (!watching) {
        commonPrint().log(
            QStringLiteral("appearance: the system's theme settings can't be watched: ") +
            QString::fromStdString(watching.error()));
        return false;
    }
    // Stored only after a successful start: a failed attempt leaves m_watcher null, and a later
    // watch() tries again.
    m_watcher = std::move(watcher);
    return true;
}

GsettingsOsAppearance::GsettingsOsAppearance(CommandRunner &runner, QObject *parent)
    : OsAppearance(parent)
    , m_runner(runner) {}

QCoro::Task<std::optional<QString>> GsettingsOsAppearance::read(QString key) {
    const QString program = QStringLiteral("gsettings");
    const QStringList arguments{QStringLiteral("get"),
                                QStringLiteral("org.gnome.desktop.interface"), key};
    try {
        auto running = m_runner.run(program, arguments);
        const CommandOutput output = co_await running;
        if (output.exitCode != 0)
            co_return std::nullopt; // the schema or key is unknown on this desktop
        QString value = output.standardOutput.trimmed();
        // gsettings prints strings in single quotes: the 13 characters of 'prefer-dark' become the
        // 11 of prefer-dark, while true has no quotes and passes unchanged. The size check keeps a
        // lone quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        co_return value;
    } catch (const CommandError &error) {
        if (!m_reportedMissing)
            commonPrint().log(QStringLiteral("appearance: gsettings can't run: ") +
                              error.message());
        m_reportedMissing = true;
        co_return std::nullopt;
    }
}

QCoro::Task<void> GsettingsOsAppearance::refresh() {
    auto reading = read(QStringLiteral("color-scheme"));
    const std::optional<QString> scheme = co_await reading;
    auto readingAnimations = read(QStringLiteral("enable-animations"));
    const std::optional<QString> animations = co_await readingAnimations;
    std::optional<Brightness> brightness;
    // Any answer other than prefer-dark counts as light; only a failed read leaves the brightness
    // unset.
    if (scheme)
        brightness = *scheme == QLatin1String("prefer-dark") ? Brightness::dark : Brightness::light;
    std::optional<bool> enabled;
    // An empty optional equals neither text, so a failed read leaves the setting unknown, as does
    // any other answer.
    if (animations == QLatin1String("true"))
        enabled = true;
    else if (animations == QLatin1String("false"))
        enabled = false;
    if (brightness == m_brightness && enabled == m_animations)
        co_return;
    m_brightness = brightness;
    m_animations = enabled;
    emit changed();
}

void GsettingsOsAppearance::followApplicationState() {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_pending = refresh(); // kept so the read outlives this call
            });
}

// The registry reader comes back already read, even if watching fails; the gsettings one starts
// with both values unset until an activation triggers a read.
std::unique_ptr<OsAppearance> createOsAppearance(CommandRunner &runner) {
#ifdef Q_OS_WIN
    Q_UNUSED(runner);
    auto appearance = std::make_unique<RegistryOsAppearance>();
    appearance->watch();
    return appearance;
#else
    auto appearance = std::make_unique<GsettingsOsAppearance>(runner);
    appearance->followApplicationState();
    return appearance;
#endif
}

} // namespace tw
