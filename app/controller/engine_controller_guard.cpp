#include "controller/engine_controller_guard.h"

#include "controller/yaml_merge_keys.h"

#include <QHostAddress>
#include <QStringDecoder>

#include <yaml-cpp/yaml.h>

#include <optional>
#include <string>

namespace tw {

namespace {

const char *const kControllerKeys[] = {"external-controller", "external-controller-tls"};

bool hasSecret(const YAML::Node &top) {
    const YAML::Node secret = top["secret"];
    return secret && secret.IsScalar() && !secret.Scalar().empty();
}

// The value of a controller key when it opens the controller: none for a key
// that is absent, null or empty (the controller stays off).
std::optional<QString> controllerAddress(const YAML::Node &top, const char *key) {
    const YAML::Node value = top[key];
    if (!value || value.IsNull())
        return std::nullopt;
    if (!value.IsScalar())
        return QStringLiteral("(not an address)");
    if (value.Scalar().empty())
        return std::nullopt;
    return QString::fromStdString(value.Scalar());
}

bool isBlank(const QByteArray &line) {
    return line.trimmed().isEmpty();
}

// Whether a line at the left margin starts the mapping entry `key`
// (plain or quoted, blanks allowed before the colon).
bool startsEntry(const QByteArray &line, const QByteArray &key) {
    qsizetype pos = 0;
    if (line.startsWith('"') || line.startsWith('\'')) {
        const char quote = line.at(0);
        if (!line.mid(1).startsWith(key) || line.size() <= key.size() + 1 ||
            line.at(key.size() + 1) != quote)
            return false;
        pos = key.size() + 2;
    } else {
        if (!line.startsWith(key))
            return false;
        pos = key.size();
    }
    while (pos < line.size() && (line.at(pos) == ' ' || line.at(pos) == '\t'))
        ++pos;
    if (pos >= line.size() || line.at(pos) != ':')
        return false;
    ++pos;
    return pos >= line.size() || line.at(pos) == ' ' || line.at(pos) == '\t' ||
           line.at(pos) == '\n' || line.at(pos) == '\r';
}

// The text without the block entries of `keys` at the left margin: each
// entry's line and the indented lines of its value. Layout and comments of
// everything else stay as they were.
QByteArray withoutEntries(const QByteArray &text, const QList<QByteArray> &keys) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        bool entry = false;
        for (const QByteArray &key : keys)
            entry = entry || startsEntry(lines.at(i), key);
        if (!entry) {
            out.append(lines.at(i));
            continue;
        }
        qsizetype last = i;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QByteArray &next = lines.at(j);
            if (next.startsWith(' ') || next.startsWith('\t'))
                last = j;
            else if (!isBlank(next))
                break;
        }
        i = last;
    }
    return out;
}

// The encoding a text without a UTF-8 byte-order mark is in, when it is not
// UTF-8: a byte-order mark, or the zero bytes of UTF-16 around a first
// character below U+0100 (every engine configuration starts with one).
std::optional<QStringConverter::Encoding> wideEncoding(const QByteArray &text) {
    const auto startsWith = [&](std::initializer_list<unsigned char> bytes) {
        if (text.size() < qsizetype(bytes.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : bytes)
            if (static_cast<unsigned char>(text.at(i++)) != b)
                return false;
        return true;
    };
    if (startsWith({0xFF, 0xFE, 0x00, 0x00}))
        return QStringConverter::Utf32LE;
    if (startsWith({0x00, 0x00, 0xFE, 0xFF}))
        return QStringConverter::Utf32BE;
    if (startsWith({0xFF, 0xFE}))
        return QStringConverter::Utf16LE;
    if (startsWith({0xFE, 0xFF}))
        return QStringConverter::Utf16BE;
    if (text.size() >= 2 && text.at(0) == 0 && text.at(1) != 0)
        return QStringConverter::Utf16BE;
    if (text.size() >= 2 && text.at(0) != 0 && text.at(1) == 0)
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

// The text as UTF-8; none when its wide encoding does not decode.
std::optional<QByteArray> asUtf8(const QByteArray &text) {
    const auto encoding = wideEncoding(text);
    if (!encoding)
        return text;
    QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(text);
    if (decoder.hasError())
        return std::nullopt;
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    return decoded.toUtf8();
}

std::string dumped(const YAML::Node &node) {
    YAML::Emitter out;
    out << node;
    return out.c_str();
}

} // namespace

bool isLoopbackControllerAddress(const QString &address) {
    const QString a = address.trimmed();
    QString host;
    if (a.startsWith(u'[')) {
        const qsizetype end = a.indexOf(u']');
        if (end < 0)
            return false;
        host = a.mid(1, end - 1);
    } else if (a.count(u':') > 1) {
        host = a; // an IPv6 address without brackets, so without a port
    } else {
        const qsizetype colon = a.lastIndexOf(u':');
        host = colon < 0 ? a : a.left(colon);
    }
    if (host.isEmpty())
        return false; // ":9090" listens on every interface
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress parsed;
    return parsed.setAddress(host) && parsed.isLoopback();
}

QString unreadableProfileText() {
    return QStringLiteral("The profile could not be read as a configuration, so it was not "
                          "used.");
}

EngineControllerGuard guardEngineController(const QByteArray &original) {
    EngineControllerGuard result{original, {}, false, false};
    const std::optional<QByteArray> utf8 = asUtf8(original);
    if (!utf8) {
        result.unreadable = true;
        return result;
    }
    const QByteArray &text = *utf8;
    // Without the key's name or an escape that could spell it, nothing can ask.
    if (!text.contains("external-controller") && !text.contains('\\'))
        return result;

    YAML::Node root;
    try {
        root = YAML::Load(text.toStdString());
    } catch (const YAML::Exception &) {
        result.unreadable = true;
        return result;
    }
    if (!root.IsMap())
        return result;

    // The top-level mapping as the engine reads it.
    bool hadMerge = false;
    YAML::Node top = withMergeKeysResolved(root, &hadMerge);
    const bool secret = hasSecret(top);
    QList<QByteArray> keys;
    for (const char *key : kControllerKeys) {
        const std::optional<QString> address = controllerAddress(top, key);
        if (address && (!secret || !isLoopbackControllerAddress(*address))) {
            result.removed.append({QString::fromLatin1(key), *address});
            keys.append(QByteArray(key));
        }
    }
    if (keys.isEmpty())
        return result;

    for (const QByteArray &key : keys)
        top.remove(key.toStdString());
    const std::string wanted = dumped(top);
    if (!hadMerge) {
        // Keep the text as written when removing the lines gives exactly the
        // same configuration; otherwise write the configuration out again.
        const QByteArray trimmed = withoutEntries(text, keys);
        try {
            const YAML::Node again = YAML::Load(trimmed.toStdString());
            if (again.IsMap() && dumped(again) == wanted) {
                result.bytes = trimmed;
                return result;
            }
        } catch (const YAML::Exception &) {
        }
    }
    result.bytes = QByteArray::fromStdString(wanted);
    result.bytes.append('\n');
    result.rewritten = true;
    return result;
}

} // namespace tw
