// The dialog layer: results of showMessage and showCommonDialog, the
// barrier, the keyboard (Tab stays inside, Enter and Space act, Esc
// dismisses, focus returns), the fade-and-scale timing and the backdrop.

#include "widgets_test_support.h"

#include "common/bidi_text.h"
#include "l10n/app_localizations.h"
#include "models/color_schemes.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/message_label.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tw {
namespace {

struct DialogFixture : ::testing::Test {
    DialogFixture() {
        page = new QWidget;
        opener = new QPushButton("Open", page);
        opener->move(10, 10);
        window.navigator->setInitialPage(page);
        window.window->activateWindow();
        test::flushEvents();
        opener->setFocus();
    }
    ModalRoute *dialogRoute() const {
        return qobject_cast<ModalRoute *>(window.navigator->topRoute());
    }
    QPushButton *button(const QString &text) const {
        for (auto *b : dialogRoute()->content()->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }

    test::NavigatorWindow window;
    QWidget *page;
    QPushButton *opener;
};

TEST_F(DialogFixture, ShowMessageAnswersTrueFalseOrNone) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    struct Case {
        const char *how;
        std::function<void(DialogFixture &)> act;
        std::optional<bool> expected;
    };
    const QList<Case> cases{
        {"confirm", [](DialogFixture &f) { f.button(appLocalizations().confirm())->click(); },
         true},
        {"cancel", [](DialogFixture &f) { f.button(appLocalizations().cancel())->click(); }, false},
        {"Esc",
         [](DialogFixture &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         std::nullopt},
        {"barrier",
         [](DialogFixture &f) {
             QTest::mouseClick(f.dialogRoute()->host(), Qt::LeftButton, {}, QPoint(5, 5));
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        test::Pending<std::optional<bool>> answer;
        answer.start(showMessage(page, "The panel did not answer.", "Tip"));
        test::flushEvents();
        ASSERT_NE(dialogRoute(), nullptr);
        EXPECT_EQ(dialogRoute()->barrier().color, QColor(0, 0, 0, 97));
        EXPECT_EQ(dialogRoute()->host()->accessibleName(), "Dismiss");
        c.act(*this);
        test::flushEvents();
        ASSERT_TRUE(answer.done);
        EXPECT_EQ(*answer.value, c.expected);
        EXPECT_EQ(window.navigator->routes().size(), 1);
        EXPECT_TRUE(opener->hasFocus()); // back where it was
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// Completes with true once the notice has closed.
QCoro::Task<bool> noticeClosed(const QWidget *from, const QString &text) {
    QCoro::Task<void> notice = showNotice(from, text, QStringLiteral("Tip"));
    co_await notice;
    co_return true;
}

// A notice offers one OK and nothing to decide; whichever way it closes, the
// keyboard goes back to the control that opened it, also when it opened
// while another window was active (a failure after the system's save
// dialog): before, the focus went to the page's first control.
TEST_F(DialogFixture, ANoticeHasOneOkAndGivesTheFocusBackHoweverItCloses) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    auto *before = new QPushButton("Before", page);
    before->move(10, 60);
    QWidget::setTabOrder(before, opener);
    QWidget otherWindow;
    otherWindow.resize(100, 100);
    auto *otherField = new QLineEdit(&otherWindow);
    otherWindow.show();
    test::flushEvents();
    struct Case {
        const char *how;
        bool fromAnotherWindow;
        std::function<void(DialogFixture &)> act;
    };
    const QList<Case> cases{
        {"OK", false, [](DialogFixture &f) { f.button(toolkitText(ToolkitText::ok))->click(); }},
        {"Enter", false,
         [](DialogFixture &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Esc", false,
         [](DialogFixture &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"barrier", false,
         [](DialogFixture &f) {
             QTest::mouseClick(f.dialogRoute()->host(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
        {"Esc, opened from another window", true,
         [](DialogFixture &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        QApplication::setActiveWindow(window.window.get());
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(opener->hasFocus());
        if (c.fromAnotherWindow) {
            QApplication::setActiveWindow(&otherWindow);
            otherField->setFocus();
            test::flushEvents();
            ASSERT_FALSE(opener->hasFocus());
        }
        test::Pending<bool> closed;
        closed.start(noticeClosed(page, "The folder cannot be written."));
        test::flushEvents();
        ASSERT_NE(dialogRoute(), nullptr);
        const QList<QPushButton *> buttons =
            dialogRoute()->content()->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), toolkitText(ToolkitText::ok));
        if (c.fromAnotherWindow) {
            QApplication::setActiveWindow(window.window.get());
            test::flushEvents();
        }
        ASSERT_TRUE(dialogRoute()->content()->isAncestorOf(QApplication::focusWidget()));
        c.act(*this);
        test::flushEvents();
        ASSERT_TRUE(closed.done);
        EXPECT_EQ(window.navigator->routes().size(), 1);
        EXPECT_EQ(QApplication::focusWidget(), opener);
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// A dialog with a field opens in its first field, though its buttons were
// made (and so come first in the focus chain) before the fields; one with no
// field opens on its first control, and a control the dialog names wins.
TEST_F(DialogFixture, ADialogWithAFieldOpensInItsFirstField) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    enum class Extra { nothing, fields, fieldsAndNamed };
    for (const Extra extra : {Extra::nothing, Extra::fields, Extra::fieldsAndNamed}) {
        SCOPED_TRACE(int(extra));
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *cancel = new TextButton("Cancel");
        auto *dialog = new AlertDialog("Transfer", content, {cancel, new TextButton("Send")});
        QWidget *expected = cancel;
        if (extra != Extra::nothing) {
            auto *readOnly = new QLineEdit("balance", content);
            readOnly->setReadOnly(true);
            auto *amount = new QLineEdit(content);
            column->addWidget(readOnly);
            column->addWidget(amount);
            column->addWidget(new QLineEdit(content));
            expected = amount;
        }
        if (extra == Extra::fieldsAndNamed) {
            auto *named = new QPushButton("Named", content);
            column->addWidget(named);
            setInitialFocus(named);
            expected = named;
        }
        test::Pending<std::optional<bool>> answer;
        answer.start(showCommonDialog<bool>(page, dialog));
        test::flushEvents();
        EXPECT_EQ(QApplication::focusWidget(), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        test::flushEvents();
        EXPECT_TRUE(answer.done);
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(DialogFixture, TheMessageIsSelectableInABoundedBoxAndTheButtonsComeInOrder) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    const QString longText = QString("line of the message ").repeated(80);
    test::Pending<std::optional<bool>> answer;
    answer.start(showMessage(page, longText, "Tip", QString("Go")));
    test::flushEvents();
    QWidget *dialog = dialogRoute()->content();
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_LT(buttons[0]->x(), buttons[1]->x());
    EXPECT_EQ(buttons[0]->text(), appLocalizations().cancel());
    EXPECT_EQ(buttons[1]->text(), "Go");
    QLabel *message = nullptr;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (label->text() == longText)
            message = label;
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
    QWidget *box = message->parentWidget()->parentWidget(); // viewport, then the scroll area
    EXPECT_EQ(box->width(), 300);
    EXPECT_LE(box->height(), 200);
    buttons[1]->click();
    EXPECT_EQ(answer.value, std::optional<std::optional<bool>>(true));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// The kit's message keeps two text buttons; a question whose yes ends
// something fills its confirm in the error colour (label on-error), cancel
// still a text button, and a theme switch recolours it.
TEST_F(DialogFixture, ADestructiveConfirmIsFilledInTheErrorColour) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    const ColorScheme before = theme().colorScheme();
    theme().install();
    const struct {
        const char *name;
        ConfirmLook look;
    } looks[] = {{"text", ConfirmLook::text}, {"destructive", ConfirmLook::destructive}};
    for (const auto &look : looks) {
        SCOPED_TRACE(look.name);
        test::Pending<std::optional<bool>> answer;
        answer.start(showMessage(page, "Are you sure?", "Logout", QString("Yes"), look.look));
        test::flushEvents();
        QPushButton *yes = button("Yes");
        QPushButton *cancel = button(appLocalizations().cancel());
        ASSERT_NE(yes, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->isFlat());
        const bool destructive = look.look == ConfirmLook::destructive;
        EXPECT_EQ(yes->isFlat(), !destructive);
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            theme().setColorScheme(ColorScheme::fromSeed(QColor(0xFF8B4513), brightness));
            test::flushEvents();
            const ColorScheme &scheme = theme().colorScheme();
            const QString folder = qEnvironmentVariable("TIDEWELL_KIT_SCREENSHOTS");
            if (!folder.isEmpty())
                window.window->grab().save(QStringLiteral("%1/message-%2-%3.png")
                                               .arg(folder, look.name)
                                               .arg(int(brightness)));
            const QImage image = yes->grab().toImage();
            const QColor fill = image.pixelColor(yes->height() / 2, yes->height() / 2);
            if (destructive) {
                EXPECT_EQ(fill.rgb(), scheme.error.rgb()) << fill.name().toStdString();
                EXPECT_EQ(colorScheme(yes).onPrimary, scheme.onError);
            } else {
                EXPECT_NE(fill.rgb(), scheme.error.rgb());
                EXPECT_NE(fill.rgb(), scheme.primary.rgb());
            }
        }
        theme().setColorScheme(before);
        yes->click();
        test::flushEvents();
        EXPECT_EQ(answer.value, std::optional<std::optional<bool>>(true));
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// The widest line of `text` laid out as a word-wrapping label lays it out.
static int widestWrappedLine(const QString &text, const QFont &font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, int(std::ceil(line.naturalTextWidth())));
    }
    layout.endLayout();
    return widest;
}

// A link with a long token breaks anywhere inside the box instead of running
// off its edge; the words around it still break between words only, and
// copying hands out the message as given.
TEST_F(DialogFixture, ALinkTooLongForALineBreaksInsideTheBoxAndCopiesAsGiven) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    const QString url = QStringLiteral("http://127.0.0.1:60035/api/v1/client/subscribe?token="
                                       "e78f2b43b7fc615a5383126c2b7d9456e78f2b43b7fc615a5383126c");
    const QString words = QStringLiteral("Do you want to pass ");
    const QString message = words + url + QStringLiteral(" CreateProfile");
    test::Pending<std::optional<bool>> answer;
    answer.start(showMessage(page, message, "AddProfile"));
    test::flushEvents();
    auto *label = dialogRoute()->content()->findChild<MessageLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->message(), message);
    EXPECT_EQ(label->accessibleName(), message);
    EXPECT_LE(widestWrappedLine(label->text(), label->font(), label->contentsRect().width()),
              label->contentsRect().width());
    EXPECT_TRUE(label->text().startsWith(words)) << "words keep breaking between words";
    EXPECT_TRUE(label->text().endsWith(QStringLiteral(" CreateProfile")));

    label->setSelection(0, int(label->text().size()));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(label, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);

    // Ordinary text is shown exactly as given.
    for (const QString &plain : {QStringLiteral("The panel did not answer."),
                                 QStringLiteral("line of the message ").repeated(30)})
        EXPECT_EQ(MessageLabel::withBreaksInLongRuns(plain, label->fontMetrics(), 280), plain);
    dialogRoute()->navigator()->pop();
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// An address set into a right-to-left sentence as a left-to-right isolate
// stays whole on one line when it fits one, instead of breaking at its last
// slash with the rest on the next line; copying still hands out the message.
TEST(MessageLabelTest, AnIsolatedAddressThatFitsALineIsNeverTornApart) {
    const QString address = QStringLiteral("http://127.0.0.1:43589/link.yaml");
    const QString isolatedAddress = isolatedLeftToRight(address);
    const QString message =
        QString::fromUtf8("پروفایل از ") + isolatedAddress + QString::fromUtf8(" افزوده شود؟");
    MessageLabel label;
    const QFontMetrics metrics = label.fontMetrics();
    // Room for the address, not for the words before it as well.
    const int width = metrics.horizontalAdvance(isolatedAddress) + 4;
    const QString shown = MessageLabel::withBreaksInLongRuns(message, metrics, width);

    QTextLayout layout(shown, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << withoutDirectionMarks(shown.mid(line.textStart(), line.textLength()))
                     .remove(QChar(0x2060));
        EXPECT_LE(line.naturalTextWidth(), width + 1);
    }
    layout.endLayout();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
        return line.contains(address);
    })) << lines.join(QStringLiteral(" | ")).toStdString();

    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label.setFixedWidth(width);
    label.setMessage(message);
    label.show();
    test::flushEvents();
    EXPECT_TRUE(label.text().contains(QChar(0x2060))) << "the address is joined";
    label.setSelection(0, int(label.text().size()));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(&label, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
    EXPECT_EQ(label.accessibleName(), message);
}

// The longest unbroken row of pixels near `colour` in `picture`.
int longestRunOf(const QImage &picture, const QColor &colour) {
    const auto near = [&](QColor c) {
        return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                   std::abs(c.blue() - colour.blue()) <
               40;
    };
    int longest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        int run = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = near(picture.pixelColor(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// The address a question is about is drawn as a link (underlined, in the
// primary colour) in either direction, stays one run, and copies and reads
// as the message given; without a link the message has no primary ink.
TEST(MessageLabelTest, TheLinkOfAMessageIsUnderlinedInThePrimaryColour) {
    const QString address = QStringLiteral("http://127.0.0.1:43589/link.yaml");
    const struct {
        const char *name;
        QString message;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"English",
         QStringLiteral("Add a profile from ") + isolatedLeftToRight(address) + QStringLiteral("?"),
         Qt::LeftToRight},
        {"Persian",
         QString::fromUtf8("پروفایل از ") + isolatedLeftToRight(address) +
             QString::fromUtf8(" افزوده شود؟"),
         Qt::RightToLeft},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool linked : {false, true}) {
            MessageLabel label;
            label.setLayoutDirection(c.direction);
            label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            label.setFixedWidth(280);
            label.setMessage(c.message);
            if (linked)
                label.setLink(address);
            label.adjustSize();
            label.show();
            test::flushEvents();
            QImage picture(label.size(), QImage::Format_ARGB32);
            picture.fill(colorScheme(&label).surface);
            label.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            const int addressWidth = label.fontMetrics().horizontalAdvance(address);
            const int run = longestRunOf(picture, colorScheme(&label).primary);
            if (linked)
                EXPECT_GE(run, addressWidth * 9 / 10) << "an underline under the whole address";
            else
                EXPECT_LT(run, 4) << "no primary ink without a link";
            QTest::keySequence(&label, QKeySequence::SelectAll);
            QGuiApplication::clipboard()->clear();
            QTest::keySequence(&label, QKeySequence::Copy);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.message);
            EXPECT_EQ(label.accessibleName(), c.message);
        }
    }
}

// In a Persian window 400 px wide, a long address in the message breaks
// inside the box as in English, and the dialog stays inside the window.
TEST(DialogRtlTest, ALongAddressInAPersianMessageStaysInsideTheBox) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    QApplication::setLayoutDirection(Qt::RightToLeft);
    {
        test::NavigatorWindow window(QSize(400, 700));
        window.window->setLayoutDirection(Qt::RightToLeft);
        const QString url = QStringLiteral("https://example.test/api/v1/client/subscribe?token="
                                           "e78f2b43b7fc615a5383126c2b7d9456e78f2b43b7fc615a");
        const QString message = QString::fromUtf8("آیا می‌خواهید از ") + url +
                                QString::fromUtf8(" پروفایل بسازید");
        test::Pending<std::optional<bool>> answer;
        answer.start(showMessage(window.navigator, message, QString::fromUtf8("افزودن پروفایل")));
        test::flushEvents();
        auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
        ASSERT_NE(route, nullptr);
        auto *label = route->content()->findChild<MessageLabel *>();
        ASSERT_NE(label, nullptr);
        EXPECT_LE(widestWrappedLine(label->text(), label->font(), label->contentsRect().width()),
                  label->contentsRect().width());
        const QRect box(route->content()->mapTo(window.window.get(), QPoint()),
                        route->content()->size());
        EXPECT_TRUE(window.window->rect().contains(box));
        // The message's box inside the dialog: nothing of it cut at the edge.
        QWidget *dialog = route->content();
        auto *scroll = dialog->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        const QRect inDialog(scroll->mapTo(dialog, QPoint()), scroll->size());
        EXPECT_TRUE(dialog->rect().contains(inDialog))
            << inDialog.right() << " " << dialog->width();
        route->navigator()->pop();
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(DialogFixture, TabStaysInsideAndEnterOrSpaceAct) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        test::Pending<std::optional<bool>> answer;
        answer.start(showMessage(page, "Text", "Tip"));
        test::flushEvents();
        QWidget *dialog = dialogRoute()->content();
        ASSERT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
        QSet<QWidget *> visited;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            EXPECT_TRUE(dialog->isAncestorOf(focus)) << i;
            visited.insert(focus);
        }
        EXPECT_GE(visited.size(), 2); // both buttons
        while (QApplication::focusWidget() != button(appLocalizations().confirm()))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), key);
        test::flushEvents();
        EXPECT_EQ(answer.value, std::optional<std::optional<bool>>(true));
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(DialogFixture, ACommonDialogClosesWithItsValueAndFadesIn150Out75) {
    ManualAnimationClock clock;
    auto *field = new QLineEdit("Hong Kong");
    field->setAccessibleName("Name");
    auto *save = new TextButton("Save");
    auto *dialog = new AlertDialog("Name", field, {save});
    QObject::connect(save, &QAbstractButton::clicked,
                     [dialog, field] { closeRoute(dialog, field->text()); });
    test::Pending<std::optional<QString>> name;
    name.start(showCommonDialog<QString>(page, dialog));
    Route *route = window.navigator->topRoute();
    clock.advance(140);
    EXPECT_EQ(route->animation()->status(), AnimationStatus::forward);
    EXPECT_FALSE(dialog->isVisible()); // a snapshot fades and scales in
    clock.advance(20);
    EXPECT_EQ(route->animation()->status(), AnimationStatus::completed);
    EXPECT_TRUE(dialog->isVisible());
    save->click();
    EXPECT_EQ(name.value, std::optional<std::optional<QString>>(QString("Hong Kong")));
    clock.advance(70);
    EXPECT_EQ(route->animation()->status(), AnimationStatus::reverse);
    clock.advance(10);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
}

// While a dialog fades in its picture keeps the rounded corners clear: the
// picture had the window colour filled in first, square light corners over
// the darkened page (or the dialog fading out beneath).
TEST_F(DialogFixture, TheFadingPictureKeepsItsCornersClear) {
    ManualAnimationClock clock;
    auto *dialog = new AlertDialog("Name", new QLabel("Text"), {new TextButton("OK")});
    test::Pending<std::optional<bool>> answer;
    answer.start(showCommonDialog<bool>(page, dialog));
    clock.advance(149); // all but arrived: the picture at its full size
    ASSERT_FALSE(dialog->isVisible());
    const QImage shot = window.navigator->grab().toImage();
    const QPoint corner =
        dialog->mapTo(window.navigator, QPoint(1, 1)) * window.navigator->devicePixelRatioF();
    const QColor seen = shot.pixelColor(corner);
    const QColor surface = dialog->palette().color(QPalette::Window);
    EXPECT_GT(std::abs(seen.lightness() - surface.lightness()), 40)
        << seen.name().toStdString() << " at the corner";
    window.navigator->pop();
    clock.advance(200);
    test::flushEvents();
}

TEST_F(DialogFixture, TheBackdropIsABlurOfWhatLayBehind) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(200, 30, 30));
    page->setPalette(palette);
    test::Pending<std::optional<bool>> answer;
    answer.start(showMessage(page, "Text", "Tip"));
    auto *route = dialogRoute();
    route->finishBackdrop();
    const QImage backdrop = route->backdrop();
    ASSERT_FALSE(backdrop.isNull());
    EXPECT_EQ(backdrop.size(), window.navigator->size() * window.navigator->devicePixelRatioF());
    // The page beneath is not drawn under a blurred route.
    EXPECT_FALSE(page->isVisible());
    const QColor middle = backdrop.pixelColor(backdrop.width() / 2, backdrop.height() / 2);
    EXPECT_NEAR(middle.red(), 200, 3);
    EXPECT_NEAR(middle.green(), 30, 3);
    window.navigator->pop();
    test::flushEvents();
    EXPECT_TRUE(page->isVisible());
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(DialogFixture, TheBackdropFollowsAThemeSwitch) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    const ColorScheme before = theme().colorScheme();
    const QColor seed = QColor::fromRgba(ColorSchemes::kDefaultSeed);
    theme().setColorScheme(ColorScheme::fromSeed(seed, Brightness::light));
    // The page beneath paints the scheme's surface, as the app's pages do.
    class SurfaceFill : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent *) override {
            QPainter(this).fillRect(rect(), colorScheme(this).surface);
        }
    };
    auto *fill = new SurfaceFill(page);
    fill->setGeometry(page->rect());
    fill->show();
    // The first backdrop taken from the dialog's first frame, or drawn at
    // once when asked for before any frame.
    for (const bool fromFrame : {true, false}) {
        SCOPED_TRACE(fromFrame ? "from the first frame" : "drawn at once");
        theme().setColorScheme(ColorScheme::fromSeed(seed, Brightness::light));
        test::flushEvents();
        test::Pending<std::optional<bool>> answer;
        answer.start(showMessage(page, "Text", "Tip"));
        auto *route = dialogRoute();
        if (fromFrame)
            test::flushEvents();
        route->finishBackdrop();
        const auto middle = [route] {
            const QImage backdrop = route->backdrop();
            return backdrop.pixelColor(backdrop.width() / 2, backdrop.height() / 2);
        };
        ASSERT_GT(middle().lightness(), 200);
        theme().setColorScheme(ColorScheme::fromSeed(seed, Brightness::dark));
        test::flushEvents();
        EXPECT_LT(middle().lightness(), 60) << "the page beneath in the new theme";
        EXPECT_FALSE(fill->isVisible()) << "the page beneath is not drawn under the backdrop";
        window.navigator->pop();
        test::flushEvents();
    }
    theme().setColorScheme(before);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// The dialog's first frame draws the page beneath anyway; the backdrop is
// made from that frame instead of drawing the page again as the dialog
// opens, and looks as one drawn for it would.
TEST_F(DialogFixture, TheBackdropFromTheFirstFrameLooksAsOneDrawnForIt) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    // Two colours side by side, so that a picture shifted or scaled shows.
    auto *halves = new test::CountedBands({QColor(200, 30, 30), QColor(30, 30, 200)}, page);
    halves->setGeometry(page->rect());
    halves->show();
    test::flushEvents();
    const auto backdropOf = [this, halves](bool fromFrame) {
        test::Pending<std::optional<bool>> answer;
        const int paints = halves->paints;
        answer.start(showMessage(page, "Text", "Tip"));
        auto *route = dialogRoute();
        EXPECT_EQ(halves->paints, paints) << "opening draws nothing beneath";
        if (fromFrame) {
            test::flushEvents();
            EXPECT_EQ(halves->paints, paints + 1) << "drawn once, in the dialog's first frame";
        }
        route->finishBackdrop();
        const QImage backdrop = route->backdrop();
        window.navigator->pop();
        test::flushEvents();
        return backdrop;
    };
    const QImage fromFrame = backdropOf(true);
    const QImage drawn = backdropOf(false);
    ASSERT_FALSE(fromFrame.isNull());
    ASSERT_EQ(fromFrame.size(), drawn.size());
    const int w = drawn.width();
    for (const int x : {10, w / 4, w / 2 - 40, w / 2, w / 2 + 40, w * 3 / 4, w - 10}) {
        SCOPED_TRACE(x);
        const QColor a = fromFrame.pixelColor(x, drawn.height() / 2);
        const QColor b = drawn.pixelColor(x, drawn.height() / 2);
        EXPECT_NEAR(a.red(), b.red(), 8);
        EXPECT_NEAR(a.blue(), b.blue(), 8);
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// A dialog asked while the one before it still fades out (the payment
// page's confirmation right after its change-of-plan question): the closing
// dialog is not part of the new one's backdrop, which would keep it on screen.
TEST_F(DialogFixture, ADialogAskedWhileAnotherClosesLeavesItOutOfItsBackdrop) {
    ManualAnimationClock clock;
    const auto filled = [](QWidget *widget, const QColor &color) {
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
    };
    filled(page, QColor(30, 200, 30));
    auto *first = new QWidget;
    first->setMinimumSize(window.navigator->size());
    filled(first, QColor(200, 30, 30));
    test::Pending<std::optional<bool>> firstAnswer;
    firstAnswer.start(showCommonDialog<bool>(page, first, {false}));
    clock.advance(200);
    Route *firstRoute = window.navigator->topRoute();
    ASSERT_EQ(firstRoute->animation()->status(), AnimationStatus::completed);
    closeRoute(first, true);
    clock.advance(20);
    ASSERT_EQ(firstRoute->animation()->status(), AnimationStatus::reverse);

    // The new dialog's first frame still draws the closing one beneath it:
    // that frame can't give the backdrop.
    for (const bool framesFirst : {false, true}) {
        SCOPED_TRACE(framesFirst ? "after a frame" : "before any frame");
        test::Pending<std::optional<bool>> secondAnswer;
        secondAnswer.start(showMessage(page, "Text", "Tip"));
        auto *second = dialogRoute();
        ASSERT_NE(second, firstRoute);
        if (framesFirst)
            test::flushEvents();
        second->finishBackdrop();
        const QImage backdrop = second->backdrop();
        ASSERT_FALSE(backdrop.isNull());
        const QColor middle = backdrop.pixelColor(backdrop.width() / 2, backdrop.height() / 2);
        EXPECT_NEAR(middle.red(), 30, 3) << "the closing dialog stays out";
        EXPECT_NEAR(middle.green(), 200, 3);
        window.navigator->pop();
        clock.advance(10);
    }
    clock.advance(200);
    test::flushEvents();
}

// A question asked before its window was ever shown: rendering the pages
// beneath lays the window out and resizes the navigator, which must not
// capture again from inside the capture (that never ended). Whatever the
// window's state, the dialog opens, and once shown its backdrop is taken at
// the navigator's size.
TEST(DialogLayerTest, AskingInAWindowNeverShownIsSafe) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    struct Case {
        const char *name;
        std::optional<QSize> windowSize; // none: never sized, laid out by the render
        bool resizeWhileUp;
    };
    const Case cases[] = {
        {"sized, never shown", QSize(800, 600), false},
        {"never sized or shown", std::nullopt, false},
        {"resized while the dialog is up, then shown", QSize(800, 600), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *navigator = new Navigator;
        layout->addWidget(navigator);
        if (c.windowSize)
            window->resize(*c.windowSize);
        auto *page = new QLabel(QStringLiteral("page"));
        navigator->setInitialPage(page);
        test::Pending<std::optional<bool>> answer;
        answer.start(showMessage(page, "Text", "Tip"));
        auto *route = qobject_cast<ModalRoute *>(navigator->topRoute());
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(navigator->routes().size(), 2);
        if (c.resizeWhileUp)
            window->resize(640, 480);
        window->show();
        test::flushEvents();
        route->finishBackdrop();
        EXPECT_EQ(route->backdrop().size(), navigator->size() * navigator->devicePixelRatioF());
        navigator->pop();
        test::flushEvents();
        EXPECT_TRUE(answer.done);
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// Whether the dialog opened before the window was hidden or while it was,
// no backdrop is held while it is hidden, and a whole one is made as it shows.
TEST_F(DialogFixture, AHiddenWindowKeepsNoBackdrop) {
    for (const bool openedWhileHidden : {false, true}) {
        SCOPED_TRACE(openedWhileHidden ? "opened while hidden" : "opened, then hidden");
        if (openedWhileHidden) {
            window.window->hide();
            test::flushEvents();
        }
        test::Pending<std::optional<bool>> answer;
        answer.start(showMessage(page, "Text", "Tip"));
        auto *route = dialogRoute();
        route->finishBackdrop();
        if (!openedWhileHidden) {
            ASSERT_FALSE(route->backdrop().isNull());
            window.window->hide();
        }
        test::flushEvents();
        EXPECT_TRUE(route->backdrop().isNull()) << "nothing held while nothing is drawn";
        window.window->show();
        test::flushEvents();
        EXPECT_EQ(route->backdrop().size(),
                  window.navigator->size() * window.navigator->devicePixelRatioF())
            << "made, whole, as the window shows";
        window.navigator->pop();
        test::flushEvents();
    }
}

TEST(DialogLayerTest, WithoutANavigatorTheResultIsNone) {
    QWidget alone;
    test::Pending<std::optional<bool>> answer;
    answer.start(showMessage(&alone, "Text", "Tip"));
    EXPECT_TRUE(answer.done);
    EXPECT_EQ(answer.value, test::completedWithNone<bool>());
}

} // namespace
} // namespace tw
