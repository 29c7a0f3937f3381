/*
 * Plain functions that turn a profile or a field's text into a title, a file name, an error text
 * or an interval. They keep no state of their own apart from patterns compiled once, and signal
 * "no error" or "no value" with an empty optional. The interval check calls the same parser that
 * converts the field, so the two agree on what is valid.
 */
#include "tabs/profiles/profile_rules.h"

#include "l10n/app_localizations.h"
#include "models/profile.h"

#include <QRegularExpression>

namespace tw {

QString profileTitle(const Profile &profile) {
    return profile.label && !profile.label->isEmpty() ? *profile.label : profile.id;
}

// The steps build on each other: unwanted characters go first, because dropping them can bring
// dots together. "a/../b" becomes "a..b" and then "a.b".
QString safeExportName(const QString &proposed, const QString &id) {
    QString name;
    name.reserve(proposed.size());
    for (const QChar c : proposed) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            continue;
        if (QStringLiteral("<>:\"/\\|?*").contains(c))
            continue;
        name.append(c);
    }
    // One pass can leave a new pair: "...." becomes "..", which needs a second pass to become ".".
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("."));
    name = name.trimmed();
    // Windows drops trailing dots and blanks; a leading dot hides the file.
    while (!name.isEmpty() && (name.endsWith(u'.') || name.endsWith(u' ')))
        name.chop(1);
    while (!name.isEmpty() && name.startsWith(u'.'))
        name.remove(0, 1);
    // Matches a device name alone or followed by an extension, in any letter case: "con.txt"
    // becomes "_con.txt", while "console" stays.
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        name.prepend(u'_');
    if (name.size() > 200)
        name.truncate(200);
    return name.isEmpty() ? id : name;
}

QString syncFailureLine(const Profile &profile, const QString &errorText) {
    return profileTitle(profile) + QStringLiteral(": ") + errorText + QStringLiteral(" \n");
}

std::optional<QString> checkProfileName(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().profileNameNullValidationDesc();
    return std::nullopt;
}

std::optional<QString> checkProfileUrl(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().profileUrlNullValidationDesc();
    static const QRegularExpression scheme(QStringLiteral("^(http|https|ftp)://"));
    if (!scheme.match(text).hasMatch())
        return appLocalizations().profileUrlInvalidValidationDesc();
    return std::nullopt;
}

std::optional<QString> checkUpdateInterval(const QString &text) {
    if (text.isEmpty())
        return appLocalizations().profileAutoUpdateIntervalNullValidationDesc();
    if (!intervalFromText(text))
        return appLocalizations().profileAutoUpdateIntervalInvalidValidationDesc();
    return std::nullopt;
}

qint64 intervalMinutes(Micros duration) {
    const qint64 micros = duration.count();
    // Rounded down, also for a negative interval.
    qint64 minutes = micros / 60'000'000;
    // Division drops the fraction toward zero, so a negative remainder needs one more step down:
    // -90'000'000 gives -1, then -2.
    if (micros % 60'000'000 != 0 && micros < 0)
        minutes -= 1;
    return minutes;
}

std::optional<Micros> intervalFromText(const QString &text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // Allows one sign and ASCII digits, with blanks around them: " +15 " gives 900'000'000
    // microseconds, "1.5" gives none.
    if (!whole.match(text.trimmed()).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 minutes = text.trimmed().toLongLong(&ok);
    // Beyond this the microseconds would not fit.
    if (!ok || minutes > 153'722'867'280LL || minutes < -153'722'867'280LL)
        return std::nullopt;
    return Micros(minutes * 60'000'000LL);
}

} // namespace tw
