#include "pages/editor/editor_page.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/editor/code_editor.h"
#include "pages/editor/file_line_separators.h"
#include "pages/editor/find_bar.h"
#include "pages/editor/leave_guard.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace tw {

namespace {

// Qt's own translation of its editing commands ("&Undo" without the mark).
QString toolkitEditText(const char *text) {
    return QCoreApplication::translate("QWidgetTextControl", text).remove(QLatin1Char('&'));
}

// The line break the text uses first ("\r\n", "\r" or "\n"); "\n" for a
// text of one line.
QString firstLineBreak(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            break;
        if (text.at(i) == QLatin1Char('\r'))
            return text.mid(i + 1, 1) == QLatin1String("\n") ? QStringLiteral("\r\n")
                                                             : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

} // namespace

EditorPage::EditorPage(const Parts &, Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_editor(new CodeEditor)
    , m_find(new FindBar(m_editor))
    , m_undo(new IconButton(QStringLiteral("undo"), toolkitEditText("&Undo"), this))
    , m_redo(new IconButton(QStringLiteral("redo"), toolkitEditText("&Redo"), this))
    , m_guard(new LeaveGuard(this, [this] { requestLeave(); })) {
    m_editor->setAccessibleName(m_options.title);
    m_editor->setPlainText(m_options.content);
    markFileLineSeparators(*m_editor);
    // Opening is not an edit: the history starts with the given text, and
    // the text is what the document holds now (its lines apart, no line
    // ends; the no-break spaces kept), to which an unedited text compares.
    m_editor->document()->clearUndoRedoStacks();
    m_editor->document()->setModified(false);
    m_openedText = m_editor->document()->toRawText();
    m_lineBreak = firstLineBreak(m_options.content);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_find);
    column->addWidget(m_editor, 1);

    auto *frame = CommonScaffold::open(
        body, m_options.title, [this] { requestLeave(); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    QList<QWidget *> actions{m_undo, m_redo};
    if (m_options.onSave) {
        m_save = new IconButton(QStringLiteral("save"), appLocalizations().save(), this);
        actions.append(m_save);
        connect(m_save, &QAbstractButton::clicked, this,
                [this] { spawnLogged(save(), QStringLiteral("saving in the editor")); });
    }
    frame->setActions(actions);
    connect(m_undo, &QAbstractButton::clicked, m_editor, &QPlainTextEdit::undo);
    connect(m_redo, &QAbstractButton::clicked, m_editor, &QPlainTextEdit::redo);
    connect(m_editor, &QPlainTextEdit::undoAvailable, this, [this] { updateButtons(); });
    connect(m_editor, &QPlainTextEdit::redoAvailable, this, [this] { updateButtons(); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { updateButtons(); });
    connect(m_editor, &CodeEditor::findRequested, m_find, &FindBar::open);
    updateButtons();
    setFocusProxy(m_editor);
}

EditorPage::~EditorPage() = default;

bool EditorPage::isEdited() const {
    return m_editor->document()->toRawText() != m_openedText;
}

QString EditorPage::text() const {
    // The editor's plain text would rewrite the file: every line end as
    // "\n" and every no-break space as a space, so a proxy name with one no
    // longer matches the choices stored for it.
    if (!isEdited())
        return m_options.content;
    // An edited text is what the document holds: its no-break spaces kept
    // (the file's own, and any the customer typed or pasted), as are the
    // file's own line separators, and every line break, old or new
    // (Shift+Enter's included), written as the file's first one. A file of
    // mixed line ends comes back in one style, and only once the customer
    // edits it.
    return textWithLineBreaks(*m_editor->document(), m_lineBreak);
}

void EditorPage::updateButtons() {
    QTextDocument *document = m_editor->document();
    m_undo->setEnabled(document->isUndoAvailable());
    m_redo->setEnabled(document->isRedoAvailable());
    if (m_save)
        m_save->setEnabled(isEdited());
}

void EditorPage::requestLeave() {
    spawnLogged(leave(), QStringLiteral("leaving the editor"));
}

QCoro::Task<void> EditorPage::leave() {
    QPointer<EditorPage> self(this);
    if (!m_options.leaveCheck) {
        closeRoute(this);
        co_return;
    }
    bool mayClose = false;
    try {
        QCoro::Task<bool> checking = m_options.leaveCheck(this, text());
        mayClose = co_await checking;
    } catch (...) {
        commonPrint().log(QStringLiteral("editor: leave check failed: ") +
                          describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    m_guard->done();
    if (mayClose)
        closeRoute(this);
}

QCoro::Task<void> EditorPage::save() {
    if (!m_options.onSave)
        co_return;
    try {
        QCoro::Task<void> saving = m_options.onSave(this, text());
        co_await saving;
    } catch (...) {
        commonPrint().log(QStringLiteral("editor: save failed: ") +
                          describeError(std::current_exception()));
    }
}

} // namespace tw
