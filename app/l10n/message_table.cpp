/*
 * Turns generated rows into messages that can be looked up by key. Each text is cut at its
 * placeholders once, while the table is built, so applying arguments later only joins pieces and
 * searches nothing.
 */
#include "l10n/message_table.h"

namespace tw::l10n {

namespace {

// Wraps the characters without copying them, so the array must be null-terminated and outlive
// every string that still shares it.
QString rawString(const char16_t *text) {
    const QStringView view(text);
    return QString::fromRawData(reinterpret_cast<const QChar *>(text), view.size());
}

} // namespace

Message::Message(const QString &text, const QStringList &params) {
    QString rest = text;
    // Cut the text at each "{name}" in the order they occur.
    for (;;) {
        qsizetype best = -1;
        int bestIndex = -1;
        for (int i = 0; i < params.size(); ++i) {
            const qsizetype at = rest.indexOf(u'{' + params[i] + u'}');
            if (at >= 0 && (best < 0 || at < best))
                best = at, bestIndex = i;
        }
        if (best < 0)
            break;
        // "{a} of {b}" with params a, b gives the pieces "", " of ", "" and the indices 0, 1.
        m_pieces.append(rest.left(best));
        m_argIndex.append(bestIndex);
        // The 2 counts the braces around the name.
        rest = rest.mid(best + params[bestIndex].size() + 2);
    }
    // Appended even when empty, because apply() reads the piece after each argument.
    m_pieces.append(rest);
}

QString Message::apply(const QStringList &args) const {
    QString out = m_pieces.constFirst();
    for (qsizetype i = 0; i < m_argIndex.size(); ++i) {
        out += args.value(m_argIndex[i]);
        out += m_pieces[i + 1];
    }
    return out;
}

MessageTable::MessageTable(QStringView localeName, std::span<const MessageRow> rows)
    : m_localeName(localeName.toString()) {
    m_messages.reserve(qsizetype(rows.size()));
    m_keys.reserve(qsizetype(rows.size()));
    for (const MessageRow &row : rows) {
        const QString key = QStringView(row.key).toString();
        const QStringList params =
            row.params ? QStringView(row.params).toString().split(u',') : QStringList{};
        m_messages.insert(key, Message(rawString(row.text), params));
        m_keys.append(key);
    }
}

const Message *MessageTable::find(const QString &key) const {
    const auto it = m_messages.constFind(key);
    return it == m_messages.constEnd() ? nullptr : &it.value();
}

} // namespace tw::l10n
