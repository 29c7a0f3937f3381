/*
 * Holds the registry of message tables and the current locale name, and turns keys into texts. The
 * current name is resolved against the registered names, and the result is cached until a table is
 * added or the name changes. The free functions at the end add the English fallback and the choice
 * of a plural form. A mutex guards the state but is released before a table is read, so a
 * registered table must stay alive and unchanged.
 */
#include "l10n/message_lookup.h"

#include "base/process_wide.h"
#include "l10n/locale_names.h"
#include "l10n/message_table.h"
#include "l10n/plural_forms.h"

#include <QHash>

#include <mutex>

namespace tw::l10n {

// Texts are read on the UI thread almost always; the lock keeps an occasional
// read from a worker (log export) safe against a language switch.
struct MessageLookup::State {
    mutable std::mutex mutex;
    // Unset until the first addLocale, which hasRegistry reports; an addLocale that finds no table
    // still leaves an empty registry behind.
    std::optional<QHash<QString, const MessageTable *>> tables;
    QString current;
    // The last resolution of the current name; the table may be null.
    mutable std::optional<QString> cacheName;
    // Null is a valid cached result, so cacheName alone tells whether the cache is filled.
    mutable const MessageTable *cacheTable = nullptr;
};

MessageLookup::MessageLookup()
    : m_state(std::make_unique<State>()) {}

MessageLookup::~MessageLookup() = default;

MessageLookup &MessageLookup::instance() {
    return ProcessWide<MessageLookup>::get();
}

void MessageLookup::addLocale(const QString &name, const TableFinder &finder) {
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (!s.tables)
        s.tables.emplace();
    // The first registration of a name wins; for a repeated one the finder is not even called.
    if (s.tables->contains(name))
        return;
    const QString canonical = canonicalizedLocale(name);
    // The finder runs with the mutex held, and the mutex is not recursive, so a finder must not
    // call back into this lookup.
    const MessageTable *table = finder(canonical);
    if (!table)
        return;
    // Both spellings are entered, so a table added as "zh-cn" is found under "zh-cn" and "zh_CN".
    s.tables->insert(name, table);
    s.tables->insert(canonical, table);
    // A new table can change what any name resolves to, so drop the cached
    // resolution whatever name it was for.
    s.cacheName.reset();
    s.cacheTable = nullptr;
}

bool MessageLookup::localeExists(const QString &name) const {
    const State &s = state();
    std::lock_guard lock(s.mutex);
    return s.tables && s.tables->contains(name);
}

bool MessageLookup::hasRegistry() const {
    const State &s = state();
    std::lock_guard lock(s.mutex);
    return s.tables.has_value();
}

QStringList MessageLookup::registeredNames() const {
    const State &s = state();
    std::lock_guard lock(s.mutex);
    QStringList names = s.tables ? s.tables->keys() : QStringList{};
    names.sort();
    return names;
}

QString MessageLookup::currentLocale() const {
    const State &s = state();
    std::lock_guard lock(s.mutex);
    return s.current;
}

void MessageLookup::setCurrentLocale(const QString &name) {
    State &s = state();
    std::lock_guard lock(s.mutex);
    // The cache needs no reset here, because resolveLocked compares its name with the current one.
    s.current = name;
}

// The caller must hold the mutex: even this const method writes the cache.
const MessageTable *MessageLookup::resolveLocked() const {
    const State &s = state();
    if (!s.tables)
        return nullptr;
    if (s.cacheName && *s.cacheName == s.current)
        return s.cacheTable;
    const auto &tables = *s.tables;
    // With only "en" registered, "en_US" resolves to "en". A name that resolves to nothing is
    // looked up as it stands, gives null, and that null is cached too.
    const QString resolved = verifiedLocale(s.current, [&tables](const QString &name) {
                                 return tables.contains(name);
                             }).value_or(s.current);
    s.cacheName = s.current;
    s.cacheTable = tables.value(resolved, nullptr);
    return s.cacheTable;
}

const MessageTable *MessageLookup::currentTable() const {
    std::lock_guard lock(state().mutex);
    return resolveLocked();
}

QString MessageLookup::lookup(const QString &defaultText, const QString &key,
                              const QStringList &args) const {
    const MessageTable *table = currentTable();
    if (!table)
        return defaultText;
    // With an empty key the default text itself serves as the key.
    const Message *message = table->find(key.isEmpty() ? defaultText : key);
    return message ? message->apply(args) : defaultText;
}

void MessageLookup::resetForTesting() {
    State &s = state();
    std::lock_guard lock(s.mutex);
    // The registry goes back to unset, not just empty, so hasRegistry is false again.
    s.tables.reset();
    s.current.clear();
    s.cacheName.reset();
    s.cacheTable = nullptr;
}

QString lookupMessage(const QString &defaultText, const QString &key, const QStringList &args) {
    return MessageLookup::instance().lookup(defaultText, key, args);
}

// The plural rules must belong to the language whose text will be shown. When the current table
// lacks the key, the English text is used, so the English rules count.
QString countingLocale(const QString &key) {
    const MessageTable *table = MessageLookup::instance().currentTable();
    return table && table->contains(key) ? table->localeName() : defaultLocaleName();
}

QString lookupCounted(const QString &key, std::int64_t count, const QString &param,
                      const CountedTexts &english) {
    const QString number = QString::number(qint64(count));
    const MessageTable *table = MessageLookup::instance().currentTable();
    const bool tabled = table && table->contains(key);
    const PluralForm form = pluralForm(countingLocale(key), count);
    // The form picks the key: for one, "remainingDays" becomes "remainingDaysOne", for few
    // "remainingDaysFew", and otherwise the plain key is kept.
    const QString formKey = key + (form == PluralForm::one   ? QStringLiteral("One")
                                   : form == PluralForm::few ? QStringLiteral("Few")
                                                             : QString());
    if (tabled)
        if (const Message *message = table->find(formKey))
            return message->apply({number});
    const QString &text = form == PluralForm::one   ? english.one
                          : form == PluralForm::few ? english.few
                                                    : english.other;
    // The English texts arrive as plain strings, so a Message is made on the spot to put the
    // number in.
    return Message(text, {param}).apply({number});
}

QString lookupKey(const QString &key) {
    if (const MessageTable *table = MessageLookup::instance().currentTable())
        if (const Message *message = table->find(key))
            return message->apply();
    // English is taken straight from the generated tables, not from the registry, so this step
    // works before a locale has been loaded.
    if (const MessageTable *english = generatedTable(defaultLocaleName()))
        if (const Message *message = english->find(key))
            return message->apply();
    return key;
}

} // namespace tw::l10n
