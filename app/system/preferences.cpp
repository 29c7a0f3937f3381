/*
 * Keeps the app's settings in an in-memory JSON object backed by one file, and sends passwords to
 * a credential store instead. The public operations call ensureOpen first and go on only if the
 * file opened; changes go into m_cache and persist then writes the whole object. The key
 * "password" takes its own route through readPassword, writePassword and removePassword. getConfig
 * and saveConfig share m_davKnown and m_davPassword, which remember what the store holds for the
 * backup server, so that a save touches the store only on a change.
 */
#include "system/preferences.h"

#include "base/process_wide.h"

#include "log/common_print.h"
#include "models/qt_json.h"
#include "system/app_path.h"
#include "system/dav_password.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace tw {

namespace {

const QString kConfig = QStringLiteral("config");
const QString kClashConfig = QStringLiteral("clash_config");
// The one key that getString, setString and remove hand to the credential store instead of
// m_cache.
const QString kPassword = QStringLiteral("password");

void logFailure(const QString &text) {
    commonPrint().log(text);
}

} // namespace

Preferences::Preferences(QString filePath, CredentialStore *store, QObject *parent,
                         SerialFileWriter::Commit commit)
    : QObject(parent)
    , m_path(std::move(filePath))
    , m_store(store)
    , m_writer(nullptr, std::move(commit)) {}

QString Preferences::passwordCredentialKey() {
    return QStringLiteral("account.password");
}

QString Preferences::openError() {
    ensureOpen();
    return m_openError;
}

// Two flags tell the outcome: m_opened says the attempt was made, m_open that m_cache may be used.
// A failed attempt is not repeated by this instance, and m_openError keeps its reason.
void Preferences::ensureOpen() {
    if (m_opened)
        return;
    m_opened = true;
    QFile file(m_path);
    if (!file.exists()) {
        m_open = true;
        return;
    }
    // From here on a failure leaves m_open false. The writing operations then refuse, so a file
    // that could not be read is not replaced by a nearly empty m_cache.
    if (!file.open(QIODevice::ReadOnly)) {
        m_openError = QStringLiteral("The preferences file cannot be read: ") + file.errorString();
        logFailure(m_openError);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty()) {
        m_open = true; // an empty file holds no keys
        return;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Text such as "[]" parses without an error and still has no keys to offer, hence the second
    // test and its own message.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        m_openError =
            QStringLiteral("The preferences file is damaged: ") +
            (error.error != QJsonParseError::NoError ? error.errorString()
                                                     : QStringLiteral("not a JSON object"));
        logFailure(m_openError);
        return;
    }
    m_cache = doc.object();
    m_open = true;
}

// Queues one write of the whole cache and reports how it ended. On failure m_cache is not rolled
// back, so the next successful write also carries this change.
QCoro::Task<bool> Preferences::persist() {
    // The copy fixes the content at the moment of the call: a key changed while this write waits
    // belongs to the write that change asks for itself. QJsonObject shares its data until one side
    // is modified, so the copy is cheap.
    const QJsonObject snapshot = m_cache;
    // Named before the co_await: GCC 12 may destroy a lambda written inside it twice.
    std::function<QByteArray()> encode = [snapshot] {
        return QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
    };
    auto writing = m_writer.write(m_path, std::move(encode));
    const QString error = co_await writing;
    // The writer reports success as an empty text.
    if (!error.isEmpty()) {
        logFailure(QStringLiteral("The preferences file cannot be written: ") + error);
        emit saveFailed(error);
        co_return false;
    }
    emit saved();
    co_return true;
}

// A key that isn't there succeeds at once without a write, so neither saved() nor saveFailed()
// follows.
QCoro::Task<bool> Preferences::removeFileKey(QString key) {
    if (!m_cache.contains(key))
        co_return true;
    m_cache.remove(key);
    auto persisting = persist();
    co_return co_await persisting;
}

QCoro::Task<bool> Preferences::isInit() {
    ensureOpen();
    co_return m_open;
}

// Goes through the same writer as the preferences file, so the copy is queued ahead of a later
// write that replaces the text. A failure is only logged; getConfig carries on either way.
QCoro::Task<void> Preferences::keepUnreadableCopy(QByteArray text) {
    // Only the unreadable text: the file's other keys stay where they are.
    std::function<QByteArray()> bytes = [text] { return text; };
    auto writing = m_writer.write(backupPath(), std::move(bytes));
    const QString error = co_await writing;
    if (!error.isEmpty())
        logFailure(QStringLiteral("The unreadable configuration could not be kept: ") + error);
}

namespace {
// The JSON text of a stored value that should have been a text.
QByteArray jsonValueText(const QJsonValue &value) {
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an object or an array at the top, so a plain value is wrapped and
    // the brackets are cut off again: 42 becomes "[42]" and then "42".
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}
} // namespace

// Reads in stages: the stored text must be a string, must parse into a Config, and then gets the
// backup server's password from the store. The first two failures keep a copy of the text and
// return none, while settings that had to be dropped still give a usable Config.
QCoro::Task<std::optional<Config>> Preferences::getConfig() {
    ensureOpen();
    if (!m_open || !m_cache.contains(kConfig))
        co_return std::nullopt;
    const QJsonValue stored = m_cache.value(kConfig);
    if (!stored.isString()) {
        // Not a JSON text at all: kept aside like any unreadable one.
        auto keepingUnreadableCopy = keepUnreadableCopy(jsonValueText(stored));
        co_await keepingUnreadableCopy;
        logFailure(QStringLiteral("getConfig: the stored configuration is not a text"));
        co_return std::nullopt;
    }
    const StoredConfigRead read = readStoredConfig(stored.toString());
    if (!read.config) {
        auto keepingUnreadableCopy = keepUnreadableCopy(stored.toString().toUtf8());
        co_await keepingUnreadableCopy;
        logFailure(QStringLiteral("getConfig: ") + read.error);
        co_return std::nullopt;
    }
    if (!read.dropped.isEmpty()) {
        // The next save writes the defaults in their place: the text as it
        // was is kept aside first.
        auto keepingUnreadableCopy = keepUnreadableCopy(stored.toString().toUtf8());
        co_await keepingUnreadableCopy;
        logFailure(QStringLiteral("getConfig: kept the settings that read; these took their "
                                  "defaults: ") +
                   read.dropped.join(QStringLiteral("; ")));
    }
    // Without a store there is no password to fetch or move, and the Config goes out as it was
    // read.
    if (!m_store)
        co_return read.config;
    auto loadingDavPassword = loadDavPassword(*read.config, read.davPasswordInText, *m_store);
    Config config = co_await loadingDavPassword;
    // Recorded for saveConfig, which compares the password it is given with this one.
    m_davKnown = true;
    m_davPassword = config.dav ? std::optional<QString>(config.dav->password) : std::nullopt;
    if (read.davPasswordInText && config.dav) {
        // The password now lives in the store; drop the clear-text copy, but
        // only when the store really holds it.
        auto reading = m_store->read(davPasswordKey());
        const CredentialReply held = co_await reading;
        // The store is read back and must return the same password; otherwise the copy in the file
        // could be the last one and has to stay.
        if (held.ok && held.value == config.dav->password) {
            // storedConfigText leaves the password out, so putting its result in the cache and
            // persisting it is what removes the clear text.
            m_cache.insert(kConfig, QString::fromUtf8(storedConfigText(config)));
            auto persisting = persist();
            co_await persisting;
        } else {
            m_davKnown = false; // the next save tries the store again
        }
    }
    co_return config;
}

// Writes the file first and the store second, and goes on to the store even when the file failed.
// The result is true only if the file was written and any needed store change worked.
QCoro::Task<bool> Preferences::saveConfig(Config config) {
    ensureOpen();
    if (!m_open)
        co_return false;
    m_cache.insert(kConfig, QString::fromUtf8(storedConfigText(config)));
    auto persisting = persist();
    const bool written = co_await persisting;
    if (!m_store)
        co_return written;
    // The stored text has no password: the store keeps it. Only a change is
    // written, and an entry this store never saw is not removed.
    const std::optional<QString> wanted =
        config.dav ? std::optional<QString>(config.dav->password) : std::nullopt;
    // With "a" known, saving "b" or no server at all is a change, and saving "a" again is not.
    // With nothing known, a password is written, but its absence changes nothing, so an entry that
    // was never read stays in the store.
    const bool changed = m_davKnown ? wanted != m_davPassword : wanted.has_value();
    if (!changed)
        co_return written;
    auto savingDavPassword = saveDavPassword(config.dav, *m_store);
    // On failure m_davKnown and m_davPassword keep their old values, so the next save sees the
    // difference again and retries.
    if (!co_await savingDavPassword) {
        logFailure(QStringLiteral("saveConfig: the backup server's password could not be stored"));
        co_return false;
    }
    m_davKnown = true;
    m_davPassword = wanted;
    co_return written;
}

QCoro::Task<std::optional<ClashConfig>> Preferences::getClashConfig() {
    ensureOpen();
    if (!m_open || !m_cache.value(kClashConfig).isString())
        co_return std::nullopt;
    // Parsing and conversion may throw; the exception ends here as a logged "none", since callers
    // expect no operation of this class to throw.
    try {
        const auto json = parseJson(m_cache.value(kClashConfig).toString().toUtf8());
        if (!json)
            co_return std::nullopt;
        co_return ClashConfig::fromJson(*json);
    } catch (const std::exception &e) {
        logFailure(QStringLiteral("getClashConfig: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<void> Preferences::clearClashConfig() {
    ensureOpen();
    if (m_open) {
        auto removingFileKey = removeFileKey(kClashConfig);
        co_await removingFileKey;
    }
}

QCoro::Task<std::optional<QString>> Preferences::getString(QString key) {
    ensureOpen();
    if (!m_open)
        co_return std::nullopt;
    // Checked before the cache is consulted, since a clear-text value there must go through the
    // move into the store.
    if (key == kPassword) {
        auto readingPassword = readPassword();
        co_return co_await readingPassword;
    }
    const QJsonValue value = m_cache.value(key);
    if (!value.isString())
        co_return std::nullopt;
    co_return value.toString();
}

QCoro::Task<std::optional<bool>> Preferences::getBool(QString key) {
    ensureOpen();
    if (!m_open)
        co_return std::nullopt;
    const QJsonValue value = m_cache.value(key);
    // No conversion takes place: a stored text "true" or number 1 reads as none.
    if (!value.isBool())
        co_return std::nullopt;
    co_return value.toBool();
}

QCoro::Task<bool> Preferences::setString(QString key, QString value) {
    ensureOpen();
    if (!m_open)
        co_return false;
    if (key == kPassword) {
        auto writingPassword = writePassword(value);
        co_return co_await writingPassword;
    }
    // The cache changes before the write is awaited, so a getString made in the meantime already
    // sees the new value, and still does if the write fails.
    m_cache.insert(key, value);
    auto persisting = persist();
    co_return co_await persisting;
}

QCoro::Task<bool> Preferences::setBool(QString key, bool value) {
    ensureOpen();
    if (!m_open)
        co_return false;
    m_cache.insert(key, value);
    auto persisting = persist();
    co_return co_await persisting;
}

QCoro::Task<bool> Preferences::remove(QString key) {
    ensureOpen();
    if (!m_open)
        co_return false;
    if (key == kPassword) {
        auto removingPassword = removePassword();
        co_return co_await removingPassword;
    }
    auto removingFileKey = removeFileKey(key);
    co_return co_await removingFileKey;
}

// Looks only at the cache and moves nothing; the move happens when "password" is read.
bool Preferences::holdsClearTextPassword() {
    ensureOpen();
    return m_open && m_cache.contains(kPassword);
}

// The store's entry comes first, and the file's value serves when the store is missing, fails or
// has no entry. The caller must have opened the file, as getString does.
QCoro::Task<std::optional<QString>> Preferences::readPassword() {
    const QJsonValue legacy = m_cache.value(kPassword);
    const std::optional<QString> fileValue =
        legacy.isString() ? std::optional<QString>(legacy.toString()) : std::nullopt;
    if (!m_store)
        co_return fileValue;
    auto reading = m_store->read(passwordCredentialKey());
    const CredentialReply reply = co_await reading;
    // A failed reply differs from a reply without a value: here the store may well hold an entry,
    // so the file's copy is neither moved nor removed.
    if (!reply.ok)
        co_return fileValue; // the store is unavailable: what an earlier version left
    if (reply.value) {
        if (legacy.isString()) {
            // The store's entry wins; no clear-text copy stays.
            auto removingFileKey = removeFileKey(kPassword);
            co_await removingFileKey;
        }
        co_return reply.value;
    }
    if (!fileValue)
        co_return std::nullopt;
    // Move an earlier version's clear-text password into the store.
    auto writing = m_store->write(passwordCredentialKey(), *fileValue);
    const CredentialReply moved = co_await writing;
    // The clear text goes only after the store has accepted it. If the store refuses, the file
    // keeps the password and the next read tries the move again.
    if (moved.ok) {
        auto removingFileKey = removeFileKey(kPassword);
        co_await removingFileKey;
    }
    co_return fileValue;
}

QCoro::Task<bool> Preferences::writePassword(QString value) {
    // Refused rather than written to the file, where the password would lie in clear text.
    if (!m_store) {
        logFailure(QStringLiteral("setString password: no credential store"));
        co_return false;
    }
    auto writing = m_store->write(passwordCredentialKey(), value);
    const CredentialReply reply = co_await writing;
    // Whatever the store says, no clear-text copy stays in the file.
    auto removingFileKey = removeFileKey(kPassword);
    const bool removed = co_await removingFileKey;
    co_return reply.ok &&removed;
}

QCoro::Task<bool> Preferences::removePassword() {
    // Having no store counts as success, so the result then depends on the file alone. With a
    // store, both removals are tried and both must work.
    bool stored = true;
    if (m_store) {
        auto removing = m_store->remove(passwordCredentialKey());
        const CredentialReply reply = co_await removing;
        if (!reply.ok) {
            logFailure(QStringLiteral("remove password: the credential store failed: ") +
                       reply.error);
            stored = false;
        }
    }
    // Whatever the store says, no clear-text copy stays in the file.
    auto removingFileKey = removeFileKey(kPassword);
    const bool removed = co_await removingFileKey;
    co_return stored &&removed;
}

Preferences &preferences() {
    return ProcessWide<Preferences>::get();
}

} // namespace tw
