/*
 * Shows a small row of edit buttons over the text editor and keeps it in step with the editor's
 * selection. show() stores the two anchors and builds the row; while the menu is open, each
 * selection or text change builds and places it anew from the same anchors. A button runs the
 * editor's own command, whose signals lead back into rebuild(), so the menu can change or close
 * while trigger() is still running.
 */
#include "pages/editor/selection_menu.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace tw {

namespace {

QString entryText(SelectionAction action) {
    switch (action) {
    case SelectionAction::copy:
        return appLocalizations().copy();
    case SelectionAction::paste:
        return appLocalizations().paste();
    case SelectionAction::cut:
        return appLocalizations().cut();
    case SelectionAction::selectAll:
        return appLocalizations().selectAll();
    }
    return {};
}

} // namespace

QList<SelectionAction> selectionMenuEntries(int selectedLength, int textLength) {
    QList<SelectionAction> entries;
    if (selectedLength > 0)
        entries.append(SelectionAction::copy);
    entries.append(SelectionAction::paste);
    if (selectedLength > 0)
        entries.append(SelectionAction::cut);
    // Select all is left out when nothing is selected, and also when it would change nothing.
    if (selectedLength > 0 && selectedLength < textLength)
        entries.append(SelectionAction::selectAll);
    return entries;
}

SelectionMenu::SelectionMenu(QPlainTextEdit *editor)
    : QFrame(editor)
    , m_editor(editor)
    , m_row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("selectionMenu"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_row->setContentsMargins(4, 4, 4, 4);
    m_row->setSpacing(0);
    QFrame::hide();
    // The menu follows the editor's value (text and selection).
    connect(editor, &QPlainTextEdit::selectionChanged, this, [this] {
        if (m_open)
            rebuild();
    });
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_open)
            rebuild();
    });
}

void SelectionMenu::show(const QPoint &primaryAnchor, const QPoint &secondaryAnchor) {
    // Closing first also resets m_firstBuild, so the rebuild below accepts an empty selection and
    // can offer Paste alone.
    close();
    m_primary = primaryAnchor;
    m_secondary = secondaryAnchor;
    m_open = true;
    rebuild();
    if (!m_open)
        return;
    QFrame::show();
    raise();
}

void SelectionMenu::close() {
    m_open = false;
    m_firstBuild = true;
    QFrame::hide();
}

void SelectionMenu::rebuild() {
    const QTextCursor cursor = m_editor->textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    // Only the first build after show() may have an empty selection; later an empty one means that
    // the selection was used up or dropped.
    if (!m_firstBuild && selected == 0) {
        close();
        return;
    }
    m_firstBuild = false;
    // characterCount() includes the document's final paragraph separator, hence the 1 taken off.
    // With all of "abc" selected, both lengths are 3 and Select all is not offered.
    m_entries = selectionMenuEntries(selected, m_editor->document()->characterCount() - 1);
    // takeAt() hands over the layout item but not its button. The button must go by deleteLater(),
    // since this may run inside that button's own clicked signal.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    for (const SelectionAction action : m_entries) {
        auto *button = new TextButton(entryText(action), this);
        // A click must not take the focus from the editor, whose selection the entries work on.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, [this, action] { trigger(action); });
        m_row->addWidget(button);
    }
    adjustSize();
    place();
}

void SelectionMenu::place() {
    const QSize size = sizeHint();
    const QRect area = m_editor->rect();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, when the menu is wider than the editor. In an editor 400 wide (right edge 399), a
    // menu 100 wide anchored at 380 is moved to 295.
    int x = std::clamp(m_primary.x(), area.left() + 4,
                       std::max(area.left() + 4, area.right() - size.width() - 4));
    int y = m_primary.y() - size.height() - 4;
    // With the primary anchor at y 20 and a height of 40, the top would be at -24, so the menu
    // goes 4 below the secondary anchor instead. The move below then keeps it from passing the
    // bottom edge, but never puts it above 0.
    if (y < area.top())
        y = m_secondary.y() + 4;
    resize(size);
    move(x, std::min(y, std::max(0, area.bottom() - size.height())));
}

// Most edits close the menu through the editor's signals. The check at the end covers a command
// that changes nothing and so sends none, such as a paste with an empty clipboard and no
// selection.
void SelectionMenu::trigger(SelectionAction action) {
    switch (action) {
    case SelectionAction::copy:
        m_editor->copy();
        break;
    case SelectionAction::paste:
        m_editor->paste();
        break;
    case SelectionAction::cut:
        m_editor->cut();
        break;
    case SelectionAction::selectAll:
        m_editor->selectAll();
        break;
    }
    // Copy leaves the selection as it is: the menu stays for the next step.
    if (m_open && !m_editor->textCursor().hasSelection())
        close();
}

} // namespace tw
