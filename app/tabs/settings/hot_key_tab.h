#pragma once

// The hot keys: one row per action with its binding ("CTRL SHIFT+K", or "No
// HotKey"); a row opens the recorder. A binding without a key or modifier,
// or one already stored (for any action), is refused with a message and
// nothing is stored. Global hot keys pause while the recorder is open. A
// desktop without global hot keys gets a note on the page, a binding the
// system refused a warning on its row.

#include "enum/enums.h"
#include "pages/screen_context.h"
#include "tabs/settings/hot_key_controller.h"

#include <QMap>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace tw {

class HotKeys;
class ListItem;
struct HotKeyAction;

class HotKeyTab : public QWidget {
    Q_OBJECT
public:
    // The recording's parts (the rows show the same store's bindings) and the
    // shell's hot keys, which may be none (no global hot keys to pause or
    // report).
    struct Parts {
        HotKeyController::Parts recording;
        HotKeys *hotKeys = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : recording(context)
            , hotKeys(context.shell.hotKeys) {}
    };

    explicit HotKeyTab(const Parts &parts, QWidget *parent = nullptr);

    ListItem *row(HotAction action) const { return m_rows.value(action); }
    QWidget *note() const { return m_note; }

    // The recorder for an action, then what it asked for (the controller's).
    [[nodiscard]] QCoro::Task<void> record(HotAction action);

private:
    void showProblems();

    HotKeys *m_hotKeys;
    HotKeyController *m_controller = nullptr;
    QMap<HotAction, ListItem *> m_rows;
    QMap<HotAction, QWidget *> m_warnings;
    QWidget *m_note = nullptr;
};

} // namespace tw
