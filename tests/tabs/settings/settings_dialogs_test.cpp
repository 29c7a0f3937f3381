// The application settings with the log access code, the theme page, the
// hot-key recorder fed both platforms' key codes, and the about page's
// update check and links.

#include "settings_fixture.h"

#include "english_afterwards.h"
#include "event_loop.h"
#include "screen_look.h"

#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "models/color_schemes.h"
#include "platform/hot_keys.h"
#include "providers/app_store.h"
#include "shell/hot_keys.h"
#include "tabs/settings/about_tab.h"
#include "tabs/settings/access_code.h"
#include "tabs/settings/access_code_dialog.h"
#include "tabs/settings/application_setting_tab.h"
#include "tabs/settings/hot_key_recorder.h"
#include "tabs/settings/hot_key_tab.h"
#include "tabs/settings/theme_tab.h"
#include "ui_support/theme_colors.h"
#include "widgets/card.h"
#include "widgets/color_scheme_box.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/info_header.h"
#include "widgets/kit_accessibility.h"
#include "widgets/painted_button.h"
#include "widgets/switch.h"
#include "widgets/theme.h"
#include "widgets/tooltip_text.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTimer>

#include <mutex>

namespace tw {
namespace {

using test::flush;
using test::kb;

// SetUp builds a new page over the harness's store for each test. The tests work it through its
// rows and then read the result back from the store, not from the page.
class ApplicationPage : public test::SettingsFixture {
protected:
    void SetUp() override { show(new ApplicationSettingTab(context())); }
    // A copy of the settings as they stand at the call, so a value from before a tap has to be
    // taken before the tap.
    AppSettingProps app() { return harness.store().config().appSetting; }
    AccessCodeDialog *codeDialog() { return dialog<AccessCodeDialog>(); }
};

TEST_F(ApplicationPage, PlainSwitchesWriteAtOnceWithoutADialog) {
    // Pairs a row's object name with the setting it flips, through a pointer to member, so one
    // loop can check unrelated fields.
    const struct {
        const char *row;
        bool AppSettingProps::*field;
    } rows[] = {{"MinimizeItem", &AppSettingProps::minimizeOnExit},
                {"CloseConnectionsItem", &AppSettingProps::closeConnections},
                {"UsageItem", &AppSettingProps::onlyStatisticsProxy},
                {"AutoCheckUpdateItem", &AppSettingProps::autoCheckUpdate}};
    for (const auto &r : rows) {
        // Expecting the opposite of the value read here keeps the test free of the defaults: a
        // setting that starts as true must become false.
        const bool before = app().*r.field;
        tap(row(r.row));
        EXPECT_EQ(topModal(), nullptr) << r.row;
        EXPECT_EQ(app().*r.field, !before) << r.row;
    }
}

TEST_F(ApplicationPage, LogcatTurnsOnOnlyWithTheExactCode) {
    tap(row("OpenLogsItem"));
    AccessCodeDialog *code = codeDialog();
    ASSERT_NE(code, nullptr);
    // Empty: Confirm disabled and Enter does nothing.
    EXPECT_FALSE(code->confirmButton()->isEnabled());
    QTest::keyClick(code->field(), Qt::Key_Return);
    flush();
    // The same pointer, not merely some dialog, shows that Enter did not close it and open
    // another.
    EXPECT_EQ(codeDialog(), code);
    EXPECT_FALSE(code->errorShown());
    EXPECT_EQ(code->field()->echoMode(), QLineEdit::Password);
    code->visibilityButton()->click();
    EXPECT_EQ(code->field()->echoMode(), QLineEdit::Normal);

    // The wrong codes are made from the right one: a change of case, a space in front, a space
    // behind. A comparison that trimmed or ignored case would let one of them through. The first
    // is wrong only as long as the code has a capital letter.
    const QString right = logAccessCode();
    for (const QString &wrong :
         {right.toLower(), QLatin1Char(' ') + right, right + QLatin1Char(' ')}) {
        code->field()->setText(wrong);
        EXPECT_TRUE(code->confirmButton()->isEnabled());
        // The wrong codes go in by Enter and the right one further down by the button, so both
        // ways of confirming are covered.
        QTest::keyClick(code->field(), Qt::Key_Return);
        flush();
        EXPECT_EQ(codeDialog(), code) << wrong.toStdString();
        EXPECT_TRUE(code->errorShown());
        EXPECT_TRUE(code->errorLine()->isVisible());
        EXPECT_EQ(code->field()->text(), wrong); // kept
        EXPECT_FALSE(app().openLogs);
    }
    // One more character takes the error away.
    QTest::keyClick(code->field(), Qt::Key_X);
    // The text is still a wrong code, one letter longer, so it is the edit that clears the error
    // and not a match.
    EXPECT_FALSE(code->errorShown());
    EXPECT_FALSE(code->errorLine()->isVisible());

    code->field()->setText(right);
    code->confirmButton()->click();
    flush();
    EXPECT_EQ(codeDialog(), nullptr);
    EXPECT_TRUE(app().openLogs);
    // Only the dialog was confirmed, so a checked switch means the row has followed the stored
    // value.
    EXPECT_TRUE(row("OpenLogsItem")->switchControl()->isChecked());

    // Off never asks.
    tap(row("OpenLogsItem"));
    EXPECT_EQ(topModal(), nullptr);
    EXPECT_FALSE(app().openLogs);
}

TEST_F(ApplicationPage, CancelOrEscLeavesLogcatOffAndTheNextOpeningStartsClean) {
    tap(row("OpenLogsItem"));
    // Leaves both a text and an error behind, so that the next opening has something to be clean
    // of.
    codeDialog()->field()->setText("wrong");
    codeDialog()->confirmButton()->click();
    flush();
    codeDialog()->cancelButton()->click();
    flush();
    EXPECT_EQ(topModal(), nullptr);
    EXPECT_FALSE(app().openLogs);
    // The barrier does not close it; Esc cancels.
    tap(row("OpenLogsItem"));
    ASSERT_NE(codeDialog(), nullptr);
    EXPECT_EQ(codeDialog()->field()->text(), "");
    EXPECT_FALSE(codeDialog()->errorShown());
    // A click on the barrier. The check after it proves the dialog stayed, and also guards the
    // next line, which uses the pointer.
    dismiss();
    ASSERT_NE(codeDialog(), nullptr);
    QTest::keyClick(codeDialog()->field(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(topModal(), nullptr);
    EXPECT_FALSE(app().openLogs);
}

class ThemePage : public test::SettingsFixture {
protected:
    // Called by the tests and not from SetUp, because the store, the language or the colour scheme
    // has to be set before the page is built. Calling it again replaces the window, and `page`
    // then points at the new tab.
    void open() {
        page = new ThemeTab(context());
        show(page, "Theme");
    }
    ThemeProps themeProps() { return harness.store().config().themeProps; }
    // Gives indexes and not a single choice: no selection comes back as an empty list, and two
    // swatches selected at once would show up as two entries.
    QList<int> selectedSwatches() {
        QList<int> selected;
        for (int i = 0; i < page->swatches().size(); ++i)
            if (page->swatches()[i]->card()->isSelected())
                selected << i;
        return selected;
    }
    ThemeTab *page = nullptr;
};

TEST_F(ThemePage, TheDefaultsShowAsSelectedAndEachChoiceWritesOneField) {
    // Sets a known starting theme before the page is built, whatever the harness began with.
    harness.store().themeSetting().updateState(
        [](const ThemeProps &) { return defaultThemeProps(); });
    open();
    ASSERT_EQ(page->swatches().size(), 15);
    // Swatch 1 and not 0 is the default: swatch 0 is the choice that stores no colour, as the
    // click on it below shows.
    EXPECT_EQ(selectedSwatches(), QList<int>{1});
    EXPECT_TRUE(page->modeCards()[1]->isSelected()); // light
    EXPECT_FALSE(page->modeCards()[0]->isSelected());
    EXPECT_FALSE(page->pureBlackItem()->switchControl()->isChecked());

    page->modeCards()[2]->click();
    flush();
    EXPECT_EQ(themeProps().themeMode, ThemeMode::dark);
    EXPECT_TRUE(page->modeCards()[2]->isSelected());
    page->swatches()[4]->card()->click();
    flush();
    // Swatches and themeColorChoices() share their indexes, so swatch 4 has to write entry 4.
    EXPECT_EQ(themeProps().primaryColor, themeColorChoices()[4]);
    EXPECT_EQ(selectedSwatches(), QList<int>{4});
    page->swatches()[0]->card()->click();
    flush();
    // Swatch 0 clears the field instead of storing a colour value.
    EXPECT_EQ(themeProps().primaryColor, std::nullopt);
    EXPECT_EQ(selectedSwatches(), QList<int>{0});
    page->pureBlackItem()->tap();
    flush();
    EXPECT_TRUE(themeProps().pureBlack);
    // The dark mode chosen earlier must survive the later writes, which shows that each of them
    // changed its own field and left this one alone.
    EXPECT_EQ(themeProps().themeMode, ThemeMode::dark);
}

// A reader hears the modes and the colours as radio buttons, the chosen one
// checked, and the check follows a new choice.
TEST_F(ThemePage, AReaderHearsWhichModeAndColourAreChosen) {
    // Qt keeps the accessible interface it first makes for an object, so the kit's own have to be
    // in place before the first query.
    installKitAccessibility();
    harness.store().themeSetting().updateState(
        [](const ThemeProps &) { return defaultThemeProps(); });
    open();
    // Checks every choice for the radio button role and returns the indexes of the checked ones,
    // so a group with none or two checked fails the comparison with a single index.
    const auto checkedOf = [](const QList<QWidget *> &choices) {
        QList<int> checked;
        for (int i = 0; i < choices.size(); ++i) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(choices[i]);
            EXPECT_EQ(node->role(), QAccessible::RadioButton) << i;
            EXPECT_TRUE(node->state().checkable) << i;
            if (node->state().checked)
                checked << i;
        }
        return checked;
    };
    QList<QWidget *> modes;
    for (CommonCard *card : page->modeCards())
        modes << card;
    QList<QWidget *> colours;
    for (ColorSchemeBox *box : page->swatches())
        colours << box->card();
    struct Case {
        const char *what;
        // Refers to the lists built above and copies nothing, so those must outlive the table.
        const QList<QWidget *> &choices;
        int before;
        int picked;
    };
    // Both groups start at index 1, the light mode and the default colour. The picks, 2 and 4,
    // differ from it, so a check mark that never moved would fail.
    const Case cases[] = {{"mode", modes, 1, 2}, {"colour", colours, 1, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkedOf(c.choices), QList<int>{c.before});
        // Chooses through the accessible press action and not through a mouse click, because this
        // is the way a screen reader operates the control.
        QAccessible::queryAccessibleInterface(c.choices[c.picked])
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        flush();
        EXPECT_EQ(checkedOf(c.choices), QList<int>{c.picked});
    }
}

// A reader hears a colour by its name in the customer's language, never by
// its hex code; the first swatch is the system's scheme.
TEST_F(ThemePage, AReaderHearsTheColoursByTheirNames) {
    installKitAccessibility();
    // Lives until the end of the test, past the last case, which leaves the Japanese texts loaded.
    test::EnglishAfterwards english;
    struct Case {
        const char *locale;
        int swatch;
        QString name;
    };
    const Case cases[] = {{"en", 1, QStringLiteral("Brown")},
                          {"en", 14, QStringLiteral("Pale yellow")},
                          {"ru", 10, QStringLiteral("Красный")},
                          {"ja", 3, QStringLiteral("ピンク")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        // The language is loaded before the page is built, and every case builds its own page, so
        // no name is left over from the case before.
        AppLocalizations::load(LocaleId{c.locale, {}, std::nullopt});
        open();
        const QList<ColorSchemeBox *> swatches = page->swatches();
        ASSERT_EQ(swatches.size(), 15);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(swatches[c.swatch]->card())
                      ->text(QAccessible::Name),
                  c.name);
        // A set drops duplicates: with 15 swatches it reaches 15 only if no two names are equal. A
        // name used twice would leave 14.
        QSet<QString> names;
        for (ColorSchemeBox *box : swatches) {
            const QString name =
                QAccessible::queryAccessibleInterface(box->card())->text(QAccessible::Name);
            EXPECT_FALSE(name.isEmpty());
            EXPECT_FALSE(name.startsWith(u'#')) << name.toStdString();
            names.insert(name);
        }
        EXPECT_EQ(names.size(), 15) << "two colours share a name";
    }
}

TEST_F(ThemePage, AColourOutsideThePaletteSelectsNoSwatch) {
    // The update function takes the theme by value, changes that copy and returns it, so the other
    // fields keep what they had.
    harness.store().themeSetting().updateState([](ThemeProps t) {
        t.primaryColor = 0xFF123456;
        return t;
    });
    open();
    // Swatch 0 must stay unselected too: it stands for no stored colour, which is not the same as
    // a stored colour the palette lacks.
    EXPECT_TRUE(selectedSwatches().isEmpty());
    page->swatches()[2]->card()->click();
    flush();
    // The cast gives the expected value the signed 64-bit type of the stored one. As a number it
    // is 4280391411, more than a signed 32-bit integer can hold.
    EXPECT_EQ(themeProps().primaryColor, std::int64_t(0xFF2196F3));
}

// In the side sheet (360 wide) the three theme modes fit side by side in
// every language, without a sideways scroll bar and with each word whole.
TEST_F(ThemePage, TheThemeModesFitASideSheetInEveryLanguage) {
    for (const char *locale : {"en", "fa", "ja", "ko", "ru", "vi", "zh_CN", "zh_TW"}) {
        SCOPED_TRACE(locale);
        // The language goes in before the tab is made, so the labels measured below are built with
        // that language's texts.
        test::applyScreenLook(Brightness::light, locale);
        page = new ThemeTab(context());
        show(page, QStringLiteral("Theme"), 360);
        ASSERT_EQ(page->modeCards().size(), 3);
        // The colour swatches scroll sideways; the modes, nor the page, do not.
        for (QWidget *w = page->modeCards()[0]; w; w = w->parentWidget()) {
            // Only the ancestors of a mode card are visited, up to the window. The scroll area
            // around the swatches is not among them, so its sideways scrolling does not fail the
            // test.
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
                EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            }
        }
        for (CommonCard *card : page->modeCards()) {
            auto *label = card->findChild<QLabel *>();
            ASSERT_NE(label, nullptr);
            SCOPED_TRACE(label->text().toStdString());
            // Compares the width the full text needs with the width the label has inside its
            // margins. A word that was cut or elided would need more than that.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width());
            const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
            EXPECT_TRUE(card->rect().contains(inCard));
            // A card can hold its label whole and still stick out of the window, so the card is
            // checked against the 360 pixels as well.
            const QRect inWindow(card->mapTo(window.get(), QPoint(0, 0)), card->size());
            EXPECT_TRUE(window->rect().contains(inWindow));
        }
    }
    test::resetScreenLook();
}

// Switched between light and dark while the page shows, the section headers
// take the new scheme's colour (taken once they stayed the light scheme's,
// nearly invisible on the dark page).
TEST_F(ThemePage, TheSectionHeadersFollowALiveSwitchToDark) {
    // Both schemes come from one seed, so the brightness is all that differs between them.
    const auto scheme = [](Brightness brightness) {
        return ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), brightness);
    };
    theme().install();
    theme().setColorScheme(scheme(Brightness::light));
    open();
    const QList<InfoHeader *> headers = page->findChildren<InfoHeader *>();
    ASSERT_EQ(headers.size(), 3); // preview, mode, colour
    // Kept in a variable because the colours looked for in the pictures below must be those of the
    // very scheme that was set.
    const ColorScheme dark = scheme(Brightness::dark);
    theme().setColorScheme(dark);
    flush();
    for (InfoHeader *header : headers) {
        SCOPED_TRACE(header->label()->text().toStdString());
        // Counts painted pixels and does not read palettes, so a label or icon still drawn in the
        // old colour fails even if its palette is already the new one. Asking for more than 10
        // keeps a few stray edge pixels from passing.
        EXPECT_GT(test::pixelsNear(header->label()->grab().toImage(), dark.onSurfaceVariant), 10);
        EXPECT_GT(test::pixelsNear(header->icon()->grab().toImage(), dark.onSurfaceVariant), 10);
    }
    // The theme outlives this test, so the light scheme is put back for the tests that follow.
    theme().setColorScheme(scheme(Brightness::light));
}

// A key event as a platform delivers it: its Qt key, native code and modifiers.
QKeyEvent keyEvent(QEvent::Type type, int key, quint32 native, Qt::KeyboardModifiers modifiers) {
    // Qt takes the scan code first and the virtual key second. The native code goes in as the
    // virtual key and the scan code stays 0, so these events carry no hardware key code.
    return QKeyEvent(type, key, modifiers, 0, native, 0);
}

// SetUp shows a tab without a HotKeys object. Tests that need one build and show a second tab, and
// must then use their own pointer, because show() replaces the window that held `page`.
class HotKeyPage : public test::SettingsFixture {
protected:
    void SetUp() override {
        page = new HotKeyTab(context());
        show(page, "Hot keys");
    }
    // Looked up anew at each call, since every tap on a row may open another recorder and a closed
    // one must not be used again.
    HotKeyRecorder *recorder() { return dialog<HotKeyRecorder>(); }
    // Where the recorder's keys go: its focused control, else the dialog.
    QWidget *keyTarget() {
        QWidget *focus = QApplication::focusWidget();
        // Needs an open recorder, as it is used without a check. A focus that lies outside it,
        // such as on the page behind, is passed over.
        return focus && recorder()->isAncestorOf(focus) ? focus : recorder();
    }
    void send(QEvent::Type type, int key, quint32 native, Qt::KeyboardModifiers modifiers = {}) {
        // sendEvent delivers at once, so the event can live on the stack and the recorder's keys
        // can be read right after the call.
        QKeyEvent event = keyEvent(type, key, native, modifiers);
        QApplication::sendEvent(keyTarget(), &event);
    }
    QString rowText(HotAction action) {
        // Gives an empty text if the subtitle is not a label, so a comparison with a binding text
        // fails instead of crashing.
        auto *label = qobject_cast<QLabel *>(page->row(action)->tile()->subtitle());
        return label ? label->text() : QString();
    }
    QList<HotKeyAction> stored() { return harness.store().config().hotKeyActions; }
    HotKeyTab *page = nullptr;
};

TEST_F(HotKeyPage, ControlShiftKIsRecordedFromEitherPlatformsCodes) {
    // The modifiers are where the platforms differ: control is 0x11 on Windows and 0xFFE3 on X11,
    // while K has the same code on both.
    const struct {
        NativeKeys keys;
        quint32 control, shift, k;
    } platforms[] = {{NativeKeys::windows, 0x11, 0x10, 'K'},
                     {NativeKeys::x11, 0xFFE3, 0xFFE1, 'K'}};
    for (const auto &p : platforms) {
        // The first round stores a binding for the same action, so the list is emptied for the
        // second to start from nothing.
        harness.store().hotKeyActions().set({});
        tap(page->row(HotAction::start));
        ASSERT_NE(recorder(), nullptr);
        // Set on every recorder after it opens. It lets both platforms' codes be tested on
        // whichever platform the test runs.
        recorder()->setNativeKeys(p.keys);
        EXPECT_TRUE(recorder()->shownKeys().isEmpty());
        send(QEvent::KeyPress, Qt::Key_Control, p.control, Qt::ControlModifier);
        EXPECT_EQ(recorder()->shownKeys(), QStringList{"CTRL"}); // alone, the key itself
        send(QEvent::KeyPress, Qt::Key_Shift, p.shift, Qt::ControlModifier | Qt::ShiftModifier);
        send(QEvent::KeyPress, Qt::Key_K, p.k, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(recorder()->shownKeys(), (QStringList{"CTRL", "SHIFT", "K"}));
        // Releasing the key must not clear the combination, or nothing would be left to store by
        // the time Confirm is pressed.
        send(QEvent::KeyRelease, Qt::Key_K, p.k, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(recorder()->shownKeys(), (QStringList{"CTRL", "SHIFT", "K"}));
        press(appLocalizations().confirm());
        EXPECT_EQ(topModal(), nullptr);
        ASSERT_EQ(stored().size(), 1);
        EXPECT_EQ(stored()[0].action, HotAction::start);
        // Keys are stored by their USB HID usage, whatever platform they came from. The letters
        // start with A at 0x04, so K, ten letters on, is 0x0E.
        EXPECT_EQ(stored()[0].key, kb(0x0E));
        // Compared as a list, so the order counts as well: control before shift, as the row's text
        // has it.
        EXPECT_EQ(stored()[0].modifiers.values(),
                  (QList<KeyboardModifier>{KeyboardModifier::control, KeyboardModifier::shift}));
        EXPECT_EQ(rowText(HotAction::start), "CTRL SHIFT+K");
    }
}

// Under a Cyrillic layout X11 reports the letters' own keysyms ("Л" on the
// K key); the key's
// code still names the key, so the binding records as on a Latin layout.
TEST_F(HotKeyPage, X11RecordsByKeyCodeWhateverTheLayout) {
    const struct {
        int qtKey;
        quint32 keycode, keysym;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{Qt::Key_Control, 37, 0xFFE3, Qt::ControlModifier},
                   {Qt::Key_Shift, 50, 0xFFE1, Qt::ControlModifier | Qt::ShiftModifier},
                   {0x43b, 45, 0x6CC, Qt::ControlModifier | Qt::ShiftModifier}}; // "Л" on K
    tap(page->row(HotAction::view));
    ASSERT_NE(recorder(), nullptr);
    recorder()->setNativeKeys(NativeKeys::x11);
    for (const auto &p : presses) {
        // Built by hand because keyEvent() leaves the scan code at 0. Here it holds the X11 key
        // code. For the last press neither the Qt key nor the keysym names K, so only key code 45
        // can lead to it.
        QKeyEvent event(QEvent::KeyPress, p.qtKey, p.modifiers, p.keycode, p.keysym, 0);
        QApplication::sendEvent(keyTarget(), &event);
    }
    EXPECT_EQ(recorder()->shownKeys(), (QStringList{"CTRL", "SHIFT", "K"}));
    press(appLocalizations().confirm());
    ASSERT_EQ(stored().size(), 1);
    // The same stored key as from the Latin codes in the test above.
    EXPECT_EQ(stored()[0].key, kb(0x0E));
    EXPECT_EQ(rowText(HotAction::view), "CTRL SHIFT+K");
}

// The binding texts read in the theme's primary colour, before and after a
// binding and through a live change of the scheme.
TEST_F(HotKeyPage, BindingTextsAreInThePrimaryColour) {
    // Reads the colour the label draws its text with, as a name like "#rrggbb". A subtitle that is
    // not a label gives an empty string, which equals no colour name.
    const auto colourOf = [this](HotAction action) {
        auto *label = qobject_cast<QLabel *>(page->row(action)->tile()->subtitle());
        return label ? label->palette().color(label->foregroundRole()).name().toStdString()
                     : std::string();
    };
    const std::string primary = colorScheme(page).primary.name().toStdString();
    EXPECT_EQ(colourOf(HotAction::start), primary);
    HotKeyAction bound;
    bound.action = HotAction::start;
    bound.key = kb(0x04);
    bound.modifiers = OrderedSet<KeyboardModifier>{KeyboardModifier::alt};
    // Binds through the controller and not through the recorder, so the row has to pick the change
    // up from the store.
    harness.controller().updateOrAddHotKeyAction(bound);
    flush();
    EXPECT_EQ(rowText(HotAction::start), "ALT+A");
    // Goes over all the actions, so rows that still have no binding are compared together with the
    // bound one.
    for (HotAction action : enumValues<HotAction>())
        EXPECT_EQ(colourOf(action), primary) << enumName(action).toStdString();
    // Guards the comparisons above: if the two colours were equal, a text in the ordinary subtitle
    // colour would pass as primary.
    EXPECT_NE(colorScheme(page).primary, colorScheme(page).onSurfaceVariant);
    // A live switch of the scheme: the texts take the new primary colour.
    theme().install();
    // Kept so that the scheme can be put back at the end, because the theme is shared with later
    // tests.
    const ColorScheme before = colorScheme(page);
    const ColorScheme other = ColorScheme::fromSeed(QColor::fromRgba(0xFF2E7D32), Brightness::dark);
    theme().setColorScheme(other);
    flush();
    // Makes sure the page itself sees the new scheme first, so that a failure below points at the
    // texts.
    ASSERT_EQ(colorScheme(page).primary, other.primary);
    for (HotAction action : enumValues<HotAction>())
        EXPECT_EQ(colourOf(action), other.primary.name().toStdString())
            << enumName(action).toStdString();
    theme().setColorScheme(before);
}

TEST_F(HotKeyPage, RefusedBindingsStoreNothing) {
    // A letter alone, a modifier alone.
    const struct {
        int key;
        quint32 native;
    } alone[] = {{Qt::Key_A, 'A'}, {Qt::Key_Control, 0xFFE3}};
    for (const auto &k : alone) {
        tap(page->row(HotAction::view));
        recorder()->setNativeKeys(NativeKeys::x11);
        // Sent with no modifiers, which leaves the recorder either a key without a modifier or a
        // modifier without a key. Both must be refused.
        send(QEvent::KeyPress, k.key, k.native);
        press(appLocalizations().confirm());
        EXPECT_EQ(messageTitle(), appLocalizations().tip());
        EXPECT_EQ(messageText(), appLocalizations().inputCorrectHotkey());
        acknowledge();
        // Checked after the message is closed, so that closing it cannot have stored anything
        // either.
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_EQ(rowText(HotAction::view), "No HotKey");
    }
    // The same combination again, for the same action and for another.
    HotKeyAction bound;
    bound.action = HotAction::mode;
    bound.key = kb(0x04);
    bound.modifiers = OrderedSet<KeyboardModifier>{KeyboardModifier::alt};
    harness.controller().updateOrAddHotKeyAction(bound);
    flush();
    EXPECT_EQ(rowText(HotAction::mode), "ALT+A");
    // For the action already bound, the recorder opens with ALT+A in it, and Confirm alone submits
    // the same combination again. The other action starts without a binding, so the keys have to
    // be pressed first.
    for (HotAction action : {HotAction::mode, HotAction::tun}) {
        tap(page->row(action));
        if (action == HotAction::tun) {
            recorder()->setNativeKeys(NativeKeys::windows);
            send(QEvent::KeyPress, Qt::Key_Alt, 0x12, Qt::AltModifier);
            send(QEvent::KeyPress, Qt::Key_A, 'A', Qt::AltModifier);
        }
        press(appLocalizations().confirm());
        EXPECT_EQ(messageText(), appLocalizations().hotkeyConflict());
        acknowledge();
        // The whole list is compared, so neither a second entry nor a change to the existing one
        // goes unnoticed.
        EXPECT_EQ(stored(), QList<HotKeyAction>{bound});
    }
    // Esc closes without storing.
    tap(page->row(HotAction::proxy));
    // Sent to the control that has the focus, so Esc must work from there and must not be recorded
    // as a key.
    QTest::keyClick(keyTarget(), Qt::Key_Escape);
    flush();
    EXPECT_EQ(topModal(), nullptr);
    EXPECT_EQ(stored(), QList<HotKeyAction>{bound});
}

TEST_F(HotKeyPage, RemoveKeepsAnEntryWithoutABinding) {
    HotKeyAction bound;
    bound.action = HotAction::proxy;
    bound.key = kb(0x3A);
    bound.modifiers = OrderedSet<KeyboardModifier>{KeyboardModifier::meta};
    harness.controller().updateOrAddHotKeyAction(bound);
    flush();
    EXPECT_EQ(rowText(HotAction::proxy), "WIN+F1");
    tap(page->row(HotAction::proxy));
    // The recorder opens with the stored binding already shown, though no key has been pressed.
    EXPECT_EQ(recorder()->shownKeys(), (QStringList{"WIN", "F1"}));
    press(appLocalizations().remove());
    // The entry stays in the list with no key and no modifiers. Code that reads the list must
    // therefore not take an entry's presence for a binding.
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored()[0].action, HotAction::proxy);
    EXPECT_EQ(stored()[0].key, std::nullopt);
    EXPECT_TRUE(stored()[0].modifiers.isEmpty());
    EXPECT_EQ(rowText(HotAction::proxy), "No HotKey");
}

TEST_F(HotKeyPage, TabAndEscKeepTheirMeaningOtherKeysRecord) {
    tap(page->row(HotAction::start));
    recorder()->setNativeKeys(NativeKeys::x11);
    // Remembered before the key is sent, because the test is about whether the focus leaves this
    // control.
    QWidget *before = keyTarget();
    QTest::keyClick(before, Qt::Key_Tab);
    flush();
    EXPECT_NE(QApplication::focusWidget(), before); // the focus moved
    EXPECT_TRUE(recorder()->shownKeys().isEmpty());
    // Ctrl+Tab records.
    send(QEvent::KeyPress, Qt::Key_Tab, 0xFF09, Qt::ControlModifier);
    // No press of Control itself was sent, so CTRL can only come from the modifier flags of the
    // Tab event.
    EXPECT_EQ(recorder()->shownKeys(), (QStringList{"CTRL", "TAB"}));
    // Space on a button presses it.
    recorder()->confirmButton()->setFocus();
    QTest::keyClick(recorder()->confirmButton(), Qt::Key_Space);
    flush();
    EXPECT_EQ(topModal(), nullptr);
    // The text is still CTRL+TAB, so Space worked the button and was not recorded in its place.
    EXPECT_EQ(rowText(HotAction::start), "CTRL+TAB");
}

// A back end that records what it was asked to register.
class RecordingBackend : public platform::HotKeyBackend {
public:
    std::string unsupportedReason() const override { return reason; }
    // The handler is dropped, so this back end never reports a key press.
    void setHandler(platform::HotKeyHandler) override {}
    std::vector<platform::HotKeyRefusal>
    replaceAll(const std::vector<platform::HotKeyRequest> &requests) override {
        // The test reads `sizes` under the same mutex, which lets replaceAll run on another thread
        // than the test's.
        std::lock_guard lock(mutex);
        sizes.push_back(requests.size());
        std::vector<platform::HotKeyRefusal> refused;
        // Refuses every request under its own id, so each binding handed in should end with a
        // warning on its row.
        for (const auto &request : requests)
            refused.push_back({request.id, "held by another program"});
        return refused;
    }
    std::string reason;
    std::mutex mutex;
    // One entry for each call of replaceAll, so the last one tells how many keys the latest call
    // asked for.
    std::vector<std::size_t> sizes;
};

TEST_F(HotKeyPage, GlobalHotKeysPauseWhileRecordingAndRefusalsShowOnTheirRow) {
    auto backend = std::make_unique<RecordingBackend>();
    // Taken before the back end is moved into `hotKeys`, which owns it from then on. The pointer
    // is good only while `hotKeys` lives.
    RecordingBackend *seen = backend.get();
    HotKeys hotKeys(std::move(backend));
    HotKeyAction bound;
    bound.action = HotAction::tun;
    bound.key = kb(0x17);
    bound.modifiers = OrderedSet<KeyboardModifier>{KeyboardModifier::control};
    harness.controller().updateOrAddHotKeyAction(bound);
    hotKeys.setActions(harness.store().hotKeyActions().get());
    // The refusal must have come back before the tab is built, as the warning is looked for right
    // after the tab is shown.
    ASSERT_TRUE(test::waitUntil([&] { return !hotKeys.busy(); }));
    flush();
    auto *tab = new HotKeyTab(context(&hotKeys));
    show(tab, "Hot keys");
    // The warning is not inside the row itself, so the search starts from the row's parent and
    // goes by object name.
    auto *warning = tab->row(HotAction::tun)->parentWidget()->findChild<QLabel *>("hotKeyWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), "held by another program");

    tap(tab->row(HotAction::start));
    ASSERT_TRUE(test::waitUntil([&] { return !hotKeys.busy(); }));
    {
        // The braces matter: replaceAll takes this mutex too, so it has to be free again before
        // the recorder is closed and the stored list is registered anew.
        std::lock_guard lock(seen->mutex);
        EXPECT_EQ(seen->sizes.back(), 0u); // nothing registered while recording
    }
    dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return !hotKeys.busy(); }));
    std::lock_guard lock(seen->mutex);
    EXPECT_EQ(seen->sizes.back(), 1u); // the stored list again
}

TEST_F(HotKeyPage, ADesktopWithoutGlobalHotKeysGetsANote) {
    HotKeys hotKeys(std::make_unique<platform::UnsupportedHotKeyBackend>());
    auto *tab = new HotKeyTab(context(&hotKeys));
    show(tab, "Hot keys");
    ASSERT_NE(tab->note(), nullptr);
    EXPECT_EQ(qobject_cast<QLabel *>(tab->note())->text(),
              QString::fromLatin1(platform::kHotKeysUnsupported));
}

class AboutPage : public test::SettingsFixture {
protected:
    // Set before any page exists, and cleared again in the destructor, because the application's
    // version is shared by the whole process.
    AboutPage() { QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3")); }
    ~AboutPage() override { QCoreApplication::setApplicationVersion(QString()); }
    // The page over the harness, whose update check runs `check`.
    void open(std::function<QCoro::Task<void>()> check) {
        // The check is put in place before the tab is built. It may hold references to a test's
        // locals, so those have to outlive its run.
        harness.ui.updateCheck = std::move(check);
        page = new AboutTab(context());
        show(page, "About");
    }
    AboutTab *page = nullptr;
};

// Qt calls a URL handler's slot by name through the meta-object. That is why this small class
// needs Q_OBJECT, and why the file includes its own .moc at the end.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

TEST_F(AboutPage, TheUpdateTileRunsTheCheckUnderTheLoadingBar) {
    bool wasLoading = false;
    int checks = 0;
    // The check answers a turn of the event loop later, as a request does.
    open([&]() -> QCoro::Task<void> {
        ++checks;
        QTimer answer;
        answer.setSingleShot(true);
        answer.start(0);
        // Suspends the check until the timer fires, so the page goes on in the meantime, as with a
        // real request. A check that finished at once would never be seen waiting.
        co_await answer;
        // Read from inside the check, while it still runs. After the flush below the loading bar
        // is already gone.
        wasLoading = frame->isLoading();
    });
    auto *version = window->findChild<QLabel *>("aboutVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "v1.2.3");
    page->updateTile()->click();
    flush();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(wasLoading);
    EXPECT_FALSE(frame->isLoading());

    // A check that fails says so under the title "Check for updates".
    open([]() -> QCoro::Task<void> {
        throw std::runtime_error("the manifest could not be read");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being delivered through the task.
        co_return;
    });
    page->updateTile()->click();
    flush();
    EXPECT_EQ(messageTitle(), appLocalizations().checkUpdate());
    EXPECT_EQ(messageText(), "the manifest could not be read");
}

TEST_F(AboutPage, LinkTilesAskFirstAndOpenOnlyOnGo) {
    LinkCatcher catcher;
    // Sends https links to the catcher, so that none opens in a browser and the test can see what
    // would have been opened.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    open([]() -> QCoro::Task<void> { co_return; });
    // The two ways to decline: false presses Cancel, and the empty optional clicks the barrier.
    // Neither may open the link.
    for (std::optional<bool> refusal : {std::optional<bool>(false), std::optional<bool>()}) {
        page->projectTile()->click();
        flush();
        EXPECT_EQ(messageTitle(), appLocalizations().externalLink());
        EXPECT_EQ(messageText(), QString::fromLatin1(kAboutLinkUrl));
        answer(refusal);
    }
    EXPECT_TRUE(catcher.opened.isEmpty());
    page->coreTile()->click();
    flush();
    press(appLocalizations().go());
    // Exactly one URL, so the two declined questions before it added nothing late.
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QString::fromLatin1(kAboutLinkUrl))});
    // Taken out before the catcher goes out of scope, since Qt would otherwise keep a handler that
    // no longer exists.
    QDesktopServices::unsetUrlHandler("https");
}

TEST_F(AboutPage, TheTilesShrinkInOneRowOnANarrowWindow) {
    open([]() -> QCoro::Task<void> { co_return; });
    window->resize(300, 800);
    // The navigator is in no layout and does not follow the window, so it gets the new size by
    // hand, as show() gave it the first one.
    navigator->setGeometry(window->rect());
    flush();
    // Equal tops mean that no tile wrapped to a second row. The right edge checked at the end then
    // shows that the tiles shrank and did not run off the page.
    const int y = page->updateTile()->geometry().y();
    EXPECT_EQ(page->projectTile()->geometry().y(), y);
    EXPECT_EQ(page->coreTile()->geometry().y(), y);
    EXPECT_LE(page->coreTile()->geometry().right(), page->width());
}

} // namespace
} // namespace tw

#include "hid_keys.h"
#include "settings_dialogs_test.moc"
