// The profiles side over a controller with the engine stand-in: the page
// (empty state, columns, menus, making a profile current, sync-all's one
// message), the sort sheet, the URL dialog, and the edit page (fields and
// checks, the interval, the save paths, refused texts, leaving).

#include "../controller/controller_fixture.h"
#include "../controller/harness_screens.h"
#include "english_afterwards.h"

#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "pages/editor/code_editor.h"
#include "pages/editor/editor_page.h"
#include "providers/derived_states.h"
#include "tabs/profiles/add_profile.h"
#include "tabs/profiles/edit_profile.h"
#include "tabs/profiles/profile_item.h"
#include "tabs/profiles/profiles_sort_sheet.h"
#include "tabs/profiles/profiles_tab.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/chip.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"
#include "widgets/sheets.h"
#include "widgets/switch.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"

#include "process_wide_environment.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tw {
namespace {

// Registered before main, so that the texts and the theme are there before a test builds its first
// widget. gtest owns the object.
const auto *const kProfilesTabTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

// Deferred deletes are sent by hand because processEvents() does not carry them out without a
// running event loop. Handling one event can post further ones, such as a layout after a show,
// hence several rounds.
void flush() {
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window with a navigator whose first page is blank. That page counts as a route, so one route
// means that nothing is open and two mean one page on top, which is what the tests count on.
struct Screen {
    explicit Screen(test::ControllerHarness &harness, int width = 800)
        : h(harness) {
        // Routes arrive at once: a page in transition takes no input.
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        // The pages take the view's width from the store, so resizing the window alone would not
        // change their layout.
        h.store().viewWidth().set(width);
        window.resize(width, 700);
        navigator = new Navigator(&window);
        navigator->setGeometry(window.rect());
        navigator->setInitialPage(new QWidget);
        window.show();
        flush();
    }
    // The flush lets the page be shown and laid out before the caller looks at its widgets.
    template <class T> T *push(T *page) {
        auto pushing = navigator->push<bool>(std::make_unique<CommonRoute>(page));
        flush();
        return page;
    }
    // Searched from the back, so that of several dialogs the last visible one is taken. A closed
    // dialog can remain a hidden child until its deferred delete has run, which is why being found
    // is not enough.
    AlertDialog *dialog() {
        const auto dialogs = window.findChildren<AlertDialog *>();
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }
    // All the dialog's labels in one string, so a test can look for a part without knowing which
    // label holds it. It is empty when no dialog is shown.
    QString dialogText() {
        QStringList texts;
        if (AlertDialog *d = dialog())
            for (QLabel *label : d->findChildren<QLabel *>())
                texts << label->text();
        return texts.join("|");
    }
    // Presses the button with exactly this text. False means that there was no dialog or no such
    // button, so a wrong text does not go unnoticed where the result is checked.
    bool answer(const QString &button) {
        AlertDialog *d = dialog();
        if (!d)
            return false;
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == button) {
                // The click can close the dialog and the flush can delete it with its buttons, so
                // the loop must not go on after this.
                b->click();
                flush();
                return true;
            }
        return false;
    }
    // For dialogs that come only after work in the background. Events are handled at each look,
    // since otherwise the dialog would never get shown while the test waits.
    bool waitDialog() {
        return h.waitFor(
            [this] {
                flush();
                return dialog() != nullptr;
            },
            10000);
    }
    // Only a reference: the harness must outlive the screen, so tests declare it first.
    test::ControllerHarness &h;
    QWidget window;
    // A child of the window, which deletes it.
    Navigator *navigator;
};

Profile urlProfile(const QString &id, const QString &label, const QString &url) {
    Profile profile = Profile::normal(label, url);
    profile.id = id;
    return profile;
}

TEST(ProfilesPage, EmptyListShowsTheHintAndStillOffersAdd) {
    test::ControllerHarness h;
    Screen screen(h);
    auto *page = screen.push(new ProfilesTab(test::screensOf(h)));
    EXPECT_TRUE(page->isEmptyShown());
    EXPECT_NE(page->floatingActionButton(), nullptr);
    EXPECT_EQ(page->addButton()->accessibleName(), "Add profile");
}

// The titles of the add and edit pages are whole texts, with the blank the
// language puts between its words.
TEST(ProfilesPage, AddAndEditTitlesAreWholeTexts) {
    // The loaded language holds for the whole process, so the tests that follow would see the last
    // one of the loop. The guard stands before all else so that it is destroyed last.
    const tw::test::EnglishAfterwards englishAfterwards;
    const struct {
        const char *locale;
        const char *add;
        const char *edit;
    } cases[] = {
        {"fa", "افزودن پروفایل", "ویرایش پروفایل"},
        {"en", "Add profile", "Edit profile"},
        {"ja", "プロファイルを追加", "プロファイルを編集"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        // Loaded before the page is built, as the widgets take their texts when they are made.
        AppLocalizations::load(*LocaleId::fromString(QString::fromLatin1(c.locale)));
        test::ControllerHarness h;
        Profile file = Profile::normal(QString("Local"));
        file.id = "f1";
        h.writeProfile("f1", test::smallProfile());
        h.store().profiles().setProfile(file);
        Screen screen(h, 1000);
        auto *page = screen.push(new ProfilesTab(test::screensOf(h)));
        EXPECT_EQ(page->addButton()->accessibleName(), QString::fromUtf8(c.add));
        // Collects anew at each call and only what is visible, because pages below the top one
        // keep their labels in the window.
        const auto shownTitles = [&screen] {
            QStringList texts;
            for (const QLabel *label : screen.window.findChildren<QLabel *>())
                if (label->isVisible())
                    texts << label->text();
            return texts;
        };
        page->showAddPage();
        flush();
        EXPECT_TRUE(shownTitles().contains(QString::fromUtf8(c.add)))
            << shownTitles().join('|').toStdString();
        screen.navigator->handleBackRequest();
        // Back to the blank page and the profiles page. Without the wait, the add page could still
        // be there when the edit page opens.
        h.waitFor([&] { return screen.navigator->routes().size() == 2; }, 3000);
        page->showEditPage(file);
        flush();
        EXPECT_TRUE(shownTitles().contains(QString::fromUtf8(c.edit)))
            << shownTitles().join('|').toStdString();
    }
}

TEST(ProfilesPage, CardsColumnsMenusAndTheCurrentProfile) {
    test::ControllerHarness h;
    h.addCurrentProfile(test::smallProfile(), "data");
    h.writeProfile("u1", test::otherProfile());
    h.store().profiles().setProfile(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"));
    Screen screen(h, 800);
    auto *page = screen.push(new ProfilesTab(test::screensOf(h)));
    ASSERT_FALSE(page->isEmptyShown());
    EXPECT_EQ(page->columns(), 2); // floor(800 / 350)
    const QList<ProfileItem *> items = page->items();
    ASSERT_EQ(items.size(), 2);
    const auto &t = appLocalizations();
    // A file profile has nothing to fetch, so its menu goes from edit straight to export. The
    // comparison covers the order of the entries as well as their presence.
    for (ProfileItem *item : items) {
        const bool isUrl = !item->profile().url.isEmpty();
        QStringList expected{t.edit()};
        if (isUrl)
            expected << t.sync();
        expected << t.exportFile() << t.delete_();
        EXPECT_EQ(item->menuLabels(), expected) << item->profile().id.toStdString();
        EXPECT_EQ(item->card()->isSelected(), item->profile().id == "data");
    }
    // A tap makes a profile current.
    ProfileItem *remote = items.at(0)->profile().id == "u1" ? items.at(0) : items.at(1);
    // The card was looked up by id because the order of the cards is not what this test is about.
    remote->card()->click();
    flush();
    EXPECT_EQ(h.store().config().currentProfileId, QString("u1"));
    h.store().viewWidth().set(300);
    flush();
    // floor(300 / 350) would be 0, but the page never goes below one column.
    EXPECT_EQ(page->columns(), 1);
}

// In a side sheet the page is narrower than the window: its own width bounds
// the columns (a 1280 px window gave three 70 px cards in a 300 px sheet).
TEST(ProfilesPage, ItsOwnWidthBoundsTheColumns) {
    test::ControllerHarness h;
    h.addCurrentProfile(test::smallProfile(), "data");
    h.writeProfile("u1", test::otherProfile());
    h.store().profiles().setProfile(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"));
    Screen screen(h, 1280);
    // The store's width stays at 1280, good for three columns, and only the navigator changes. Its
    // width then decides: floor(800 / 350) is 2, floor(360 / 350) is 1, and 300 is lifted from 0
    // to 1.
    const struct {
        int navigatorWidth;
        int columns;
    } cases[] = {{300, 1}, {800, 2}, {1280, 3}, {360, 1}};
    auto *page = screen.push(new ProfilesTab(test::screensOf(h)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.navigatorWidth);
        screen.navigator->setGeometry(0, 0, c.navigatorWidth, 700);
        flush();
        EXPECT_EQ(page->columns(), c.columns);
        // A lower bound that leaves room for margins and gaps: with 800 px and two columns a card
        // must be wider than 800 / 3, about 266 px. Cards laid out for more columns than reported
        // would fall below it.
        for (ProfileItem *item : page->items())
            EXPECT_GT(item->width(), c.navigatorWidth / (c.columns + 1));
    }
}

TEST(ProfilesPage, SyncAllGathersEveryFailureInOneMessage) {
    test::ControllerHarness h;
    h.addCurrentProfile(test::smallProfile(), "data");
    h.store().profiles().setProfile(urlProfile("a", "Alpha", "http://127.0.0.1:9/a"));
    h.store().profiles().setProfile(urlProfile("b", "Beta", "http://127.0.0.1:9/b"));
    Screen screen(h);
    auto *page = screen.push(new ProfilesTab(test::screensOf(h)));
    // Kept as a running task and not passed to runTask: it waits for the dialog to be answered,
    // and that happens only further down.
    auto syncing = page->syncAll();
    ASSERT_TRUE(screen.waitDialog());
    const QString text = screen.dialogText();
    EXPECT_TRUE(text.contains("Alpha: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Beta: ")) << text.toStdString();
    EXPECT_FALSE(text.contains("Test: ")) << text.toStdString();
    // A failure's line ends in a blank and a line break, so two of these mean two failures
    // gathered in one dialog. The file profile adds none.
    EXPECT_EQ(text.count(" \n"), 2) << text.toStdString();
    // The updating mark must be gone after a failure too, or the profile would go on looking busy.
    for (const Profile &profile : h.store().config().profiles)
        EXPECT_FALSE(profile.isUpdating) << profile.id.toStdString();
    screen.answer(appLocalizations().confirm());
}

TEST(ProfilesPage, SyncAllWithOnlyFileProfilesSaysNothing) {
    test::ControllerHarness h;
    h.addCurrentProfile(test::smallProfile(), "data");
    Screen screen(h);
    auto *page = screen.push(new ProfilesTab(test::screensOf(h)));
    // Can run to its end here, since with no failure there is no dialog to wait for.
    test::runTask(page->syncAll());
    flush();
    EXPECT_EQ(screen.dialog(), nullptr);
}

TEST(ProfilesSort, OnlyConfirmChangesTheOrder) {
    test::ControllerHarness h;
    Screen screen(h);
    const QList<Profile> profiles{urlProfile("a", "A", "http://a.test"),
                                  urlProfile("b", "B", "http://b.test"),
                                  urlProfile("c", "C", "http://c.test")};
    // Collects over both rounds, so a single entry at the end shows that leaving the sheet with
    // back handed over no order.
    QList<QStringList> confirmed;
    auto ids = [](const QList<Profile> &list) {
        QStringList out;
        for (const Profile &p : list)
            out << p.id;
        return out;
    };
    for (const bool confirm : {true, false}) {
        QWidget *sheet = makeProfilesSortSheet(
            profiles, [&](const QList<Profile> &order) { confirmed << ids(order); });
        auto showing =
            showSheet<bool>(screen.navigator->routes().last()->host(), sheet, "sort", true, 320);
        flush();
        auto *list = sheet->findChild<ReorderableProfiles *>();
        ASSERT_NE(list, nullptr);
        // The 2 is the gap before "c", counted with "a" still in its place, so "a" lands between
        // "b" and "c".
        list->moveRow(0, 2); // a down by one place
        EXPECT_EQ(ids(list->profiles()), (QStringList{"b", "a", "c"}));
        // Alt+Up moves the current row (a, now second) back up.
        list->setFocus();
        // The keys act on the current row, which has to follow the moved one; otherwise the second
        // key would move a different row and the order would not come back.
        QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
        EXPECT_EQ(ids(list->profiles()), (QStringList{"a", "b", "c"}));
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(ids(list->profiles()), (QStringList{"b", "a", "c"}));
        if (confirm) {
            for (QPushButton *b : sheet->findChildren<QPushButton *>())
                if (b->text() == appLocalizations().confirm())
                    b->click();
        } else {
            screen.navigator->handleBackRequest();
        }
        flush();
        // The sheet must be off the navigator before the next round shows its own.
        h.waitFor([&] { return screen.navigator->routes().size() == 1; }, 3000);
    }
    // The parentheses around the list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(confirmed, (QList<QStringList>{{"b", "a", "c"}}));
}

// The URL dialog shown on a screen, and what it closed with.
struct ShownUrlForm {
    explicit ShownUrlForm(Screen &screen)
        : running(show(screen)) {
        flush();
    }
    // Waits for the dialog and stores what it closed with. It starts during construction, so the
    // dialog is already on its way when the constructor's body flushes.
    QCoro::Task<void> show(Screen &screen) {
        auto asking = showCommonDialog<QString>(screen.navigator, dialog);
        result = co_await asking;
    }
    QPlainTextEdit *field = nullptr;
    QPushButton *submit = nullptr;
    // Must stand after `field` and `submit`: the call fills both through their addresses, and
    // initializers that ran later would set them back to null.
    AlertDialog *dialog = makeUrlFormDialog(&field, &submit);
    // The outer optional says whether the dialog has closed, the inner one whether it closed with
    // a text. With a single one, a cancelled dialog would look like an open one.
    std::optional<std::optional<QString>> result;
    // Must stay the last member. Its initializer starts show(), which uses `dialog` and writes
    // `result`, and members are initialized in the order they are declared.
    QCoro::Task<void> running;
};

TEST(UrlFormDialog, SubmitsNonEmptyTextAsTyped) {
    test::ControllerHarness h;
    Screen screen(h);
    ShownUrlForm form(screen);
    form.submit->click();
    flush();
    EXPECT_FALSE(form.result.has_value());
    // The blanks at both ends come back with the text: the dialog does not trim, it only refuses
    // an empty field.
    form.field->setPlainText(" http://a.test/sub ");
    form.submit->click();
    h.waitFor([&] { return form.result.has_value(); }, 3000);
    ASSERT_TRUE(form.result.has_value());
    EXPECT_EQ(*form.result, QString(" http://a.test/sub "));
}

// The link is one value: Return and Enter submit it (as the button does,
// nothing when empty) and never put a line break into it.
TEST(UrlFormDialog, ReturnSubmitsInsteadOfStartingANewLine) {
    test::ControllerHarness h;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // A new screen and dialog for each key, since the first dialog is closed once its text is
        // submitted.
        Screen screen(h);
        ShownUrlForm form(screen);
        QTest::keyClick(form.field, key);
        flush();
        EXPECT_FALSE(form.result.has_value()) << "an empty field submits nothing";
        EXPECT_EQ(form.field->toPlainText(), QString());
        QTest::keyClicks(form.field, QStringLiteral("http://a.test/sub?token=1"));
        // With Shift a plain text field would put in a line separator, so this combination has to
        // be caught as well.
        QTest::keyClick(form.field, key, Qt::ShiftModifier); // no line break either
        h.waitFor([&] { return form.result.has_value(); }, 3000);
        ASSERT_TRUE(form.result.has_value());
        EXPECT_EQ(*form.result, QString("http://a.test/sub?token=1"));
    }
}

class EditPage : public ::testing::Test {
protected:
    // The profile is made current and applied, and that work has settled, before the page opens,
    // so that what a test sees afterwards comes from the page. Tests that open twice reset
    // `screen` first, because the assignment would build the new one while the old one still
    // exists.
    void open(const Profile &profile, const QByteArray &text) {
        h.writeProfile(profile.id, text);
        h.store().profiles().setProfile(profile);
        h.store().currentProfileId().set(profile.id);
        test::runTask(h.controller().applyProfile());
        h.settle();
        screen = std::make_unique<Screen>(h);
        page = screen->push(new EditProfile(test::screensOf(h), profile));
    }
    std::optional<Profile> stored(const QString &id) {
        for (const Profile &p : h.store().config().profiles)
            if (p.id == id)
                return p;
        return std::nullopt;
    }
    // Exactly the blank first page and the edit page. Any other count reads as not open, so this
    // is asked only once a dialog or editor on top has gone.
    bool pageOpen() { return screen->navigator->routes().size() == 2; }

    test::ControllerHarness h;
    std::unique_ptr<Screen> screen;
    // Becomes null when the page is deleted with its route, where a plain pointer would dangle.
    QPointer<EditProfile> page;
};

TEST_F(EditPage, IntervalInMinutesAndTheUnchangedUrlPath) {
    open(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"), test::smallProfile());
    // The field shows minutes: the default interval is one day, 24 × 60 = 1440. The 30 typed below
    // is stored as 1,800,000,000 microseconds.
    EXPECT_EQ(page->intervalField()->text(), "1440");
    EXPECT_TRUE(page->fileRow()->isVisibleTo(page));
    EXPECT_FALSE(page->fileDescription()->text().isEmpty());
    page->nameField()->setText("Renamed");
    page->intervalField()->setText("30");
    // The address is the stored one, so the save needs no download and the values are in the store
    // when the page closes.
    test::runTask(page->save());
    flush();
    const auto saved = stored("u1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->label, QString("Renamed"));
    EXPECT_EQ(saved->autoUpdateDuration, Micros(30LL * 60'000'000));
    EXPECT_FALSE(pageOpen());
}

TEST_F(EditPage, AChangedUrlDownloadsAfterThePageClosed) {
    open(urlProfile("u1", "Remote", "http://127.0.0.1:9/old"), test::smallProfile());
    const QString address = test::ControllerHarness::subscriptionUrl();
    page->urlField()->setPlainText(address);
    test::runTask(page->save());
    // The page closes at once; the download runs under the home frame's loading.
    EXPECT_FALSE(pageOpen());
    // The new address is stored only when the download has succeeded, so its appearance in the
    // store marks the end of the work.
    ASSERT_TRUE(h.waitFor([&] { return stored("u1")->url == address; }, 20000));
    h.settle();
    EXPECT_NE(h.readProfile("u1"), test::smallProfile());
    EXPECT_TRUE(h.ui.events.contains("loading on")) << h.ui.events.join(",").toStdString();

    // A download that fails keeps the old address and every other value.
    screen.reset();
    open(urlProfile("u2", "Second", "http://127.0.0.1:9/old"), test::smallProfile());
    page->nameField()->setText("Renamed");
    page->urlField()->setPlainText("http://127.0.0.1:9/new");
    test::runTask(page->save());
    // Waits for the failure's message first. The values checked below are the old ones, so they
    // would also match before the download had been tried at all.
    h.waitFor([&] { return h.ui.messages.size() > 0; }, 20000);
    h.settle();
    EXPECT_EQ(stored("u2")->url, "http://127.0.0.1:9/old");
    // The new name was typed in the same form as the address, and it is dropped with it: a failed
    // download stores no part of the form.
    EXPECT_EQ(stored("u2")->label, QString("Second"));
}

// Return in the link field saves the form, as in its other fields, instead
// of putting a line break into the link.
TEST_F(EditPage, ReturnInTheUrlFieldSavesWithoutALineBreak) {
    open(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"), test::smallProfile());
    page->nameField()->setText("Renamed");
    // With the cursor at the end, a line break that got through would stand behind the address and
    // show in the comparison below.
    page->urlField()->moveCursor(QTextCursor::End);
    QTest::keyClick(page->urlField(), Qt::Key_Return);
    h.waitFor([&] { return !pageOpen(); }, 3000);
    flush();
    const auto saved = stored("u1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->url, "http://127.0.0.1:9/sub");
    EXPECT_EQ(saved->label, QString("Renamed"));
    EXPECT_FALSE(pageOpen());
}

// All three fields are wrong at once, and each must show its own error: the check does not stop at
// the first one.
TEST_F(EditPage, FieldChecksKeepThePageOpen) {
    open(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"), test::smallProfile());
    page->nameField()->clear();
    page->urlField()->setPlainText("HTTP://upper.test");
    page->intervalField()->setText("1.5");
    test::runTask(page->save());
    const auto &t = appLocalizations();
    EXPECT_EQ(page->nameError(), t.profileNameNullValidationDesc());
    EXPECT_EQ(page->urlError(), t.profileUrlInvalidValidationDesc());
    EXPECT_EQ(page->intervalError(), t.profileAutoUpdateIntervalInvalidValidationDesc());
    EXPECT_TRUE(pageOpen());
    EXPECT_EQ(stored("u1")->label, QString("Remote"));
}

TEST_F(EditPage, AHiddenIntervalThatDoesNotReadKeepsTheStoredOne) {
    open(urlProfile("u1", "Remote", "ftp://127.0.0.1:9/sub"), test::smallProfile());
    page->intervalField()->setText("soon");
    // Switching automatic update off hides the interval row, and with it the unreadable "soon" no
    // longer counts as an error. The save then keeps the interval the profile had, which here is
    // the default.
    page->autoUpdateSwitch()->click();
    EXPECT_FALSE(page->intervalRow()->isVisibleTo(page));
    test::runTask(page->save());
    flush();
    const auto saved = stored("u1");
    EXPECT_FALSE(saved->autoUpdate);
    EXPECT_EQ(saved->autoUpdateDuration, Profile::kDefaultAutoUpdateDuration);
    EXPECT_FALSE(pageOpen());
}

TEST_F(EditPage, AFileProfileShowsTheNameAndTheFile) {
    Profile file = Profile::normal(QString("Local"));
    file.id = "f1";
    open(file, test::smallProfile());
    // For a file profile these two accessors return null, so code that uses them must know that
    // the profile has a URL.
    EXPECT_EQ(page->urlField(), nullptr);
    EXPECT_EQ(page->intervalField(), nullptr);
    EXPECT_TRUE(page->fileRow()->isVisibleTo(page));
    EXPECT_TRUE(page->editChip()->isVisibleTo(page));
    EXPECT_TRUE(page->uploadChip()->isVisibleTo(page));
}

TEST_F(EditPage, ARefusedUploadIsNotStoredAndThePageStays) {
    Profile file = Profile::normal(QString("Local"));
    file.id = "f1";
    open(file, test::smallProfile());
    h.ui.pickedFile = PickedFile{"bad.yaml", test::refusedProfile()};
    test::runTask(page->uploadFile());
    ASSERT_TRUE(page->pendingBytes().has_value());
    EXPECT_EQ(page->fileDescription()->text().isEmpty(), false);
    // Held as a task because the save waits inside for its notice to be closed, which the test
    // does below.
    auto saving = page->save();
    ASSERT_TRUE(screen->waitDialog());
    EXPECT_FALSE(screen->dialogText().isEmpty());
    // Used only in the failure text further down, to show how the number of routes changed.
    const int before = int(screen->navigator->routes().size());
    // The refusal is a notice: its one OK closes it.
    const bool answered = screen->answer(toolkitText(ToolkitText::ok));
    EXPECT_TRUE(answered);
    flush();
    EXPECT_TRUE(pageOpen()) << before << " " << answered << " "
                            << screen->navigator->routes().size() << " " << bool(page);
    // The engine's check comes before the write, so the refused bytes never reached the file, and
    // they stay pending on the open page.
    EXPECT_EQ(h.readProfile("f1"), test::smallProfile());
    EXPECT_TRUE(page->pendingBytes().has_value());
}

TEST_F(EditPage, APendingTextOfAnAutoUpdatedProfileAsksFirst) {
    for (const bool confirm : {true, false}) {
        // Both rounds use the same id. Deleting the profile lets the second one start with
        // automatic update on, after the first has turned it off.
        h.store().profiles().deleteProfileById("u1");
        open(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"), test::smallProfile());
        h.ui.pickedFile = PickedFile{"other.yaml", test::otherProfile()};
        test::runTask(page->uploadFile());
        auto saving = page->save();
        ASSERT_TRUE(screen->waitDialog());
        EXPECT_TRUE(screen->dialogText().contains(appLocalizations().profileHasUpdate()));
        screen->answer(confirm ? appLocalizations().confirm() : appLocalizations().cancel());
        h.waitFor([&] { return !pageOpen(); }, 10000);
        EXPECT_FALSE(pageOpen());
        EXPECT_EQ(h.readProfile("u1"), test::otherProfile());
        // Confirm means "take my file and stop updating", so the switch goes off. Cancel keeps it
        // on, but still stores the uploaded bytes and closes the page.
        EXPECT_EQ(stored("u1")->autoUpdate, !confirm) << confirm;
        screen.reset();
    }
}

TEST_F(EditPage, LeavingAsksOnlyWithPendingBytes) {
    open(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"), test::smallProfile());
    page->nameField()->setText("Changed only");
    screen->navigator->handleBackRequest();
    flush();
    // A changed field alone is no reason to ask. The page closes, and the typed name is lost.
    EXPECT_EQ(screen->dialog(), nullptr);
    EXPECT_FALSE(pageOpen());
    EXPECT_EQ(stored("u1")->label, QString("Remote"));

    screen.reset();
    open(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"), test::smallProfile());
    h.ui.pickedFile = PickedFile{"other.yaml", test::otherProfile()};
    test::runTask(page->uploadFile());
    screen->navigator->handleBackRequest();
    ASSERT_TRUE(screen->waitDialog());
    EXPECT_TRUE(screen->dialogText().contains(appLocalizations().fileIsUpdate()));
    // Cancel answers the question about saving, not the leaving: the page still closes, and the
    // upload is dropped.
    screen->answer(appLocalizations().cancel());
    h.waitFor([&] { return !pageOpen(); }, 5000);
    EXPECT_FALSE(pageOpen());
    EXPECT_EQ(h.readProfile("u1"), test::smallProfile());
}

TEST(ProfilesPageAsSideSheet, OneCloseBesideSyncAndSort) {
    // The sheet brings its close: the page adds none of its own.
    test::ControllerHarness h;
    Screen screen(h, 1000);
    auto *page = new ProfilesTab(test::screensOf(h));
    showExtendPage(screen.navigator->routes().last()->host(), page, "profiles");
    flush();
    ASSERT_EQ(screen.navigator->routes().size(), 2);
    QStringList shown;
    // Looks at all visible icon buttons in the window, the sheet's own and the page's together, so
    // a second close from either side would raise the count.
    for (IconButton *button : screen.window.findChildren<IconButton *>())
        if (button->isVisible())
            shown << button->accessibleName();
    EXPECT_EQ(shown.count(toolkitText(ToolkitText::close)), 1) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains(appLocalizations().sync()));
    EXPECT_TRUE(shown.contains(appLocalizations().profilesSort()));
}

TEST(EditPageAsSideSheet, TheCloseButtonAsksLikeBack) {
    test::ControllerHarness h;
    Profile file = Profile::normal(QString("Local"));
    file.id = "f1";
    h.writeProfile("f1", test::smallProfile());
    h.store().profiles().setProfile(file);
    // The sheet's frame brings this close button, not the page, and it has to take the same way as
    // back, so that pending bytes are not dropped without a question.
    Screen screen(h, 1000); // wide: the extend page is a side sheet
    auto *page = new EditProfile(test::screensOf(h), file);
    showExtendPage(screen.navigator->routes().last()->host(), page, "edit");
    flush();
    ASSERT_EQ(screen.navigator->routes().size(), 2);
    h.ui.pickedFile = PickedFile{"other.yaml", test::otherProfile()};
    test::runTask(page->uploadFile());
    IconButton *close = nullptr;
    for (IconButton *button : screen.window.findChildren<IconButton *>())
        if (button->accessibleName() == toolkitText(ToolkitText::close) && button->isVisible())
            close = button;
    // Checked first, so that a missing button ends the test here instead of being clicked through
    // a null pointer.
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(screen.waitDialog());
    EXPECT_TRUE(screen.dialogText().contains(appLocalizations().fileIsUpdate()));
    screen.answer(appLocalizations().cancel());
    h.waitFor([&] { return screen.navigator->routes().size() == 1; }, 5000);
    EXPECT_EQ(screen.navigator->routes().size(), 1);
    EXPECT_EQ(h.readProfile("f1"), test::smallProfile());
}

TEST_F(EditPage, TheEditorKeepsARefusedTextAndTakesAValidOne) {
    open(urlProfile("u1", "Remote", "http://127.0.0.1:9/sub"), test::smallProfile());
    // Runs for as long as the editor is open, so it is held while the test works on the editor.
    auto editing = page->editFile();
    flush();
    auto *editor = screen->window.findChild<EditorPage *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), "Remote");
    EXPECT_EQ(editor->text(), QString::fromUtf8(test::smallProfile()));
    // Handed to the page directly, as the editor's save would do it. The refusal's dialog must be
    // answered before the editor can be checked again.
    auto refusing = page->acceptEditedText(editor, QString::fromUtf8(test::refusedProfile()));
    ASSERT_TRUE(screen->waitDialog());
    EXPECT_FALSE(screen->dialogText().isEmpty());
    screen->answer(appLocalizations().confirm());
    flush();
    EXPECT_NE(screen->window.findChild<EditorPage *>(), nullptr);
    // A refused text leaves no trace on the page: nothing is pending, and the editor stays open
    // with it.
    EXPECT_FALSE(page->pendingBytes().has_value());

    auto accepting = page->acceptEditedText(editor, QString::fromUtf8(test::otherProfile()));
    // The text becomes pending only after the engine has accepted it, the editor has closed and
    // editFile() has gone on, so the test waits for this instead of looking at once.
    h.waitFor([&] { return page->pendingBytes().has_value(); }, 10000);
    ASSERT_TRUE(page->pendingBytes().has_value());
    EXPECT_EQ(*page->pendingBytes(), test::otherProfile());
    EXPECT_EQ(page->cachedText(), QString::fromUtf8(test::otherProfile()));
}

TEST_F(EditPage, OpeningTheFileChangesNothingAndAnEditKeepsItsLineEndsAndNames) {
    // A profile written on Windows whose first proxy's name has a no-break
    // space; the choices stored for it name it so.
    QByteArray file = test::smallProfile();
    file.replace("\n", "\r\n");
    file.replace("香港 01", "香港\u00a001");
    // If the sample profile no longer held this name, the replacement would do nothing and the
    // test would pass without checking the space.
    ASSERT_TRUE(file.contains("\xc2\xa0"));
    Profile local = Profile::normal(QString("Local"));
    local.id = "f1";
    open(local, file);
    // Opened and left: no question, nothing pending, the file as it was.
    auto firstEdit = page->editFile();
    flush();
    EditorPage *editor = screen->window.findChild<EditorPage *>();
    ASSERT_NE(editor, nullptr);
    // Loading the text must not count as a change, although the line ends in the editor can differ
    // from the file's.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Leaves the way a user does. Had the text come back changed by the mere opening, a question
    // would be shown here.
    editor->requestLeave();
    h.waitFor([&] { return screen->window.findChild<EditorPage *>() == nullptr; }, 5000);
    EXPECT_EQ(screen->dialog(), nullptr) << screen->dialogText().toStdString();
    EXPECT_EQ(screen->window.findChild<EditorPage *>(), nullptr);
    EXPECT_FALSE(page->pendingBytes().has_value());
    screen->navigator->handleBackRequest();
    flush();
    EXPECT_EQ(screen->dialog(), nullptr) << "leaving asks nothing";
    EXPECT_FALSE(pageOpen());
    EXPECT_EQ(h.readProfile("f1"), file);

    // Edited and saved: only the edit changes the file.
    screen.reset();
    open(local, file);
    auto secondEdit = page->editFile();
    flush();
    editor = screen->window.findChild<EditorPage *>();
    ASSERT_NE(editor, nullptr);
    editor->editor()->setFocus();
    editor->editor()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(editor->editor(), "# mine");
    // Return puts one line break into the editor, which must reach the bytes as \r\n because the
    // file ends its lines so.
    QTest::keyClick(editor->editor(), Qt::Key_Return);
    editor->saveButton()->click();
    h.waitFor([&] { return page->pendingBytes().has_value(); }, 10000);
    ASSERT_TRUE(page->pendingBytes().has_value());
    // The whole file is compared: only the eight bytes of "# mine\r\n" are new, and the other line
    // ends and the no-break space are as before.
    EXPECT_EQ(*page->pendingBytes(), "# mine\r\n" + file);
    auto saving = page->save();
    // A file profile is not asked about automatic update, so the save ends without an answer from
    // the test.
    h.waitFor([&] { return !pageOpen(); }, 10000);
    EXPECT_EQ(h.readProfile("f1"), "# mine\r\n" + file);
}

} // namespace
} // namespace tw
