#pragma once

// The dialog that records one hot key for an action. While it is open it
// sees every key event of the window: the last key pressed becomes the key
// and the modifier keys held with it the modifiers; a modifier pressed alone
// is the key itself. Esc, Tab and Shift+Tab (without Ctrl, Alt or Win) keep
// their dialog meaning, as do Enter and Space on its buttons; every other key
// is recorded. It closes with Remove or Confirm (and the binding shown).

#include "models/config.h"
#include "shell/key_codes.h"
#include "tabs/settings/hot_key_controller.h"
#include "widgets/dialogs.h"

#include <QSet>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tw {

class HotKeyRecorder : public AlertDialog {
    Q_OBJECT
public:
    explicit HotKeyRecorder(const HotKeyAction &action, QWidget *parent = nullptr);
    ~HotKeyRecorder() override;

    const HotKeyAction &binding() const { return m_binding; }
    // Which native codes the key events carry (the system's by default).
    void setNativeKeys(NativeKeys keys) { m_keys = keys; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *confirmButton() const { return m_confirm; }
    // The key boxes shown (labels in order), empty while no key is recorded.
    QStringList shownKeys() const;

    // A key event as the window delivers it; true when it was recorded.
    bool record(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Parts {
        QWidget *content;
        QHBoxLayout *keys;
        QLabel *prompt;
        QPushButton *remove;
        QPushButton *confirm;
    };
    static Parts makeParts();
    HotKeyRecorder(const HotKeyAction &action, const Parts &parts, QWidget *parent);
    bool keepsDialogMeaning(const QKeyEvent &event, const QObject *target) const;
    void showBinding();

    HotKeyAction m_binding;
    NativeKeys m_keys = systemNativeKeys();
    QSet<std::int64_t> m_held;
    QWidget *m_keyArea;
    QHBoxLayout *m_keyRow;
    QLabel *m_prompt;
    QPushButton *m_remove;
    QPushButton *m_confirm;
};

} // namespace tw
