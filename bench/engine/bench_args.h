#pragma once

// The command line of bench-engine: a mode, then "--name value" options and
// "--name" flags.

#include <QHash>
#include <QString>
#include <QStringList>

namespace tw::bench {

class BenchArgs {
public:
    // Fails with std::invalid_argument on a word that is not an option.
    explicit BenchArgs(const QStringList &arguments);

    const QString &mode() const { return m_mode; }
    bool has(const QString &name) const { return m_values.contains(name); }
    QString text(const QString &name, const QString &fallback = {}) const;
    // A whole number; fails with std::invalid_argument when it is not one or
    // is outside [min, max].
    qint64 count(const QString &name, qint64 fallback, qint64 min, qint64 max) const;
    double seconds(const QString &name, double fallback) const;

private:
    QString m_mode;
    QHash<QString, QString> m_values;
};

} // namespace tw::bench
