/*
 * Builds the page where a user sees and changes the hot key of each action, and wires it to the
 * recorder, the store and the registered hot keys. Tapping a row starts a recording in the
 * controller, which reaches the page only through three callbacks: open the recorder, show a
 * message, pause the hot keys. Rows don't take the recording's result directly; they follow the
 * stored binding through a subscription. Problems found at registration come back by a signal and
 * appear under the row of their action.
 */
#include "tabs/settings/hot_key_tab.h"

#include "controller/app_controller.h"
#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "providers/state_families.h"
#include "shell/hot_keys.h"
#include "tabs/settings/hot_key_controller.h"
#include "tabs/settings/hot_key_recorder.h"
#include "tabs/settings/key_labels.h"
#include "widgets/context.h"
#include "widgets/list_item.h"
#include "widgets/list_section.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tw {

namespace {

// Same key and same modifiers, their order ignored.
// The row gives its subtitle the secondary text colour whenever it styles
// it (and again on every theme change); the binding text takes the theme's
// primary colour back each time its palette changes.
class BindingLabel : public QLabel {
public:
    explicit BindingLabel(const QString &text)
        : QLabel(text) {
        setObjectName(QStringLiteral("bindingText"));
        setWordWrap(true);
        // Sets the colour before the label has a parent; the ParentChange case below repeats it
        // once the row adopts the label and another theme may apply.
        applyPrimary();
    }

protected:
    void changeEvent(QEvent *event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
            event->type() == QEvent::ParentChange)
            applyPrimary();
    }

private:
    void applyPrimary() {
        // Setting a palette raises PaletteChange again, which leads back here through changeEvent.
        // The comparison ends that loop: on the second pass the colour already matches and nothing
        // is set.
        const QColor primary = colorScheme(this).primary;
        if (palette().color(QPalette::WindowText) == primary)
            return; // what set it last was this
        QPalette ink = palette();
        ink.setColor(QPalette::WindowText, primary);
        ink.setColor(QPalette::Text, primary);
        setPalette(ink);
    }
};

QLabel *bindingLabel(const QString &text) {
    return new BindingLabel(text);
}

} // namespace

HotKeyTab::HotKeyTab(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_hotKeys(parts.hotKeys) {
    // The callbacks must be complete before the controller is created, because the whole set is
    // moved into it.
    HotKeyController::Window window;
    window.record = [this](const HotKeyAction &current) {
        return showCommonDialog<RecorderOutcome>(this, new HotKeyRecorder(current));
    };
    window.tell = [this](const QString &text) {
        return showNotice(this, text, appLocalizations().tip());
    };
    // Guarded because the callback holds on to the hot keys and may run after they are gone;
    // pausing then does nothing.
    QPointer<HotKeys> hotKeys(m_hotKeys);
    AppStore *store = parts.recording.store;
    // Pausing registers an empty list. Resuming reads the store at that moment rather than a list
    // saved earlier, so a binding stored while the recorder was open takes effect at once.
    window.pauseHotKeys = [hotKeys, store](bool paused) {
        if (hotKeys)
            hotKeys->setActions(paused ? QList<HotKeyAction>{} : store->hotKeyActions().get());
    };
    m_controller = new HotKeyController(parts.recording, std::move(window), this);
    QList<QWidget *> rows;
    if (m_hotKeys && !m_hotKeys->unsupportedReason().isEmpty()) {
        auto *note = new QLabel(m_hotKeys->unsupportedReason());
        note->setObjectName(QStringLiteral("hotKeysNote"));
        note->setWordWrap(true);
        note->setContentsMargins(16, 8, 16, 8);
        m_note = note;
    }
    for (HotAction action : enumValues<HotAction>()) {
        ListItemOptions options;
        options.title = listText(hotActionLabel(action));
        // A placeholder only: the subscription below fires immediately and replaces it with the
        // stored binding.
        options.subtitle = bindingLabel(appLocalizations().noHotKey());
        QPointer<HotKeyTab> self(this);
        options.onTap = [self, action] {
            if (self)
                spawnLogged(self->record(action), QStringLiteral("recording a hot key"));
        };
        auto *row = new ListItem(options, Delegate{});
        row->setObjectName(QStringLiteral("hotKey_") + enumName(action));
        m_rows.insert(action, row);
        // The warning sits in the same box as its row, so the section treats both as one entry;
        // hidden, it takes no space in the column.
        auto *warning = new QLabel;
        warning->setObjectName(QStringLiteral("hotKeyWarning"));
        warning->setWordWrap(true);
        warning->setContentsMargins(16, 0, 16, 8);
        warning->hide();
        m_warnings.insert(action, warning);
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(row);
        column->addWidget(warning);
        rows.append(box);

        auto member = store->families().getHotKeyAction(action);
        // Each change makes a new label instead of editing the old one, so the row always gets a
        // BindingLabel with its own colour handling.
        member->subscribe(row,
                          [row, member](const HotKeyAction &binding) {
                              row->setSubtitle(bindingLabel(hotKeyText(binding)));
                          },
                          {.fireImmediately = true});
    }
    QList<QWidget *> items;
    if (m_note)
        items.append(m_note);
    items += generateSection(rows);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(items));
    if (m_hotKeys) {
        connect(m_hotKeys, &HotKeys::registered, this, [this] { showProblems(); });
        // Registration may have happened before this page existed, so problems already known are
        // shown without waiting for the next signal. Both this and the signal need m_warnings
        // filled, hence their place after the loop.
        showProblems();
    }
}

// Rebuilds each warning from the full problem list, so a reason that no longer applies disappears.
// Two problems for one action become two lines; none leaves the text empty and the label hidden.
// Requires m_hotKeys to be set.
void HotKeyTab::showProblems() {
    for (auto it = m_warnings.begin(); it != m_warnings.end(); ++it) {
        QStringList reasons;
        for (const HotKeyProblem &problem : m_hotKeys->problems())
            if (problem.action == it.key())
                reasons << problem.reason;
        // The cast holds because the constructor puts nothing but QLabel objects into this map.
        auto *label = static_cast<QLabel *>(it.value());
        label->setText(reasons.join(QLatin1Char('\n')));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colorScheme(this).error);
        label->setPalette(palette);
        label->setVisible(!reasons.isEmpty());
    }
}

QCoro::Task<void> HotKeyTab::record(HotAction action) {
    return m_controller->record(action);
}

} // namespace tw
