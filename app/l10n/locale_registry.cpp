/*
 * Connects locale names to the program's generated tables. A name is first resolved against the
 * known names, then the message lookup receives it with a finder that it calls back for the table.
 */
#include "l10n/locale_registry.h"

#include "l10n/locale_names.h"
#include "l10n/message_lookup.h"
#include "l10n/message_table.h"

namespace tw::l10n {

const QStringList &deferredLibraries() {
    return generatedLocaleNames();
}

bool initializeMessages(const QString &localeName) {
    const QStringList &known = deferredLibraries();
    // For "en_US" this gives "en", so the table is registered under "en"; the lookup resolves the
    // current name "en_US" to it later.
    const auto resolved =
        verifiedLocale(localeName, [&known](const QString &name) { return known.contains(name); });
    if (!resolved)
        return false;
    // Every table is part of the program, so there is nothing to load first.
    MessageLookup::instance().addLocale(*resolved, findGeneratedMessagesFor);
    return true;
}

const MessageTable *findGeneratedMessagesFor(const QString &name) {
    const auto resolved = verifiedLocale(name, messagesExistFor);
    return resolved ? findExact(*resolved) : nullptr;
}

bool messagesExistFor(const QString &name) {
    return findExact(name) != nullptr;
}

const MessageTable *findExact(const QString &name) {
    // The list is asked first, so an unlisted name never reaches generatedTable.
    return deferredLibraries().contains(name) ? generatedTable(name) : nullptr;
}

} // namespace tw::l10n
