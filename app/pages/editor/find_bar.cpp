#include "pages/editor/find_bar.h"

#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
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
    , m_status(new QLabel(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 4);
    const QString findName = QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText);
    m_field->setAccessibleName(QStringLiteral("Find"));
    m_field->setPlaceholderText(QStringLiteral("Find (%1)").arg(findName));
    m_field->setClearButtonEnabled(true);
    m_field->installEventFilter(this);
    auto *previous =
        new IconButton(QStringLiteral("keyboard_arrow_up"), QStringLiteral("Previous match"), this);
    auto *next =
        new IconButton(QStringLiteral("keyboard_arrow_down"), QStringLiteral("Next match"), this);
    auto *closeButton = new IconButton(QStringLiteral("close"), QStringLiteral("Close find"), this);
    row->addWidget(m_field, 1);
    row->addWidget(m_status);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(closeButton);
    connect(previous, &QAbstractButton::clicked, this, [this] { find(true); });
    connect(next, &QAbstractButton::clicked, this, [this] { find(false); });
    connect(closeButton, &QAbstractButton::clicked, this, &FindBar::close);
    connect(m_field, &QLineEdit::textChanged, this, [this] { m_status->clear(); });
    hide();
}

void FindBar::open() {
    show();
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

bool FindBar::find(bool backwards) {
    const QString needle = m_field->text();
    if (needle.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (backwards)
        flags |= QTextDocument::FindBackward;
    QTextDocument *document = m_editor->document();
    QTextCursor found = document->find(needle, m_editor->textCursor(), flags);
    if (found.isNull()) {
        // Wrap around to the other end.
        QTextCursor from(document);
        if (backwards)
            from.movePosition(QTextCursor::End);
        found = document->find(needle, from, flags);
    }
    if (found.isNull()) {
        m_status->setText(QStringLiteral("0"));
        return false;
    }
    m_status->clear();
    m_editor->setTextCursor(found);
    m_editor->ensureCursorVisible();
    return true;
}

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers().testFlag(Qt::ShiftModifier));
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
