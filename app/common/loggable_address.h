#pragma once

// Addresses as a log line may show them: without user-info (a password may
// sit there), query or fragment.

#include <QString>

class QUrl;

namespace tw {

QString loggableAddress(const QUrl &url);

// The same for an address as typed: one without "scheme://" is read as
// host[:port][/path], so "user:secret@host" never reaches the log whole.
QString loggableAddress(const QString &address);

} // namespace tw
