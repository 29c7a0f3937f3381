/*
 * Searches the editor's document for the text of a one-line field and selects the match in the
 * editor. The editor's own text cursor is the only search position: each search starts from it and
 * leaves it on the match, so repeated searches step through the text and a click in the editor
 * moves the starting point. Keys pressed in the field and clicks on the arrow buttons both end in
 * find(), whose outcome sets or clears the no-match notice. The bar starts hidden and is shown by
 * open().
 */
#include "pages/editor/find_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/icons.h"
#include "widgets/line_edit_clear.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace tw {

FindBar::FindBar(QPlainTextEdit *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_field(new QLineEdit(this))
    , m_status(new QLabel(this))
    , m_previous(new IconButton(QStringLiteral("keyboard_arrow_up"), QString(), this))
    , m_next(new IconButton(QStringLiteral("keyboard_arrow_down"), QString(), this))
    , m_close(new IconButton(QStringLiteral("close"), QString(), this)) {
    // The three buttons are made without names; retranslate() below supplies them, so a change of
    // language takes the same path as the first setup.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 4);
    enableClearButton(m_field);
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    row->addWidget(m_status);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_close);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { find(true); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { find(false); });
    connect(m_close, &QAbstractButton::clicked, this, &FindBar::close);
    // The notice speaks of the text last searched for, so it goes as soon as the field's text
    // changes, before any new search.
    connect(m_field, &QLineEdit::textChanged, this, [this] { setNoMatch(false); });
    retranslate();
    hide();
}

void FindBar::retranslate() {
    const AppLocalizations &l = appLocalizations();
    // The shortcut in the platform's own words ("Ctrl+F"), after the label.
    const QString shortcut = QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText);
    m_field->setAccessibleName(l.find());
    enableClearButton(m_field); // renames its clear button
    m_field->setPlaceholderText(l.find() + QStringLiteral(" (") + shortcut + u')');
    const std::pair<IconButton *, QString> buttons[] = {
        {m_previous, l.previousMatch()}, {m_next, l.nextMatch()}, {m_close, l.closeFind()}};
    for (const auto &[button, name] : buttons) {
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    // Written from the flag and not from the label's old text, so a notice that is showing changes
    // language too.
    m_status->setText(m_noMatch ? l.noMatches() : QString());
}

void FindBar::setNoMatch(bool noMatch) {
    m_noMatch = noMatch;
    m_status->setText(noMatch ? appLocalizations().noMatches() : QString());
}

void FindBar::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void FindBar::open() {
    show();
    // selectedText() gives line breaks as U+2029, not "\n". A selection across lines is not taken
    // over, since the field holds one line; the field then keeps its previous text, which
    // selectAll() lets the next key replace.
    const QString selected = m_editor->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        m_field->setText(selected);
    m_field->selectAll();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::close() {
    hide();
    m_editor->setFocus(Qt::OtherFocusReason);
}

// Without further flags the search ignores case. An empty field returns false and leaves the
// notice and the editor's selection alone.
bool FindBar::find(bool backwards) {
    const QString needle = m_field->text();
    if (needle.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (backwards)
        flags |= QTextDocument::FindBackward;
    QTextDocument *document = m_editor->document();
    // With a selection, a forward search starts at its end and a backward one at its start, so the
    // match selected by the last call is not found again at once.
    QTextCursor found = document->find(needle, m_editor->textCursor(), flags);
    if (found.isNull()) {
        // Wrap around to the other end.
        QTextCursor from(document);
        // A new cursor stands at position 0, which suits a forward search; a backward one has to
        // start from the end. In "a b a" with the last "a" selected, the forward search from 5
        // finds nothing, and the second one from 0 selects 0 to 1. A sole match is found again
        // this way and still counts as found.
        if (backwards)
            from.movePosition(QTextCursor::End);
        found = document->find(needle, from, flags);
    }
    if (found.isNull()) {
        setNoMatch(true);
        return false;
    }
    setNoMatch(false);
    m_editor->setTextCursor(found);
    m_editor->ensureCursorVisible();
    return true;
}

QString FindBar::statusText() const {
    return m_status->text();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            // True ends the key's handling here, so neither the field nor a widget around it acts
            // on it as well.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tw
