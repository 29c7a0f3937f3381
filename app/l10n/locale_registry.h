// The locale registry: maps a locale name to one of the program's message
// tables and registers it with the message lookup.
#pragma once

#include <QString>
#include <QStringList>

namespace tw::l10n {

class MessageTable;

// The names of the eight tables the registry knows ("en" ... "zh_TW"); a table
// the program does not carry yet is known but not found.
const QStringList &deferredLibraries();

// Resolves the name against the known table names and registers the table
// found for it. True when a known name was found (whether or not the program
// carries its table yet), false when none was; then nothing changes.
bool initializeMessages(const QString &localeName);

// The table for a name, resolved through its canonical and short forms.
const MessageTable *findGeneratedMessagesFor(const QString &name);
bool messagesExistFor(const QString &name);
// The table of an exact known name, made at its first request; null otherwise.
const MessageTable *findExact(const QString &name);

} // namespace tw::l10n
