/*
 * Turns the argument list into a mode and a table of named options in one pass, which the typed
 * getters then read on demand. Numbers are parsed and range-checked only when asked for, so a bad
 * value throws from the getter, not the constructor.
 */
#include "bench_args.h"

#include <stdexcept>

namespace tw::bench {

BenchArgs::BenchArgs(const QStringList &arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        if (!word.startsWith(QStringLiteral("--"))) {
            // Index 0 is the program name, so only the word right after it can be the mode.
            if (i == 1) {
                m_mode = word;
                continue;
            }
            throw std::invalid_argument("unexpected argument \"" + word.toStdString() + "\"");
        }
        const QString name = word.mid(2);
        // In "--count 500 --target echo", 500 is taken and skipped by ++i. A following word that
        // starts with "--" leaves this option a flag with a null string.
        const bool hasValue = i + 1 < arguments.size() && !arguments[i + 1].startsWith("--");
        m_values.insert(name, hasValue ? arguments[++i] : QString());
    }
}

QString BenchArgs::text(const QString &name, const QString &fallback) const {
    // The fallback is for absent names only; a bare flag returns its empty string.
    return m_values.value(name, fallback);
}

qint64 BenchArgs::count(const QString &name, qint64 fallback, qint64 min, qint64 max) const {
    if (!has(name))
        return fallback;
    bool ok = false;
    const qint64 value = m_values.value(name).toLongLong(&ok);
    if (!ok || value < min || value > max)
        throw std::invalid_argument(QStringLiteral("--%1 must be a whole number from %2 to %3")
                                        .arg(name)
                                        .arg(min)
                                        .arg(max)
                                        .toStdString());
    return value;
}

double BenchArgs::seconds(const QString &name, double fallback) const {
    if (!has(name))
        return fallback;
    bool ok = false;
    const double value = m_values.value(name).toDouble(&ok);
    if (!ok || value <= 0 || value > 3600)
        throw std::invalid_argument(
            QStringLiteral("--%1 must be a number of seconds above 0").arg(name).toStdString());
    return value;
}

} // namespace tw::bench
