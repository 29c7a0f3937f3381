/*
 * Rebuilds whole colour schemes from one seed colour, taken from JSON text or from a system
 * scheme.
 */
#include "models/color_schemes.h"

namespace tw {

ColorScheme JsonCodec<ColorScheme>::read(const Json &j) {
    // Only the seed survives a round trip; schemes are never stored.
    const QColor seed(JsonCodec<QString>::read(j));
    // QColor does not throw on an unparsable name; it becomes invalid, so the error is raised
    // here.
    if (!seed.isValid())
        throw JsonReadError(JsonReadError::Kind::BadFormat, "not a colour: " + j.dump());
    return ColorScheme::fromSeed(seed, Brightness::light);
}

QString JsonCodec<ColorScheme>::text(const ColorScheme &s) {
    return QStringLiteral("ColorScheme(brightness: ") + enumToString(s.brightness) +
           QStringLiteral(", primary: ") + s.primary.name(QColor::HexArgb) + u')';
}

ColorScheme ColorSchemes::getColorSchemeForBrightness(std::optional<Brightness> brightness) const {
    // An empty optional compares unequal to dark, so an unspecified brightness gives the light
    // scheme.
    const bool dark = brightness == Brightness::dark;
    const auto &system = dark ? darkColorScheme : lightColorScheme;
    const QColor seed = system ? system->primary : QColor::fromRgba(kDefaultSeed);
    return ColorScheme::fromSeed(seed, dark ? Brightness::dark : Brightness::light);
}

} // namespace tw
