/*
 * Reads, writes and removes one small JSON file that records a proxy setting and the values that
 * were there before it. encode and read mirror each other, so a member added to one needs its
 * counterpart in the other. The class keeps only the path and no file content, so each call looks
 * at the disk afresh.
 */
#include "system/proxy_marker.h"

#include "common/atomic_file.h"
#include "log/common_print.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tw {

ProxyMarker::ProxyMarker(QString path)
    : m_path(std::move(path)) {}

QByteArray ProxyMarker::encode(const ProxyMarkerSetting &setting) {
    QJsonObject object;
    object.insert(QStringLiteral("host"), setting.host);
    object.insert(QStringLiteral("port"), setting.port);
    object.insert(QStringLiteral("bypass"), QJsonArray::fromStringList(setting.bypass));
    // The member is left out when nothing is known, whereas an empty map is written as {}; read
    // keeps the two apart.
    if (setting.previous) {
        QJsonObject previous;
        for (auto it = setting.previous->cbegin(); it != setting.previous->cend(); ++it)
            previous.insert(it.key(), it.value());
        object.insert(QStringLiteral("previous"), previous);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString ProxyMarker::write(const ProxyMarkerSetting &setting) const {
    return writeFileAtomically(m_path, encode(setting));
}

bool ProxyMarker::exists() const {
    return QFileInfo::exists(m_path);
}

std::optional<ProxyMarkerSetting> ProxyMarker::read() const {
    if (!exists())
        return std::nullopt;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        commonPrint().log(QStringLiteral("system proxy marker unreadable: ") + file.errorString());
        // The file is there, so a setting was noted even if it can't be read: the answer is a
        // default setting, not none, which would mean that no marker exists.
        return ProxyMarkerSetting{};
    }
    QJsonParseError error;
    // At most 65536 bytes are read. A longer object is cut off, fails to parse and counts as
    // unreadable.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(64 * 1024), &error);
    if (!document.isObject()) {
        commonPrint().log(QStringLiteral("system proxy marker unreadable: ") + error.errorString());
        return ProxyMarkerSetting{};
    }
    // Missing or mistyped members fall back to "", 0 or an empty list instead of failing the whole
    // read.
    const QJsonObject object = document.object();
    ProxyMarkerSetting setting;
    setting.host = object.value(QStringLiteral("host")).toString();
    setting.port = object.value(QStringLiteral("port")).toInt();
    for (const QJsonValue &entry : object.value(QStringLiteral("bypass")).toArray())
        setting.bypass << entry.toString();
    const QJsonValue previous = object.value(QStringLiteral("previous"));
    if (previous.isObject()) {
        SavedProxy saved;
        const QJsonObject values = previous.toObject();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            if (it.value().isString())
                saved.insert(it.key(), it.value().toString());
        setting.previous = saved;
    }
    return setting;
}

QString ProxyMarker::remove() const {
    QFile file(m_path);
    // A file that is already gone counts as removed, so calling this twice does no harm.
    if (!file.exists() || file.remove())
        return {};
    return file.errorString();
}

} // namespace tw
