// The text editor: YAML colours, the selection menu's entries, the app-bar
// buttons (undo, redo, save against the initial text), leaving with and
// without a leave check, the menu as the selection changes, find, and the
// left-to-right text in a right-to-left window.

#include "pages/editor/code_editor.h"
#include "pages/editor/editor_page.h"
#include "pages/editor/find_bar.h"
#include "pages/editor/selection_menu.h"
#include "pages/editor/yaml_highlighter.h"
#include "widgets/toolkit_texts.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"
#include "widgets/theme.h"

#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <functional>

namespace tw {
namespace {

// Drives a real EditorPage, pushed on a Navigator in an offscreen-sized window of its own, with
// synthesized keys, clicks and back requests, and compares the text it hands out with the file it
// was given. Host builds the window and pushes the page; flush() must then run before the outcome
// of a push, save or back request is looked at. The highlighter and the menu's entry list are
// checked without a page, as plain functions from input to result, and the find bar on a bare
// editor. Language, layout direction and clipboard belong to the whole process, so tests that
// change the first two set them back.
const auto *const kEditorPageTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

// processEvents() alone may leave deleteLater() objects alive, so their deletion is sent
// explicitly. Handling one event can post another, hence several rounds; the count is fixed, so
// this does not wait for timers or slow work.
void flush() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

using Kind = YamlHighlighter::Kind;

// Renders each span as kind=text, so "port: 7890" becomes "key=port", "number=7890". Text without
// a span does not appear at all, which is how the cases state that something stays uncoloured.
QStringList describe(const QString &line) {
    QStringList parts;
    for (const auto &span : YamlHighlighter::spansOf(line)) {
        // Indexed by the numeric value of Kind, so the order here must follow the enumerators;
        // reordering them would mislabel the spans without a compile error.
        static const char *names[] = {"plain", "comment", "keyword", "string",
                                      "key",   "number",  "anchor"};
        // The two-argument arg() fills both places in one pass, so a percent sign in the YAML text
        // is not taken for a place marker.
        parts << QStringLiteral("%1=%2").arg(names[int(span.kind)],
                                             line.mid(span.start, span.length));
    }
    return parts;
}

TEST(YamlHighlighter, ColoursTheCommonGrammar) {
    struct Case {
        QString line;
        QStringList spans;
    };
    // Several cases hold by what is missing: the plain scalars rule, DIRECT and ss give no span,
    // the 01 inside quotes is no number, and the # in the address starts no comment because no
    // space stands before it.
    const QList<Case> cases = {
        {"mode: rule", {"key=mode"}},
        {"port: 7890", {"key=port", "number=7890"}},
        {"ipv6: false", {"key=ipv6", "keyword=false"}},
        {"# all comment", {"comment=# all comment"}},
        {"  - name: \"HK 01\" # first", {"key=name", "string=\"HK 01\"", "comment=# first"}},
        {"url: http://a.test/#x", {"key=url"}},
        {"base: &base {type: ss}", {"key=base", "anchor=&base", "key=type"}},
        {"<<: *base", {"key=<<", "anchor=*base"}},
        {"'quoted key': 1", {"key='quoted key'", "number=1"}},
        {"delay: -12.5", {"key=delay", "number=-12.5"}},
        {"proxies: [DIRECT, 'HK', 3]", {"key=proxies", "string='HK'", "number=3"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(c.line), c.spans) << c.line.toStdString();
    // A very long line stays plain.
    EXPECT_TRUE(YamlHighlighter::spansOf("k: " + QString(5000, u'x')).isEmpty());
    // The published colours.
    EXPECT_EQ(YamlHighlighter::formatOf(Kind::comment).foreground().color().rgba(), 0xFFA0A1A7);
    EXPECT_TRUE(YamlHighlighter::formatOf(Kind::comment).fontItalic());
    // rgba() packs alpha first, as 0xAARRGGBB, so the leading FF also requires an opaque colour.
    EXPECT_EQ(YamlHighlighter::formatOf(Kind::string).foreground().color().rgba(), 0xFF50A14F);
    EXPECT_EQ(YamlHighlighter::formatOf(Kind::key).foreground().color().rgba(), 0xFF986801);
    EXPECT_EQ(YamlHighlighter::formatOf(Kind::keyword).foreground().color().rgba(), 0xFFA626A4);
}

TEST(SelectionMenu, EntriesFollowTheSelection) {
    using A = SelectionAction;
    struct Case {
        int selected, total;
        QList<A> entries;
    };
    // Select all is offered only for a partial selection: 3 of 10 has it, 10 of 10 has nothing
    // left to add. Without a selection paste alone remains, in an empty text too.
    const QList<Case> cases = {
        {0, 10, {A::paste}},
        {0, 0, {A::paste}},
        {3, 10, {A::copy, A::paste, A::cut, A::selectAll}},
        {10, 10, {A::copy, A::paste, A::cut}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(selectionMenuEntries(c.selected, c.total), c.entries)
            << c.selected << " of " << c.total;
}

// One window with a navigator and, after push(), an editor page on it. The navigator is a child of
// the window and goes with it. A fresh Host for each case keeps undo history and routes from
// leaking into the next.
struct Host {
    Host() {
        // Routes arrive at once: a page in transition takes no input.
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        window.resize(800, 600);
        navigator = new Navigator(&window);
        // No layout manages the navigator, so it gets the window's size by hand.
        navigator->setGeometry(window.rect());
        // The blank first page gives the back request something to return to: the editor is the
        // second route, and leaving it brings the count from 2 to 1.
        navigator->setInitialPage(new QWidget);
        window.show();
        flush();
    }
    // Returns a plain pointer that is good only while the route stands; after a back request that
    // succeeds, use the navigator or the guarded member instead.
    EditorPage *push(EditorPage::Options options) {
        // The editor reaches nothing outside itself: an empty context.
        page = new EditorPage(ScreenContext{}, std::move(options));
        auto pushing = navigator->push<QString>(std::make_unique<CommonRoute>(page));
        flush();
        return page;
    }
    QWidget window;
    Navigator *navigator = nullptr;
    // Becomes null by itself when the page is deleted.
    QPointer<EditorPage> page;
};

TEST(EditorPage, ButtonsFollowTheHistoryAndTheInitialText) {
    Host host;
    // The save callback does nothing, but its presence matters: with none given, as for the route
    // page further down, saveButton() is null.
    EditorPage::Options options{
        "profile", "a: 1\n", [](QWidget *, QString) -> QCoro::Task<void> { co_return; }, {}};
    EditorPage *page = host.push(std::move(options));
    EXPECT_EQ(page->editor()->accessibleName(), "profile");
    ASSERT_NE(page->saveButton(), nullptr);
    // Three letters for undo, redo and save, with a dash for a disabled button: "U-S" means there
    // is something to undo and to save but nothing to redo.
    auto state = [&] {
        return QString("%1%2%3")
            .arg(page->undoButton()->isEnabled() ? "U" : "-")
            .arg(page->redoButton()->isEnabled() ? "R" : "-")
            .arg(page->saveButton()->isEnabled() ? "S" : "-");
    };
    EXPECT_EQ(state(), "---");
    page->editor()->setFocus();
    // The end lies after the final line break, so the keys make a second line, "b: 2".
    page->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(page->editor(), "b: 2");
    EXPECT_EQ(state(), "U-S");
    // Undoing back to the start: save is off again.
    while (page->editor()->document()->isUndoAvailable())
        page->editor()->undo();
    EXPECT_EQ(page->text(), "a: 1\n");
    EXPECT_EQ(state(), "-R-");
    // One redo has to use up the whole redo history for the dash in the middle, so the four typed
    // characters count as a single undo step.
    page->editor()->redo();
    EXPECT_EQ(state(), "U-S");
}

// A QTextDocument keeps line ends as block boundaries, and its plain text turns a no-break space
// into an ordinary one. The page therefore has to give back what the document alone would lose,
// both untouched and after an edit.
TEST(EditorPage, OpeningIsNoEditAndAnEditKeepsTheFilesLineEndsAndCharacters) {
    const QString nbsp(QChar::Nbsp);
    struct Case {
        const char *what;
        QString file;
        // After "x" and Enter at the start.
        QString edited;
    };
    // Each edited text is "x", one line end in the file's style, then the file. Only the mixed
    // file changes beyond that: its first line end is CRLF, so after an edit the two LF ends are
    // written as CRLF too.
    const QList<Case> cases = {
        {"CRLF", "a: 1\r\nb: 2\r\n", "x\r\na: 1\r\nb: 2\r\n"},
        {"a no-break space", "- name: \"HK" + nbsp + "01\"\n", "x\n- name: \"HK" + nbsp + "01\"\n"},
        {"both", "- name: HK" + nbsp + "01\r\n  port: 1",
         "x\r\n- name: HK" + nbsp + "01\r\n  port: 1"},
        {"CR alone", "a: 1\rb: 2", "x\ra: 1\rb: 2"},
        {"mixed: the first line end's style", "a: 1\r\nb: 2\nc: 3\n",
         "x\r\na: 1\r\nb: 2\r\nc: 3\r\n"},
        {"LF", "a: 1\n", "x\na: 1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        QStringList leaveChecks;
        EditorPage::Options options;
        options.title = "profile";
        options.content = c.file;
        options.onSave = [](QWidget *, QString) -> QCoro::Task<void> { co_return; };
        options.leaveCheck = [&leaveChecks](QWidget *, QString text) -> QCoro::Task<bool> {
            leaveChecks << text;
            // Refusing keeps the page on the navigator, so the same page can be edited below.
            co_return false;
        };
        EditorPage *page = host.push(std::move(options));
        EXPECT_FALSE(page->saveButton()->isEnabled());
        EXPECT_FALSE(page->isEdited());
        EXPECT_EQ(page->text(), c.file);
        host.navigator->handleBackRequest();
        flush();
        ASSERT_EQ(leaveChecks.size(), 1);
        EXPECT_EQ(leaveChecks[0], c.file) << "the leave check sees the file as it is";

        page->editor()->setFocus();
        page->editor()->moveCursor(QTextCursor::Start);
        QTest::keyClicks(page->editor(), "x");
        QTest::keyClick(page->editor(), Qt::Key_Return);
        EXPECT_TRUE(page->saveButton()->isEnabled());
        EXPECT_EQ(page->text(), c.edited);
        // Undoing everything must restore the exact file, for the mixed case including its LF
        // ends, which converting the document's lines to one style could not do.
        while (page->editor()->document()->isUndoAvailable())
            page->editor()->undo();
        EXPECT_FALSE(page->saveButton()->isEnabled());
        EXPECT_EQ(page->text(), c.file);
    }
}

// Shift+Enter in a Qt text editor inserts U+2028, the very character a file may hold inside a
// string. One from the file has to be saved as it is, while a typed or pasted one is saved as a
// line end, so the page must tell equal characters apart through every kind of edit.
TEST(EditorPage, TheFilesOwnLineSeparatorsStayAndTypedOnesBecomeLineBreaks) {
    const QString ls(QChar::LineSeparator);
    // Puts the cursor `offset` characters after the file's own separator.
    const auto besideTheSeparator = [](EditorPage *page, int offset) {
        QPlainTextEdit *editor = page->editor();
        QTextCursor cursor = editor->textCursor();
        // The raw text keeps U+2028, where the plain text would show a line feed, and its indexes
        // match cursor positions. Offset 0 is right before the separator, 1 right after it, -1
        // before the "A". The first separator found is taken, so call this before inserting
        // another one ahead of it.
        cursor.setPosition(int(editor->document()->toRawText().indexOf(QChar::LineSeparator)) +
                           offset);
        editor->setTextCursor(cursor);
    };
    // The edit runs on a focused page that has just been opened; saved is the text the save
    // callback must then receive.
    struct Case {
        const char *what;
        QString file;
        std::function<void(EditorPage *)> edit;
        QString saved;
    };
    const QList<Case> cases = {
        {"an edit of another line", "a: 1\nname: \"A" + ls + "B\"\n",
         [](EditorPage *page) {
             // Typing ahead of the separator moves it by one position, and it must still count as
             // the file's own.
             page->editor()->moveCursor(QTextCursor::Start);
             QTest::keyClicks(page->editor(), "x");
         },
         "xa: 1\nname: \"A" + ls + "B\"\n"},
        {"a new line before it, CRLF", "a: 1\r\nname: \"A" + ls + "B\"\r\n",
         [](EditorPage *page) {
             page->editor()->moveCursor(QTextCursor::Start);
             QTest::keyClick(page->editor(), Qt::Key_Return);
         },
         "\r\na: 1\r\nname: \"A" + ls + "B\"\r\n"},
        {"Shift+Enter right after it", "a: 1\nname: \"A" + ls + "B\"\n",
         [&](EditorPage *page) {
             // Two separators now stand side by side: the first, from the file, stays, and the
             // second, typed, becomes the line break before B.
             besideTheSeparator(page, 1);
             QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ShiftModifier);
         },
         "a: 1\nname: \"A" + ls + "\nB\"\n"},
        {"Shift+Enter right before it", "a: 1\r\nname: \"A" + ls + "B\"",
         [&](EditorPage *page) {
             // Here the typed separator comes first and the file's own follows the C, so being the
             // first in the text does not make a separator the file's.
             besideTheSeparator(page, 0);
             QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ShiftModifier);
             QTest::keyClicks(page->editor(), "C");
         },
         "a: 1\r\nname: \"A\r\nC" + ls + "B\""},
        {"Shift+Enter over a selection that ends with it", "a: 1\nname: \"A" + ls + "B\"\n",
         [&](EditorPage *page) {
             // Starting before "A", two steps right select "A" and the separator. Both are
             // replaced, so the only separator left is the typed one and it is saved as a line
             // end.
             besideTheSeparator(page, -1);
             QTest::keyClick(page->editor(), Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(page->editor(), Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ShiftModifier);
         },
         "a: 1\nname: \"\nB\"\n"},
        {"a separator pasted over a selection that ends with it", "a: 1\nname: \"A" + ls + "B\"\n",
         [&](EditorPage *page) {
             // The pasted separator lands at exactly the position of the one it replaces, since
             // "C" takes the place of "A". Position alone would wrongly keep it.
             QApplication::clipboard()->setText("C" + ls + "D");
             besideTheSeparator(page, -1);
             QTest::keyClick(page->editor(), Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(page->editor(), Qt::Key_Right, Qt::ShiftModifier);
             page->editor()->paste();
         },
         "a: 1\nname: \"C\nDB\"\n"},
        {"a separator pasted over a selection that starts after it",
         "a: 1\nname: \"A" + ls + "B\"\n",
         [&](EditorPage *page) {
             // Only "B" is selected, so the file's separator touches the selection without being
             // part of it and must survive, while the pasted one becomes a line break.
             QApplication::clipboard()->setText("C" + ls + "D");
             besideTheSeparator(page, 1);
             QTest::keyClick(page->editor(), Qt::Key_Right, Qt::ShiftModifier);
             page->editor()->paste();
         },
         "a: 1\nname: \"A" + ls + "C\nD\"\n"},
        {"typed over a selection that starts after it", "a: 1\nname: \"A" + ls + "BC\"\n",
         [&](EditorPage *page) {
             // Offset 3 is after "BC", and selecting leftwards leaves the cursor next to the
             // separator with the anchor at the far end. The direction of the selection must make
             // no difference.
             besideTheSeparator(page, 3);
             QTest::keyClick(page->editor(), Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClick(page->editor(), Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ShiftModifier);
         },
         "a: 1\nname: \"A" + ls + "\n\"\n"},
        {"deleted, brought back by undo, then another edit", "a: 1\nname: \"A" + ls + "B\"\n",
         [&](EditorPage *page) {
             // Delete at offset 0 removes the separator itself. Undo must bring it back as the
             // file's own, and the later edit at the end must not turn it into a line break.
             besideTheSeparator(page, 0);
             QTest::keyClick(page->editor(), Qt::Key_Delete);
             page->editor()->undo();
             page->editor()->moveCursor(QTextCursor::End);
             QTest::keyClicks(page->editor(), "b: 2");
         },
         "a: 1\nname: \"A" + ls + "B\"\nb: 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        QStringList saved;
        EditorPage::Options options;
        options.title = "profile";
        options.content = c.file;
        options.onSave = [&saved](QWidget *, QString text) -> QCoro::Task<void> {
            saved << text;
            co_return;
        };
        EditorPage *page = host.push(std::move(options));
        page->editor()->setFocus();
        c.edit(page);
        // click() does nothing on a disabled button, so this stops with the real cause instead of
        // an empty list of saved texts.
        ASSERT_TRUE(page->saveButton()->isEnabled());
        page->saveButton()->click();
        flush();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0], c.saved);
    }
}

// In the document's plain text both characters read as a space, so comparing plain texts would see
// no change and leave save off.
TEST(EditorPage, ANoBreakSpaceTurnedIntoASpaceIsAnEdit) {
    Host host;
    const QString file = "- name: HK" + QString(QChar::Nbsp) + "01\r\n";
    EditorPage::Options options{
        "profile", file, [](QWidget *, QString) -> QCoro::Task<void> { co_return; }, {}};
    EditorPage *page = host.push(std::move(options));
    QTextCursor cursor(page->editor()->document());
    // An index in the file equals a cursor position here only because the CRLF comes later; each
    // CRLF before it would count two characters in the file but one in the document.
    cursor.setPosition(file.indexOf(QChar::Nbsp));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    ASSERT_EQ(cursor.selectedText(), QString(QChar::Nbsp));
    cursor.insertText(" ");
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->text(), "- name: HK 01\r\n");
}

TEST(EditorPage, TheRoutePageHasNoSaveAndLeavesAtOnce) {
    Host host;
    EditorPage::Options options;
    options.title = QString::fromUtf8(EditorPage::kRouteTitle);
    EditorPage *page = host.push(std::move(options));
    EXPECT_EQ(page->title(), QString::fromUtf8("编辑器"));
    EXPECT_TRUE(page->text().isEmpty());
    EXPECT_EQ(page->saveButton(), nullptr);
    // The blank first page and the editor.
    EXPECT_EQ(host.navigator->routes().size(), 2);
    // No leave check was given, so the request takes the page away without asking. Only the
    // navigator is looked at from here on.
    host.navigator->handleBackRequest();
    flush();
    EXPECT_EQ(host.navigator->routes().size(), 1);
}

// The answer true lets the page go and leaves one route; false keeps both.
TEST(EditorPage, ALeaveCheckDecides) {
    for (const bool answer : {false, true}) {
        Host host;
        int asked = 0;
        QString seen;
        EditorPage::Options options;
        options.title = "t";
        options.content = "x";
        options.leaveCheck = [&](QWidget *, QString text) -> QCoro::Task<bool> {
            ++asked;
            seen = text;
            co_return answer;
        };
        host.push(std::move(options));
        host.navigator->handleBackRequest();
        flush();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(seen, "x");
        EXPECT_EQ(host.navigator->routes().size(), answer ? 1 : 2) << answer;
        // A refusal must not leave the page stuck as if still asking: the second request has to
        // reach the check again.
        if (!answer) {
            // Asked again on the next request.
            host.navigator->handleBackRequest();
            flush();
            EXPECT_EQ(asked, 2);
        }
    }
}

TEST(EditorPage, TheSelectionMenu) {
    Host host;
    EditorPage::Options options;
    options.title = "t";
    options.content = "alpha: 1\nbeta: 2\n";
    EditorPage *page = host.push(std::move(options));
    CodeEditor *editor = page->editor();
    SelectionMenu *menu = editor->selectionMenu();
    editor->showSelectionMenu();
    EXPECT_TRUE(menu->isOpen());
    // The cursor has no selection yet, so paste is the only entry.
    EXPECT_EQ(menu->entries(), QList<SelectionAction>{SelectionAction::paste});
    editor->selectAll();
    editor->showSelectionMenu();
    EXPECT_EQ(menu->entries(),
              (QList<SelectionAction>{SelectionAction::copy, SelectionAction::paste,
                                      SelectionAction::cut}));
    // A part selected: select all is offered; choosing it keeps the menu.
    QTextCursor cursor = editor->textCursor();
    // Positions 0 to 5 select "alpha", a part of the text.
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->showSelectionMenu();
    // Copy, paste, cut and select all; once everything is selected the last one drops out and
    // three remain.
    EXPECT_EQ(menu->entries().size(), 4);
    menu->trigger(SelectionAction::selectAll);
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->entries().size(), 3);
    // Cut leaves no selection: the menu closes.
    menu->trigger(SelectionAction::cut);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    // At most one: opening again replaces it.
    editor->showSelectionMenu();
    editor->showSelectionMenu();
    EXPECT_EQ(editor->findChildren<SelectionMenu *>().size(), 1);
}

// The content has two top-level keys with indented lists below, in blocks 0 to 4: "proxies:" is
// block 0 and "rules:" block 3.
TEST(EditorPage, FindAndFolding) {
    Host host;
    EditorPage::Options options;
    options.title = "t";
    options.content = "proxies:\n  - a\n  - b\nrules:\n  - MATCH,a\n";
    EditorPage *page = host.push(std::move(options));
    CodeEditor *editor = page->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    flush();
    EXPECT_TRUE(page->findBar()->isVisible());
    page->findBar()->field()->setText("rules");
    // find() reports whether there was a match and selects it in the editor, where the selection
    // can be read back.
    EXPECT_TRUE(page->findBar()->find());
    EXPECT_EQ(editor->textCursor().selectedText(), "rules");
    page->findBar()->field()->setText("missing");
    EXPECT_FALSE(page->findBar()->find());

    // A line can be folded when deeper lines follow it, as for "proxies:"; the list entry after it
    // has none below.
    EXPECT_TRUE(editor->isFoldable(0));
    EXPECT_FALSE(editor->isFoldable(1));
    editor->toggleFold(0);
    EXPECT_TRUE(editor->isFolded(0));
    // Folding hides blocks without removing them from the document, and it stops before "rules:",
    // which stands at the same depth as the folded line.
    EXPECT_FALSE(editor->document()->findBlockByNumber(2).isVisible());
    EXPECT_TRUE(editor->document()->findBlockByNumber(3).isVisible());
    editor->toggleFold(0);
    EXPECT_TRUE(editor->document()->findBlockByNumber(2).isVisible());
}

// The find bar and the gutter speak the interface's language, also after a
// switch while they are open; a search without a match says so in words.
TEST(EditorPage, FindBarAndGutterTextsFollowTheLanguage) {
    CodeEditor editor;
    editor.setPlainText(QStringLiteral("rules:\n"));
    // Declared after the editor it works on, so it is destroyed first.
    FindBar bar(&editor);
    // Finds the gutter without an accessor: a direct child that reports plain QWidget as its class
    // and has an accessible name. A null string comes back if there is none, which fails the
    // comparison with the expected name.
    const auto gutterName = [&] {
        for (const QWidget *child : editor.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->metaObject() == &QWidget::staticMetaObject &&
                !child->accessibleName().isEmpty())
                return child->accessibleName();
        return QString();
    };
    bar.field()->setText(QStringLiteral("missing"));
    // The failed search leaves its message standing, so the loop can check that text already on
    // show is translated as well.
    EXPECT_FALSE(bar.find());
    for (const LocaleId &locale : supportedLocales()) {
        SCOPED_TRACE(locale.textForm().toStdString());
        AppLocalizations::load(locale);
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers at once, so the texts can be checked right after without running
        // the event loop.
        QApplication::sendEvent(&bar, &change);
        for (QWidget *child : editor.findChildren<QWidget *>())
            QApplication::sendEvent(child, &change);
        const AppLocalizations &l = appLocalizations();
        EXPECT_EQ(bar.field()->accessibleName(), l.find());
        // What follows the opening bracket is left unchecked.
        EXPECT_TRUE(bar.field()->placeholderText().startsWith(l.find() + QStringLiteral(" (")));
        QStringList names;
        for (const IconButton *button : bar.findChildren<IconButton *>())
            names << button->accessibleName();
        // findChildren() lists siblings in child order, so this also fixes the order of the
        // buttons: previous, next, close.
        EXPECT_EQ(names, (QStringList{l.previousMatch(), l.nextMatch(), l.closeFind()}));
        // The field's own clear button is named too.
        const QList<QToolButton *> clear =
            bar.field()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(clear.size(), 1);
        EXPECT_EQ(clear.first()->accessibleName(), toolkitText(ToolkitText::clear));
        EXPECT_FALSE(clear.first()->accessibleName().isEmpty());
        EXPECT_EQ(bar.statusText(), l.noMatches());
        EXPECT_EQ(gutterName(), l.lineNumbers());
        // Comparing with the lookup alone would also pass if a language fell back to English; this
        // makes each other language supply its own wording.
        if (locale.language != QStringLiteral("en")) {
            EXPECT_NE(l.noMatches(), QStringLiteral("No matches"));
        }
    }
    // The loaded language is shared by the process, so English is put back for what runs
    // afterwards.
    AppLocalizations::load(LocaleId{QStringLiteral("en"), {}, std::nullopt});
    bar.field()->setText(QStringLiteral("rules"));
    EXPECT_EQ(bar.statusText(), QString()) << "typing clears it";
}

TEST(EditorPage, TextRunsLeftToRightInARightToLeftWindow) {
    // Set before the window is made, so that the page is built under the right-to-left direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Host host;
    EditorPage::Options options;
    options.title = "t";
    EditorPage *page = host.push(std::move(options));
    EXPECT_EQ(page->editor()->layoutDirection(), Qt::LeftToRight);
    // The widget's direction and the direction of the text in the document are separate settings,
    // and both must resist the application's.
    EXPECT_EQ(page->editor()->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
    // The checks above do not return early when they fail, so this line is reached and later tests
    // get the usual direction.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
} // namespace tw
