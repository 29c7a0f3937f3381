/*
 * Translates between stored key codes, modifiers and the text shown for them. One table maps codes
 * to labels, while two switches convert a modifier to a representative key and a key back to its
 * modifier. The text of a binding is made by turning its modifiers into keys and looking these up
 * in the same table as the main key, so both use the same wording.
 */
#include "tabs/settings/key_labels.h"

#include "l10n/app_localizations.h"

#include <map>

namespace tw {

namespace {

// The keyboard page shifted into the high bits: A, usage 0x04, is stored as 0x70004. The fn code
// lies below this range and so can't collide with a keyboard usage.
constexpr std::int64_t kPage = std::int64_t(0x07) << 16;
// The fn key has no keyboard-page usage; it is kept under this code.
constexpr std::int64_t kFnKey = 0x12;

std::int64_t usage(unsigned code) {
    return kPage | code;
}

const std::map<std::int64_t, QString> &labels() {
    // Built on the first call and shared by all later ones; callers get a reference and must not
    // expect it to change.
    static const std::map<std::int64_t, QString> table = [] {
        std::map<std::int64_t, QString> t;
        for (unsigned i = 0; i < 26; ++i)
            t[usage(0x04 + i)] = QString(QChar(u'A' + i));
        // Digits run from 1 to 9 and 0 comes last: 9 is 0x1E + 8 = 0x26, so 0 takes 0x27 and needs
        // its own line.
        for (unsigned i = 0; i < 9; ++i)
            t[usage(0x1E + i)] = QString(QChar(u'1' + i));
        t[usage(0x27)] = QStringLiteral("0");
        for (unsigned i = 0; i < 12; ++i)
            t[usage(0x3A + i)] = QStringLiteral("F%1").arg(i + 1);
        const std::pair<unsigned, const char16_t *> named[] = {
            {0x2D, u"-"},        {0x2E, u"="},         {0x2F, u"["},      {0x30, u"]"},
            {0x31, u"\\"},       {0x33, u";"},         {0x34, u"\""},     {0x35, u"`"},
            {0x36, u","},        {0x37, u"."},         {0x38, u"/"},      {0x28, u"ENTER"},
            {0x29, u"ESCAPE"},   {0x2A, u"BACKSPACE"}, {0x2B, u"TAB"},    {0x2C, u"SPACE"},
            {0x39, u"CAPSLOCK"}, {0x4A, u"HOME"},      {0x4B, u"PAGEUP"}, {0x4C, u"DELETE"},
            {0x4D, u"END"},      {0x4E, u"PAGEDOWN"},  {0x4F, u"→"},      {0x50, u"←"},
            {0x51, u"↓"},        {0x52, u"↑"},         {0xE0, u"CTRL"},   {0xE4, u"CTRL"},
            {0xE1, u"SHIFT"},    {0xE5, u"SHIFT"},     {0xE2, u"ALT"},    {0xE6, u"ALT"},
            {0xE3, u"WIN"},      {0xE7, u"WIN"},
        };
        for (const auto &[code, text] : named)
            t[usage(code)] = QString::fromUtf16(text);
        t[kFnKey] = QStringLiteral("FN");
        return t;
    }();
    return table;
}

} // namespace

// No key and a key missing from the table give the same text, so callers that must tell them apart
// check for the key first, as hotKeyText does.
QString keyLabel(std::optional<std::int64_t> hidUsage) {
    if (hidUsage) {
        const auto it = labels().find(*hidUsage);
        if (it != labels().end())
            return it->second;
    }
    return QStringLiteral("Unknown");
}

std::int64_t modifierKey(KeyboardModifier modifier) {
    switch (modifier) {
    case KeyboardModifier::alt:
        return usage(0xE2);
    case KeyboardModifier::capsLock:
        return usage(0x39);
    case KeyboardModifier::control:
        return usage(0xE0);
    case KeyboardModifier::fn:
        return kFnKey;
    case KeyboardModifier::meta:
        return usage(0xE3);
    case KeyboardModifier::shift:
        return usage(0xE1);
    }
    // Reached only by a value outside the enumerators; it is then treated as control.
    return usage(0xE0);
}

// Left and right keys give the same modifier, so the side is lost on a round trip: right control
// 0xE4 becomes control, and modifierKey returns the left key 0xE0.
std::optional<KeyboardModifier> modifierOfKey(std::int64_t hidUsage) {
    switch (hidUsage) {
    case kPage | 0xE2:
    case kPage | 0xE6:
        return KeyboardModifier::alt;
    case kPage | 0x39:
        return KeyboardModifier::capsLock;
    case kPage | 0xE0:
    case kPage | 0xE4:
        return KeyboardModifier::control;
    case kFnKey:
        return KeyboardModifier::fn;
    case kPage | 0xE3:
    case kPage | 0xE7:
        return KeyboardModifier::meta;
    case kPage | 0xE1:
    case kPage | 0xE5:
        return KeyboardModifier::shift;
    default:
        return std::nullopt;
    }
}

QString hotKeyText(const HotKeyAction &action) {
    if (!action.key)
        return appLocalizations().noHotKey();
    QStringList modifiers;
    for (KeyboardModifier modifier : action.modifiers.values())
        modifiers << keyLabel(modifierKey(modifier));
    // The plus sign is added only when there are modifiers: alt with F5 (0x3A + 4 = 0x3E) gives
    // "ALT+F5", F5 alone gives "F5".
    QString text;
    if (!modifiers.isEmpty())
        text = modifiers.join(QLatin1Char(' ')) + QLatin1Char('+');
    return text + keyLabel(action.key);
}

} // namespace tw
