// The process-wide message lookup: the tables registered under locale names,
// the current locale name, and the lookup of a message by key. The
// composition root makes the one instance; instance() answers it.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tw::l10n {

class MessageTable;

// Gives the table for a canonical locale name, or null.
using TableFinder = std::function<const MessageTable *(const QString &)>;

class MessageLookup {
public:
    MessageLookup();
    ~MessageLookup();
    MessageLookup(const MessageLookup &) = delete;
    MessageLookup &operator=(const MessageLookup &) = delete;

    static MessageLookup &instance();

    // Registers the table that the finder gives for the name's canonical form,
    // under the name and under that form; nothing when the name is registered
    // already or the finder has no table. Creates the map of tables on first use.
    void addLocale(const QString &name, const TableFinder &finder);
    bool localeExists(const QString &name) const;
    bool hasRegistry() const;
    QStringList registeredNames() const;

    QString currentLocale() const;
    void setCurrentLocale(const QString &name);

    // The table that applies to the current locale name, or null.
    const MessageTable *currentTable() const;

    // The message of the key in the current table, the arguments put in; the
    // default text when no table applies or the table lacks the key. An empty
    // key looks up the default text itself.
    QString lookup(const QString &defaultText, const QString &key,
                   const QStringList &args = {}) const;

    // Back to the state it was made in (no map of tables, no current name).
    void resetForTesting();

private:
    const MessageTable *resolveLocked() const;

    struct State;
    State &state() const { return *m_state; }
    std::unique_ptr<State> m_state;
};

// The lookup of an accessor: the default is the accessor's English text.
QString lookupMessage(const QString &defaultText, const QString &key, const QStringList &args = {});

// The forms of a counted text, each holding its argument as "{name}".
struct CountedTexts {
    QString one;
    QString few;
    QString other;
};

// The lookup of a counted accessor: the whole sentence for `count`, in the form
// the count takes by the rules of the language whose text is shown (the current
// table's when it holds the key, else English with the English texts given),
// the count written in decimal where the text holds {param}.
QString lookupCounted(const QString &key, std::int64_t count, const QString &param,
                      const CountedTexts &english);

// The locale whose rules count the text of `key` now: the current table's when
// that table holds the key, else the English table's, whose texts are shown then.
QString countingLocale(const QString &key);

// The lookup of a key formed at run time: the current table's message, else
// the English table's, else the key itself, so that a screen never shows a bare
// key that English knows.
QString lookupKey(const QString &key);

} // namespace tw::l10n
