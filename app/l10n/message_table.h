// One locale's message table: the map from message key to message, built once
// from the rows that tw_l10n_gen writes from app/l10n/intl.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <span>

namespace tw::l10n {

// One row as generated: the key, the text and, for a message that takes
// arguments, their names separated by "," (the text holds "{name}" for each).
struct MessageRow {
    const char16_t *key;
    const char16_t *text;
    const char16_t *params;
};

// A fixed text, or a text built from arguments.
class Message {
public:
    Message() = default;
    Message(const QString &text, const QStringList &params);

    bool takesArguments() const { return !m_argIndex.isEmpty(); }
    // The text with the arguments put in; missing arguments count as empty.
    QString apply(const QStringList &args = {}) const;

private:
    QStringList m_pieces; // text around the arguments; one more than m_argIndex
    QList<int> m_argIndex;
};

class MessageTable {
public:
    MessageTable(QStringView localeName, std::span<const MessageRow> rows);
    MessageTable(const MessageTable &) = delete;
    MessageTable &operator=(const MessageTable &) = delete;

    const QString &localeName() const { return m_localeName; }
    const Message *find(const QString &key) const;
    bool contains(const QString &key) const { return m_messages.contains(key); }
    // The keys in table order.
    const QStringList &keys() const { return m_keys; }

private:
    QString m_localeName;
    QHash<QString, Message> m_messages;
    QStringList m_keys;
};

// Generated: the table of an exact locale name, made at its first request, or
// null when the program has no table of that name.
const MessageTable *generatedTable(QStringView localeName);
// Generated: the locales the app offers, in menu order ("en" ... "zh_TW").
const QStringList &generatedLocaleNames();
// Generated: the locale whose table gives the accessors' built-in texts ("en").
QString defaultLocaleName();

} // namespace tw::l10n
