// Release notes (which renderer, what they may load and open), the update
// dialog's answers and the log export.
#include "shell/log_export.h"
#include "shell/placeholder_page.h"
#include "shell/release_notes.h"
#include "shell/update_dialog.h"
#include "shell/window.h"
#include "ui_support/picker.h"
#include "ui_support/render.h"
#include "widgets/motion.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include "run_task.h"
#include "shell_test_support.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tw;
using NotesKind = ReleaseNotesKind;

namespace {

// Answers the file dialogs without showing one. With a folder it accepts the suggested file name
// inside that folder; with nullopt it acts like a customer who cancels. Opening a file is always
// answered as cancelled.
class SaveTo : public FileDialogs {
public:
    explicit SaveTo(std::optional<QString> folder)
        : m_folder(std::move(folder)) {}
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedPath) override {
        // Noted before the folder is looked at, so the suggestion can be read even when the answer
        // is a cancel.
        suggested = suggestedPath;
        if (!m_folder)
            co_return std::nullopt;
        // Only the file name of the suggestion counts: folder "/tmp/x" and suggestion
        // "/home/me/a.log" give "/tmp/x/a.log".
        co_return *m_folder + QLatin1Char('/') + QFileInfo(suggestedPath).fileName();
    }
    QCoro::Task<std::optional<QString>> chooseOpenPath(QString) override { co_return std::nullopt; }
    QString suggested;

private:
    std::optional<QString> m_folder;
};

// Walks the blocks in document order and gives the text colour of the first fragment that contains
// `text`. A fragment is a run of one character format, so text spread over two formats is not
// found. Without a match the colour is invalid and differs from any valid scheme colour, so the
// comparison fails.
QColor colourAt(QTextDocument &document, const QString &text) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat().foreground().color();
    return {};
}

} // namespace

TEST(ReleaseNotes, TheKindOfTheNotes) {
    struct Case {
        const char *body;
        NotesKind kind;
    };
    // The edges of the rules: one star is enough for markdown, with no closing partner, and a dash
    // list counts while a numbered list stays plain. The self-closing form of br does not make the
    // notes html; in the row that holds both forms, the later <br> decides.
    const Case cases[] = {
        {"<p>Faster start</p>", NotesKind::html},
        {"line one<br>line two", NotesKind::html},
        {"<div>x</div>", NotesKind::html},
        {"<ul><li>a</li></ul>", NotesKind::html},
        {"only <b>bold</b> here", NotesKind::plain}, // no p, div, br or ul
        {"a single * star", NotesKind::markdown},
        {"**bold**", NotesKind::markdown},
        {"# Title", NotesKind::markdown},
        {"see [notes](https://a.example)", NotesKind::markdown},
        {"```code```", NotesKind::markdown},
        {"- item", NotesKind::markdown},
        {"1. Fixes\n2. Faster", NotesKind::plain},
        {"<br/> is not <br>-less", NotesKind::html},
        {"a<br/>b", NotesKind::plain},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyReleaseNotes(QString::fromUtf8(c.body)), c.kind) << c.body;
}

TEST(ReleaseNotes, MarkdownTakesTheNotesColours) {
    // The same scheme goes into the fill and into the checks, so the test holds for whichever
    // theme is current.
    const ColorScheme &scheme = theme().colorScheme();
    QTextDocument document;
    fillReleaseNotes(
        document, QStringLiteral("# Head\n\nplain **strong** and *soft* [link](https://a.example)"),
        NotesKind::markdown, scheme, theme().textTheme());
    EXPECT_EQ(colourAt(document, QStringLiteral("strong")), scheme.primary);
    EXPECT_EQ(colourAt(document, QStringLiteral("soft")), scheme.secondary);
    EXPECT_EQ(colourAt(document, QStringLiteral("link")), scheme.primary);
    EXPECT_EQ(colourAt(document, QStringLiteral("Head")), scheme.primary);
    EXPECT_EQ(document.begin().blockFormat().lineHeight(), 150.0);
}

TEST(ReleaseNotes, PlainNotesAreRowsAndMarkupStaysText) {
    QTextDocument document;
    fillReleaseNotes(document, QStringLiteral("1. <b>bold</b> stays\n2. second"), NotesKind::plain,
                     theme().colorScheme(), theme().textTheme());
    // One block for each source line; a blank or extra row would change the count.
    EXPECT_EQ(document.blockCount(), 2);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("<b>bold</b> stays")));
    // The row begins with the bullet although its source line begins with "1.".
    EXPECT_TRUE(document.toPlainText().startsWith(QStringLiteral("●")));
}

TEST(ReleaseNotes, NothingIsLoadedAndOnlyClickedWebLinksOpen) {
    // Listens before the view exists, so the refusals logged further down are caught.
    tw::test::LogCapture log;
    ReleaseNotesView view(QStringLiteral(
        "<p>See <a href=\"https://a.example/notes\">notes</a> "
        "<a href=\"file:///etc/passwd\">file</a> <a href=\"javascript:alert(1)\">js</a></p>"
        "<p><img src=\"https://tracker.example/pixel.png\"><img "
        "src=\"file:///etc/hostname\"></p>"));
    QList<QUrl> opened;
    // Takes the place of the system's browser: it records the address and reports success, so
    // nothing is launched.
    view.setLinkOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_EQ(view.kind(), NotesKind::html);
    // An invalid variant tells the document that there is no such resource. The view is asked
    // directly here, without waiting for a layout to want the picture.
    EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource,
                                   QUrl(QStringLiteral("file:///etc/hostname")))
                     .isValid());
    // With both switched off, QTextBrowser neither navigates to a link nor hands it to the
    // desktop; it only emits anchorClicked, which leaves the decision to the view.
    EXPECT_FALSE(view.openLinks());
    EXPECT_FALSE(view.openExternalLinks());
    EXPECT_TRUE(opened.isEmpty()); // nothing opens unasked

    // Emitting the signal plays the part of a click. No events run before the check, so the view
    // has to answer within the emit. Of the three addresses only the https one may reach the
    // opener.
    emit view.anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    emit view.anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    emit view.anchorClicked(QUrl(QStringLiteral("https://a.example/notes")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://a.example/notes"))});
    EXPECT_TRUE(log.contains(QStringLiteral("refused to open a non-web address (file)")));
}

TEST(UpdateDialog, TheButtonsAnswerAndTheHeaderNamesTheVersion) {
    UpdateDialog dialog(QStringLiteral("**New**"), QStringLiteral("2.1.0"));
    QSignalSpy answered(&dialog, &UpdateDialog::answered);
    // Both buttons are pressed on one dialog, which reports every press: true for download first,
    // then false for cancel.
    static_cast<QPushButton *>(dialog.downloadButton())->click();
    static_cast<QPushButton *>(dialog.cancelButton())->click();
    ASSERT_EQ(answered.count(), 2);
    EXPECT_TRUE(answered[0][0].toBool());
    EXPECT_FALSE(answered[1][0].toBool());
    // The width only has an upper bound, while the height has to lie between exactly 200 and 400.
    EXPECT_LE(dialog.maximumWidth(), 500);
    EXPECT_EQ(dialog.minimumHeight(), 200);
    EXPECT_EQ(dialog.maximumHeight(), 400);
    EXPECT_LE(dialog.notes()->maximumHeight(), 200);
    // The label with the version has no accessor, so every label below the dialog is compared with
    // the whole text.
    bool versionShown = false;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        versionShown |= label->text() == QStringLiteral("2.1.0 (Windows)");
    EXPECT_TRUE(versionShown);
}

TEST(UpdateDialog, OnTheWindowsNavigatorItAnswersTheButtonPressed) {
    // Set before the window is built and switched off again at the end, as the setting is not tied
    // to this window.
    setSystemReducedMotion(true);
    WindowProps props;
    Window window(props);
    auto *navigator = new Navigator;
    auto *page = new PlaceholderPage(QStringLiteral("/"));
    navigator->setInitialPage(page);
    window.setContent(navigator);
    window.show();
    tw::test::drainEvents();

    // Both answers are given on the same window, so the second round also shows that a finished
    // dialog does not stand in the way of the next.
    for (const bool download : {true, false}) {
        // The outer optional is empty until the coroutine has finished; the inner one is the
        // dialog's own result, which may be no answer at all. It is shared because the coroutine
        // keeps its own hold on it beyond this scope.
        auto answer = std::make_shared<std::optional<std::optional<bool>>>();
        // The lambda takes parameters instead of captures: a coroutine's frame keeps copies of its
        // parameters, while captures would live in the closure, a temporary that is gone after
        // this statement.
        auto running = [](std::shared_ptr<std::optional<std::optional<bool>>> out,
                          const QWidget *from) -> QCoro::Task<void> {
            out->emplace(co_await showUpdateDialog(from, QStringLiteral("- fixes"),
                                                   QStringLiteral("2.0.0")));
        }(answer, page);
        UpdateDialog *dialog = nullptr;
        // The dialog joins the navigator once the picture behind it is taken.
        EXPECT_TRUE(tw::test::waitUntil([&] {
            // A dialog from the round before may still be a child of the window, so only the one
            // whose route is on top is taken. The first test keeps a dialog without a route from
            // matching a navigator without a top route.
            for (UpdateDialog *shown : window.findChildren<UpdateDialog *>())
                if (navigator->routeOf(shown) && navigator->routeOf(shown) == navigator->topRoute())
                    dialog = shown;
            return dialog != nullptr;
        }));
        ASSERT_NE(dialog, nullptr);
        static_cast<QPushButton *>(download ? dialog->downloadButton() : dialog->cancelButton())
            ->click();
        EXPECT_TRUE(tw::test::waitUntil([&] { return answer->has_value(); }));
        ASSERT_TRUE(answer->has_value());
        // Compares the inner optional with a bool: an empty one equals neither true nor false, so
        // a dialog closed without an answer fails here.
        EXPECT_EQ(**answer, download);
        // Lets the answered dialog finish leaving before the next round looks for its own.
        tw::test::drainEvents();
    }
    setSystemReducedMotion(false);
}

// How many CJK face files the process has mapped.
static int cjkFaceMappings() {
    // Exists on Linux only. Elsewhere the result is -1, and the callers' checks for more than zero
    // leave the face out of the test.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    // Each mapped region has a line with the file's path, so one face can count more than once.
    // The callers only ask whether the number is zero.
    return int(maps.readAll().count("CJK"));
}

// Chinese notes in a window that goes to the tray while the frames stop:
// neither their layout nor the CJK face stays, and showing the window again
// brings the same text back where the reader left it.
TEST(ReleaseNotes, AHiddenWindowLetsTheNotesAndTheirFaceGo) {
    WindowProps props;
    Window window(props);
    auto *navigator = new Navigator;
    // Forty lines make the text taller than the window; without a scroll range there would be no
    // position to bring back.
    auto *notes = new ReleaseNotesView(QStringLiteral("修复了一些问题\n").repeated(40));
    navigator->setInitialPage(notes);
    window.setContent(navigator);
    WidgetFrameGate gate;
    // When the gate lets the font cache go, the theme has to look its fonts up again, as it would
    // otherwise go on with what it resolved before.
    QObject::connect(&gate, &WidgetFrameGate::fontCacheReleased, &theme(),
                     &Theme::resolveFontsAgain);
    window.show();
    tw::test::drainEvents();
    const QString text = notes->document()->toPlainText();
    ASSERT_FALSE(text.isEmpty());
    // Half way down, so that notes coming back at the top or at the very end would both be
    // noticed.
    notes->verticalScrollBar()->setValue(notes->verticalScrollBar()->maximum() / 2);
    const int scrolled = notes->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // Zero when the notes are drawn with a face whose path lacks "CJK"; the checks on the face are
    // then skipped.
    const int mappedWhileShown = cjkFaceMappings();

    window.hide();
    gate.stopFrames();
    tw::test::drainEvents();
    EXPECT_TRUE(notes->emptied());
    EXPECT_TRUE(notes->document()->isEmpty()) << "no laid-out text while nobody sees it";
    if (mappedWhileShown > 0) {
        EXPECT_EQ(cjkFaceMappings(), 0) << "the CJK face is let go";
    }

    gate.startFrames();
    window.show();
    tw::test::drainEvents();
    EXPECT_FALSE(notes->emptied());
    EXPECT_EQ(notes->document()->toPlainText(), text);
    EXPECT_EQ(notes->verticalScrollBar()->value(), scrolled) << "where the reader left them";
    if (mappedWhileShown > 0) {
        EXPECT_GT(cjkFaceMappings(), 0) << "the face is found again";
    }
}

TEST(ReleaseNotes, NotesHiddenInAShownWindowKeepTheirText) {
    WindowProps props;
    Window window(props);
    auto *navigator = new Navigator;
    auto *page = new QWidget;
    // The notes sit inside a page here, so they can be hidden while their window stays up. Being
    // hidden alone is no reason to drop the text.
    auto *notes = new ReleaseNotesView(QStringLiteral("- fixes"), page);
    navigator->setInitialPage(page);
    window.setContent(navigator);
    window.show();
    tw::test::drainEvents();
    notes->hide();
    tw::test::drainEvents();
    EXPECT_FALSE(notes->emptied());
    EXPECT_FALSE(notes->document()->isEmpty());
}

TEST(LogExport, LinesAreJoinedWithoutATrailingBreak) {
    // No lines give no bytes, not a single line break.
    EXPECT_EQ(encodeLogLines({}), QByteArray());
    EXPECT_EQ(encodeLogLines({QStringLiteral("a"), QStringLiteral("b")}), QByteArray("a\nb"));
    EXPECT_EQ(encodeLogLines({QStringLiteral("节点")}), QStringLiteral("节点").toUtf8());
}

TEST(LogExport, TheFileIsNamedForTodayAndWrittenOnlyWhenAPlaceIsChosen) {
    QTemporaryDir dir;
    auto dialogs = std::make_unique<SaveTo>(dir.path());
    // Taken before the move: the picker owns the dialogs from then on, and this pointer is good
    // only while the picker lives.
    SaveTo *chosen = dialogs.get();
    Picker picker(std::move(dialogs), [&] { return dir.path(); });
    // Runs the export to its end; true means that the file was written.
    EXPECT_TRUE(
        tw::test::runTask(exportLogLines({QStringLiteral("one"), QStringLiteral("two")}, picker)));
    const QString name = QStringLiteral("Tidewell_") +
                         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(".log");
    // Only the end is compared, because the suggestion carries a folder in front of the name.
    EXPECT_TRUE(chosen->suggested.endsWith(name));
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("one\ntwo"));

    // The same export with a dialog that is cancelled, which has to come back as false.
    Picker cancelled(std::make_unique<SaveTo>(std::nullopt), [&] { return dir.path(); });
    EXPECT_FALSE(tw::test::runTask(exportLogLines({QStringLiteral("x")}, cancelled)));
}
