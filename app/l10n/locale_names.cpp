/*
 * Rewrites locale names into canonical, short and swapped forms, and tries these in turn against a
 * test that the caller supplies. The code keeps no changing state; verifiedLocale ties the other
 * functions together and decides which known name stands in for an unknown one.
 */
#include "l10n/locale_names.h"

namespace tw::l10n {

namespace {

bool isSeparator(QChar c) {
    return c == u'-' || c == u'_';
}

qsizetype separatorIndex(const QString &name) {
    if (name.size() < 3)
        return -1;
    if (isSeparator(name[2]))
        return 2;
    // The size is checked again because reading index 3 needs at least four characters.
    if (name.size() < 4)
        return -1;
    if (isSeparator(name[3]))
        return 3;
    return -1;
}

} // namespace

QString canonicalizedLocale(const QString &name) {
    if (name == u"C")
        return QStringLiteral("en_ISO");
    if (name.size() < 5)
        return name;
    const qsizetype sep = separatorIndex(name);
    if (sep < 0)
        return name;
    QString region = name.mid(sep + 1);
    // Longer parts keep their case: "zh-cn" becomes "zh_CN", but "zh-Hant-TW" has the
    // seven-character rest "Hant-TW" and becomes "zh_Hant-TW".
    if (region.size() <= 3)
        region = region.toUpper();
    return name.left(sep) + u'_' + region;
}

QString shortLocale(const QString &name) {
    if (name == u"invalid")
        return QStringLiteral("in");
    if (name.size() < 2)
        return name;
    const qsizetype sep = separatorIndex(name);
    if (sep < 0)
        return name.size() < 4 ? name.toLower() : name;
    return name.left(sep).toLower();
}

QString deprecatedLocale(const QString &name) {
    static const std::pair<const char16_t *, const char16_t *> swaps[] = {
        {u"iw", u"he"}, {u"he", u"iw"}, {u"fil", u"tl"}, {u"tl", u"fil"},
        {u"id", u"in"}, {u"in", u"id"}, {u"no", u"nb"},  {u"nb", u"no"},
    };
    // The first match returns at once, so a name is swapped a single time and "iw" does not turn
    // back from "he".
    for (const auto &[from, to] : swaps)
        if (name == QStringView(from))
            return QStringView(to).toString();
    return name;
}

std::optional<QString> verifiedLocale(const QString &name,
                                      const std::function<bool(const QString &)> &exists) {
    if (exists(name))
        return name;
    const QString canonical = canonicalizedLocale(name);
    const QString shortName = shortLocale(name);
    // The order sets the preference. If only "en" and "no" exist, "en_US" is found by its short
    // form, and "nb_NO" by the swap of its short form "nb".
    const QString candidates[] = {
        canonical,
        shortName,
        deprecatedLocale(name),
        deprecatedLocale(shortName),
        deprecatedLocale(canonical),
        QStringLiteral("fallback"),
    };
    for (const QString &candidate : candidates)
        if (exists(candidate))
            return candidate;
    return std::nullopt;
}

} // namespace tw::l10n
