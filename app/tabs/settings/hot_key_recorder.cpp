/*
 * Records a key combination by watching key events before the dialog's own widgets see them. An
 * application-wide event filter hands presses to record(), which tracks the keys held down in
 * m_held, works out the modifiers and overwrites m_binding; showBinding() then redraws the key
 * boxes from it. Remove and Confirm close the dialog with m_binding as it stands. The filter is
 * set near the end of construction and taken off in the destructor.
 */
#include "tabs/settings/hot_key_recorder.h"

#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "tabs/settings/key_labels.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tw {

namespace {

// A key as a filled card with its label.
QWidget *keyBox(std::int64_t hidUsage) {
    auto *label = new QLabel(keyLabel(hidUsage));
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    label->setContentsMargins(12, 12, 12, 12);
    label->setAlignment(Qt::AlignCenter);
    CommonCard::Options options;
    options.child = label;
    options.accessibleName = label->text();
    return new CommonCard(options);
}

bool isButton(const QObject *target) {
    return qobject_cast<const QAbstractButton *>(target) != nullptr;
}

} // namespace

// Makes the widgets before the dialog exists, because the AlertDialog base needs its content and
// buttons at construction; the second constructor then uses the same pointers for the base and for
// its own members.
HotKeyRecorder::Parts HotKeyRecorder::makeParts() {
    const AppLocalizations &l = appLocalizations();
    Parts parts{};
    auto *content = new QWidget;
    content->setFixedWidth(300);
    content->setFocusPolicy(Qt::StrongFocus);
    content->setAccessibleName(l.pressKeyboard());
    content->setLayoutDirection(Qt::LeftToRight); // key combinations read left to right
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *prompt = new QLabel(l.pressKeyboard());
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    auto *keys = new QHBoxLayout;
    keys->setSpacing(8);
    keys->setContentsMargins(0, 0, 0, 0);
    column->addLayout(keys);
    parts.content = content;
    parts.keys = keys;
    parts.prompt = prompt;
    parts.remove = new TextButton(l.remove());
    parts.confirm = new TextButton(l.confirm());
    return parts;
}

HotKeyRecorder::HotKeyRecorder(const HotKeyAction &action, QWidget *parent)
    : HotKeyRecorder(action, makeParts(), parent) {}

// Starts from the stored binding, so its action is kept while keys are recorded, and Confirm
// without a key press returns that binding unchanged.
HotKeyRecorder::HotKeyRecorder(const HotKeyAction &action, const Parts &parts, QWidget *parent)
    : AlertDialog(hotActionLabel(action.action), parts.content, {parts.remove, parts.confirm},
                  parent)
    , m_binding(action)
    , m_keyArea(parts.content)
    , m_keyRow(parts.keys)
    , m_prompt(parts.prompt)
    , m_remove(parts.remove)
    , m_confirm(parts.confirm) {
    setObjectName(QStringLiteral("hotKeyRecorder"));
    m_prompt->setFont(textTheme(this).titleMedium.font);
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        closeRoute(this, RecorderOutcome{true, m_binding});
    });
    // Nothing is checked here: a binding without a key or a modifier is sent back too, and
    // HotKeyController::record refuses it.
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        closeRoute(this, RecorderOutcome{false, m_binding});
    });
    // Every key event of the app while the recorder is open.
    qApp->installEventFilter(this);
    showBinding();
    m_keyArea->setFocus();
}

HotKeyRecorder::~HotKeyRecorder() {
    qApp->removeEventFilter(this);
}

QStringList HotKeyRecorder::shownKeys() const {
    QStringList keys;
    if (!m_binding.key)
        return keys;
    for (KeyboardModifier modifier : m_binding.modifiers.values())
        keys << keyLabel(modifierKey(modifier));
    keys << keyLabel(m_binding.key);
    return keys;
}

void HotKeyRecorder::showBinding() {
    // takeAt hands over the item but not its widget, so both are deleted. The stretch has no
    // widget, and deleting null does nothing.
    while (QLayoutItem *item = m_keyRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_prompt->setVisible(!m_binding.key);
    if (!m_binding.key) {
        m_keyArea->setAccessibleDescription(QString());
        return;
    }
    for (KeyboardModifier modifier : m_binding.modifiers.values())
        m_keyRow->addWidget(keyBox(modifierKey(modifier)));
    if (!m_binding.modifiers.isEmpty()) {
        auto *plus = new QLabel(QStringLiteral("+"));
        plus->setFont(textTheme(this).titleMedium.font);
        m_keyRow->addWidget(plus);
    }
    m_keyRow->addWidget(keyBox(*m_binding.key));
    m_keyRow->addStretch(1);
    m_keyArea->setAccessibleDescription(hotKeyText(m_binding));
}

bool HotKeyRecorder::keepsDialogMeaning(const QKeyEvent &event, const QObject *target) const {
    // Shift is not in this set, so Shift+Tab still moves the focus back, while Ctrl+Tab is
    // recorded.
    const Qt::KeyboardModifiers strong = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event.modifiers() & strong)
        return false;
    switch (event.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter and Space press a focused button but are recorded elsewhere in the dialog; with
        // Shift they are recorded on a button too.
        return isButton(target) && !(event.modifiers() & Qt::ShiftModifier);
    default:
        return false;
    }
}

bool HotKeyRecorder::record(const QKeyEvent &event) {
    const std::optional<std::int64_t> key = hidUsageOf(event, m_keys);
    if (event.type() == QEvent::KeyRelease) {
        // A held key can send repeated release and press pairs; only a real release takes it out
        // of m_held.
        if (key && !event.isAutoRepeat())
            m_held.remove(*key);
        return false;
    }
    if (!key)
        return false;
    m_held.insert(*key);
    const std::optional<KeyboardModifier> own = modifierOfKey(*key);
    OrderedSet<KeyboardModifier> modifiers;
    // The fixed order makes the result independent of which modifier went down first. Caps Lock
    // and Fn have no Qt flag here, so they count only through m_held.
    const std::pair<KeyboardModifier, Qt::KeyboardModifier> order[] = {
        {KeyboardModifier::alt, Qt::AltModifier},
        {KeyboardModifier::capsLock, Qt::NoModifier},
        {KeyboardModifier::control, Qt::ControlModifier},
        {KeyboardModifier::fn, Qt::NoModifier},
        {KeyboardModifier::meta, Qt::MetaModifier},
        {KeyboardModifier::shift, Qt::ShiftModifier},
    };
    for (const auto &[modifier, flag] : order) {
        bool held = false;
        // The pressed key is not its own modifier: Ctrl alone gives key Ctrl with no modifiers,
        // and A pressed while it is held gives key A with control.
        for (std::int64_t heldKey : std::as_const(m_held))
            if (heldKey != *key && modifierOfKey(heldKey) == modifier)
                held = true;
        // A modifier held since before the dialog opened shows in the event.
        if (!held && flag != Qt::NoModifier && (event.modifiers() & flag) && own != modifier)
            held = true;
        if (held)
            modifiers.insert(modifier);
    }
    // Each recorded press replaces key and modifiers together and releases leave them alone, so
    // the last combination stays on show after the keys are let go.
    m_binding.key = *key;
    m_binding.modifiers = modifiers;
    showBinding();
    return true;
}

bool HotKeyRecorder::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *target = qobject_cast<QWidget *>(watched);
    // The filter sees the events of the whole app; those for other windows and for objects that
    // are not widgets pass through.
    if (!target || (target != this && !isAncestorOf(target)))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (keepsDialogMeaning(*key, target)) {
        // A key recorded with Ctrl may be released after Ctrl: the release of Tab then looks like
        // plain Tab, and without this call Tab would stay in m_held.
        if (key->type() == QEvent::KeyRelease)
            record(*key);
        return false;
    }
    record(*key);
    return true; // every other key belongs to the recording
}

} // namespace tw
