#pragma once

// The editor's own selection menu: Copy, Paste, Cut and Select all as the
// selection allows, above the selection's start (or below the caret when
// there is no room). At most one is open. It follows every change of the
// editor; after its first showing, an empty selection closes it, so paste
// and cut end it.

#include <QFrame>
#include <QList>
#include <QPoint>

class QHBoxLayout;
class QPlainTextEdit;

namespace tw {

enum class SelectionAction { copy, paste, cut, selectAll };

// The entries for a selection of `selectedLength` characters in a text of
// `textLength`: Copy and Cut need a selection, Select all a selection that
// is not already everything; Paste is always there.
QList<SelectionAction> selectionMenuEntries(int selectedLength, int textLength);

class SelectionMenu : public QFrame {
    Q_OBJECT
public:
    explicit SelectionMenu(QPlainTextEdit *editor);

    // Opens the menu (closing one already open) with its anchors in the
    // editor's coordinates: the primary above, the secondary below.
    void show(const QPoint &primaryAnchor, const QPoint &secondaryAnchor);
    void close();
    bool isOpen() const { return m_open; }
    QList<SelectionAction> entries() const { return m_entries; }
    // Runs an entry as its button does.
    void trigger(SelectionAction action);

private:
    void rebuild();
    void place();

    QPlainTextEdit *m_editor;
    QHBoxLayout *m_row;
    QList<SelectionAction> m_entries;
    QPoint m_primary;
    QPoint m_secondary;
    bool m_open = false;
    bool m_firstBuild = true;
};

} // namespace tw
