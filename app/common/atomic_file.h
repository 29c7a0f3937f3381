#pragma once

// Replacing a file's whole content so that a write which cannot complete
// (a full disk, a read-only folder, a quota, an I/O error) leaves the old
// file exactly as it was. The bytes go to a temporary file beside it, each
// write is checked, the temporary is synced to the disk, and only then is it
// renamed over the file; on any failure the temporary goes and the old file
// stays. Every file the app writes goes through here.
//
// Blocking file work: run it off the UI thread. The caller logs a failure
// with what it was writing.

#include <QByteArray>
#include <QString>

namespace tw {

// Creates missing folders and replaces the file with `bytes`. Answers "" once
// the file holds them, else why not (the system's reason, such as "No space
// left on device").
QString writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace tw
