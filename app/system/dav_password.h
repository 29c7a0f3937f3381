#pragma once

// The backup server's password between the stored configuration and the
// credential store. Reading a Config never waits on the credential store;
// this asynchronous step follows it:
//
//   StoredConfigRead r = readStoredConfig(text);
//   Config config;
//   if (r.config) {
//       auto loading = loadDavPassword(*r.config, r.davPasswordInText, store);
//       config = co_await loading;
//   }
//
// The store must outlive the returned tasks.

#include "models/config.h"
#include "system/credential_store.h"

namespace tw {

// The credential-store key of the backup server's password (one stored DAV).
QString davPasswordKey();

// With no DAV: the config unchanged. When the stored text still carried the
// password (earlier versions), it is moved into the store and kept in the
// record; otherwise the record takes the store's password, or an empty text
// when the store has none or cannot be read (logged).
[[nodiscard]] QCoro::Task<Config> loadDavPassword(Config config, bool passwordInText,
                                                  CredentialStore &store);

// Keeps the store in step with the DAV settings being saved: writes the
// password, or removes the entry when there is no DAV. False when the store
// failed (logged by the store).
[[nodiscard]] QCoro::Task<bool> saveDavPassword(std::optional<DAV> dav, CredentialStore &store);

} // namespace tw
