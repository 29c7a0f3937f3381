// The profile edit page's controller over the engine stand-in, its dialogs
// and editor answered by the test: the save paths (the form as read, pending
// bytes through the engine's check, the auto-update question, one save at a
// time), leaving, the file's text for the editor, the editor's check and
// leave question, and uploads.

#include "../controller/controller_fixture.h"
#include "../controller/harness_screens.h"

#include "common/completer.h"
#include "l10n/app_localizations.h"
#include "tabs/profiles/edit_profile_controller.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tw {
namespace {

// (The program's environment makes the catalogue: profiles_tab_test.cpp.)

Profile urlProfile(const QString &id, const QString &url, bool autoUpdate = false) {
    // The id is set by hand so that a test can name the same profile in the store and as a file.
    // Automatic update is off unless the caller turns it on, because an updating profile brings a
    // question into the save.
    Profile profile = Profile::normal(QStringLiteral("Remote"), url);
    profile.id = id;
    profile.autoUpdate = autoUpdate;
    return profile;
}

// Without a URL the profile counts as a local file, so the controller has no automatic update to
// ask about when new bytes are saved.
Profile fileProfile(const QString &id) {
    Profile profile = Profile::normal(QStringLiteral("Local"));
    profile.id = id;
    return profile;
}

// The test plays the page. It passes the controller callbacks that read the form, answer questions
// and show notices, and these record what they were given. Signals are counted in the same way, so
// a test acts and then reads the counters and lists.
class EditController : public ::testing::Test {
protected:
    // The file and the stored profile must be there before the controller is built, since tests
    // read state().fileInfo right after opening. An empty `text` writes no file. A second call
    // replaces the controller with a fresh one that has nothing pending, but the counters and
    // lists go on, so loops clear the ones they check.
    EditProfileController &open(const Profile &profile, const std::optional<QByteArray> &text) {
        if (text)
            h.writeProfile(profile.id, *text);
        h.store().profiles().setProfile(profile);
        controller = std::make_unique<EditProfileController>(test::screensOf(h), profile);
        // The connections belong to the controller and end with it, so after a second open() only
        // the new controller is counted.
        QObject::connect(controller.get(), &EditProfileController::closeRequested,
                         [this] { ++closes; });
        QObject::connect(controller.get(), &EditProfileController::leaveAnswered,
                         [this] { ++leaveAnswers; });
        QObject::connect(controller.get(), &EditProfileController::notice,
                         [this](const QString &text) { notices << text; });
        QObject::connect(controller.get(), &EditProfileController::failed,
                         [this](const QString &text) { failures << text; });
        return *controller;
    }
    // The form as the page would read it: `edit` applied to the stored
    // profile, or none (a field is wrong).
    EditProfileController::ReadForm form(std::function<void(Profile &)> edit = {}) {
        // The stored profile is copied when the controller calls this, not when form() is called,
        // and the edit touches only that copy. The counter goes up even for a wrong form, so it
        // shows whether a save got as far as reading.
        return [this, edit]() -> std::optional<Profile> {
            ++formReads;
            if (formInvalid)
                return std::nullopt;
            Profile edited = controller->profile();
            if (edit)
                edit(edited);
            return edited;
        };
    }
    // With `pendingAnswer` set the question stays open until the test completes it, which holds a
    // save in the middle. Otherwise it is answered at once with `answer`, where nullopt stands for
    // a dismissed dialog.
    EditProfileController::Ask ask() {
        return [this](QString text) -> QCoro::Task<std::optional<bool>> {
            asked << text;
            if (pendingAnswer) {
                // The named task lives in the coroutine's frame, so it stays alive while this
                // coroutine is suspended. Nothing captured is used after the wait.
                QCoro::Task<bool> waiting = pendingAnswer->future();
                co_return co_await waiting;
            }
            co_return answer;
        };
    }
    // The notice is finished as soon as it is recorded, as if the user had closed it at once, so a
    // refused save runs to its end inside runTask.
    EditProfileController::Tell tell() {
        return [this](QString text) -> QCoro::Task<void> {
            told << text;
            co_return;
        };
    }
    EditProfileController::Editor editor() {
        EditProfileController::Editor shown;
        // The flag is read at the time of the call, so a test can let the editor vanish between
        // two checks.
        shown.isOpen = [this] { return editorOpen; };
        shown.ask = ask();
        shown.tell = tell();
        shown.failed = [this](const QString &text) { failures << text; };
        shown.close = [this](const QString &text) { editorClosedWith = text; };
        return shown;
    }
    // The bytes take the same way as a user's choice, through the picker and uploadFile(), so what
    // becomes pending is what the controller made of them.
    void upload(const QByteArray &bytes) {
        h.ui.pickedFile = PickedFile{QStringLiteral("picked.yaml"), bytes};
        test::runTask(controller->uploadFile());
    }
    // Looks in the store and not in the controller, so it shows what was really saved. The result
    // is a copy, or nullopt when no profile has the id.
    std::optional<Profile> stored(const QString &id) {
        for (const Profile &p : h.store().config().profiles)
            if (p.id == id)
                return p;
        return std::nullopt;
    }

    test::ControllerHarness h;
    // Declared after the harness so that it is destroyed first: the controller works on the
    // harness's store.
    std::unique_ptr<EditProfileController> controller;
    int closes = 0;
    int leaveAnswers = 0;
    int formReads = 0;
    bool formInvalid = false;
    // Yes by default; false is a no, and nullopt a question closed without an answer.
    std::optional<bool> answer = true;
    std::optional<Completer<bool>> pendingAnswer;
    bool editorOpen = true;
    // Stays empty until the controller closes the editor, which tells "not closed" from "closed
    // with an empty text".
    std::optional<QString> editorClosedWith;
    QStringList asked, told, notices, failures;
};

TEST_F(EditController, TheFormWithoutPendingBytesIsStoredAtOnce) {
    open(urlProfile("u1", "http://127.0.0.1:9/sub"), test::smallProfile());
    // The first save gets nullopt from the form and must end without storing or closing. The
    // second, on the same controller, shows that the failed try left nothing behind that blocks a
    // save.
    formInvalid = true;
    test::runTask(controller->save(form(), ask(), tell()));
    EXPECT_EQ(closes, 0) << "a wrong field keeps the page";
    EXPECT_EQ(stored("u1")->label, QString("Remote"));

    formInvalid = false;
    test::runTask(controller->save(form([](Profile &p) { p.label = QStringLiteral("Renamed"); }),
                                   ask(), tell()));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stored("u1")->label, QString("Renamed"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(controller->state().saving);
}

// A refusal must leave all as it was: one notice, the page open, the old file on disk and the
// bytes still pending. The second upload then replaces those bytes, and the same save goes
// through.
TEST_F(EditController, PendingBytesPassTheEnginesCheckFirst) {
    open(fileProfile("f1"), test::smallProfile());
    upload(test::refusedProfile());
    ASSERT_TRUE(controller->state().pending.has_value());
    test::runTask(controller->save(form(), ask(), tell()));
    ASSERT_EQ(told.size(), 1) << "the engine's refusal is shown";
    EXPECT_FALSE(told.first().isEmpty());
    // The reason is shown without the technical prefix that an error's text can carry.
    EXPECT_FALSE(told.first().contains("Exception: "));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(h.readProfile("f1"), test::smallProfile()) << "never stored";
    EXPECT_EQ(controller->state().pending, test::refusedProfile()) << "still pending";

    upload(test::otherProfile());
    test::runTask(controller->save(form(), ask(), tell()));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(h.readProfile("f1"), test::otherProfile());
    EXPECT_TRUE(asked.isEmpty()) << "a file profile has no automatic update";
}

TEST_F(EditController, AnAutoUpdatedProfileAsksBeforeTakingPendingBytes) {
    // The answer decides only about automatic update, not about the bytes. Yes turns it off, while
    // no and a dismissed question leave it on, and in all three cases the new file is stored.
    const struct {
        std::optional<bool> answer;
        bool autoUpdateAfter;
    } cases[] = {{true, false}, {false, true}, {std::nullopt, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer ? (*c.answer ? "yes" : "no") : "dismissed");
        asked.clear();
        // Opening under the same id puts the old file back and turns automatic update on again, so
        // a case does not start from the result of the one before.
        open(urlProfile("u1", "http://127.0.0.1:9/sub", true), test::smallProfile());
        upload(test::otherProfile());
        answer = c.answer;
        test::runTask(controller->save(form(), ask(), tell()));
        EXPECT_EQ(asked, QStringList{appLocalizations().profileHasUpdate()});
        EXPECT_EQ(h.readProfile("u1"), test::otherProfile());
        EXPECT_EQ(stored("u1")->autoUpdate, c.autoUpdateAfter);
    }
}

TEST_F(EditController, ASecondSaveWhileOneRunsDoesNothing) {
    open(urlProfile("u1", "http://127.0.0.1:9/sub", true), test::smallProfile());
    upload(test::otherProfile());
    // Must be set before save() starts, because ask() looks at it when the question is put.
    pendingAnswer.emplace();
    // A QCoro task runs at once up to its first suspension, so `saving` can be checked as soon as
    // the call returns.
    QCoro::Task<void> first = controller->save(form(), ask(), tell());
    EXPECT_TRUE(controller->state().saving);
    test::runTask(controller->save(form(), ask(), tell()));
    // Still one read and one question after two calls: the second save turned back before touching
    // the form.
    EXPECT_EQ(formReads, 1);
    EXPECT_EQ(asked.size(), 1);
    // Releases the first save with a no. It then runs to its end, closes once and clears the flag
    // that kept the second one out.
    pendingAnswer->complete(false);
    test::runTask(std::move(first));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(controller->state().saving);
}

TEST_F(EditController, LeavingAsksOnlyWithPendingBytes) {
    open(fileProfile("f1"), test::smallProfile());
    test::runTask(controller->leave(form(), ask(), tell()));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(leaveAnswers, 1);
    EXPECT_EQ(closes, 1);

    for (const bool save : {false, true}) {
        SCOPED_TRACE(save);
        // open() does not reset the counters, so without this the second round would count the
        // first one's close as well.
        closes = leaveAnswers = 0;
        asked.clear();
        open(fileProfile("f1"), test::smallProfile());
        upload(test::otherProfile());
        answer = save;
        test::runTask(controller->leave(form(), ask(), tell()));
        EXPECT_EQ(asked, QStringList{appLocalizations().fileIsUpdate()});
        EXPECT_EQ(leaveAnswers, 1);
        EXPECT_EQ(closes, 1);
        // Yes goes through the save and stores the upload; no drops it and leaves the old file.
        // Either way the page is answered once and closed once.
        EXPECT_EQ(h.readProfile("f1"), save ? test::otherProfile() : test::smallProfile());
    }
}

TEST_F(EditController, TheEditorGetsTheFileReadOnceAndLeavesItsTextPending) {
    open(fileProfile("f1"), test::smallProfile());
    const qint64 sizeBefore = controller->state().fileInfo->size;
    QStringList opened;
    // Makes an editor that notes the text it was opened with and returns `result`. That is
    // captured by value because the inner function outlives this call, while `opened` belongs to
    // the test and is shared.
    const auto editTo = [&opened](QString result) {
        return [&opened, result](QString text) -> QCoro::Task<std::optional<QString>> {
            opened << text;
            co_return result;
        };
    };
    const QString edited = QString::fromUtf8(test::otherProfile());
    test::runTask(controller->editFile(editTo(edited)));
    EXPECT_EQ(opened, QStringList{QString::fromUtf8(test::smallProfile())});
    EXPECT_EQ(controller->state().pending, test::otherProfile());
    EXPECT_EQ(controller->state().cachedText, edited);
    // The size shown follows the pending bytes, although nothing has been written to disk yet.
    EXPECT_EQ(controller->state().fileInfo->size, test::otherProfile().size());
    // Guards the check above: if both sample profiles had the same length, it could not tell a new
    // size from the old one.
    EXPECT_NE(controller->state().fileInfo->size, sizeBefore);

    // The second time the editor starts from the text it left, not the file.
    h.writeProfile("f1", "mode: rule\n");
    test::runTask(controller->editFile(editTo(edited)));
    EXPECT_EQ(opened.last(), edited);

    // No file: the page's notifier says why, and no editor opens.
    opened.clear();
    open(fileProfile("missing"), std::nullopt);
    EXPECT_FALSE(controller->state().fileInfo.has_value());
    test::runTask(controller->editFile(editTo(edited)));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(notices.size(), 1);
    EXPECT_FALSE(controller->state().pending.has_value());

    // A file's byte-order mark is no part of the text, and an edit keeps it.
    opened.clear();
    // The three mark bytes are cut off for the editor and put back in front of the edited bytes,
    // while the \r\n passes through unchanged. The escape \xBF ends before the "m" because that is
    // no hex digit; a letter from a to f there would be read as part of it.
    open(fileProfile("marked"), "\xEF\xBB\xBFmode: rule\r\n");
    test::runTask(controller->editFile(editTo("mode: global\r\n")));
    EXPECT_EQ(opened, QStringList{"mode: rule\r\n"});
    EXPECT_EQ(controller->state().pending, "\xEF\xBB\xBFmode: global\r\n");
}

TEST_F(EditController, TheEditorKeepsARefusedTextAndClosesOnAValidOne) {
    open(fileProfile("f1"), test::smallProfile());
    const QString refused = QString::fromUtf8(test::refusedProfile());
    test::runTask(controller->acceptEditedText(refused, editor()));
    EXPECT_EQ(told.size(), 1);
    EXPECT_FALSE(editorClosedWith.has_value());

    // A key given twice in one map (a customer's hand edit): the engine
    // refuses it, and the editor says which key and where.
    const QString repeated = QStringLiteral("mode: rule\nport: 7890\nport: 7891\n");
    test::runTask(controller->acceptEditedText(repeated, editor()));
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told.last().contains(
        QStringLiteral("line 3: the key \"port\" was already given at line 2")))
        << told.last().toStdString();
    EXPECT_FALSE(editorClosedWith.has_value());

    const QString valid = QString::fromUtf8(test::otherProfile());
    test::runTask(controller->acceptEditedText(valid, editor()));
    EXPECT_EQ(editorClosedWith, valid);

    // An editor that closed meanwhile is neither told nor closed.
    told.clear();
    editorClosedWith.reset();
    editorOpen = false;
    test::runTask(controller->acceptEditedText(refused, editor()));
    test::runTask(controller->acceptEditedText(valid, editor()));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(editorClosedWith.has_value());
}

TEST_F(EditController, TheEditorAsksBeforeLeavingAChangedText) {
    open(fileProfile("f1"), test::smallProfile());
    // An editor opened and left without a result comes first, because the question is about
    // changes against the text the editor was given.
    test::runTask(controller->editFile(
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }));
    const QString unchanged = QString::fromUtf8(test::smallProfile());
    EXPECT_TRUE(test::runTask(controller->editorMayLeave(unchanged, editor())));
    EXPECT_TRUE(asked.isEmpty());

    const QString changed = QString::fromUtf8(test::otherProfile());
    answer = false;
    // True means the editor may go. After a no the changed text is dropped, and close() is not
    // called because the editor is already leaving by itself.
    EXPECT_TRUE(test::runTask(controller->editorMayLeave(changed, editor())));
    EXPECT_EQ(asked, QStringList{appLocalizations().hasCacheChange()});
    EXPECT_FALSE(editorClosedWith.has_value());

    // Yes: the text is checked and taken, and the editor closes with it.
    answer = true;
    // False here is no refusal: the accepted text has already closed the editor, so the leaving
    // that asked must not go on as well.
    EXPECT_FALSE(test::runTask(controller->editorMayLeave(changed, editor())));
    EXPECT_EQ(editorClosedWith, changed);
}

TEST_F(EditController, AnUploadBecomesPendingUnlessNothingCameOrItFailed) {
    // An empty file is treated like a cancelled choice, with nothing pending and no message. Only
    // a failing picker is reported, and "Exception: no disk" reaches the user as "no disk".
    const struct {
        const char *what;
        std::optional<PickedFile> picked;
        QString failure;
        bool pending;
    } cases[] = {
        {"a file", PickedFile{"a.yaml", test::otherProfile()}, {}, true},
        {"cancelled", std::nullopt, {}, false},
        {"an empty file", PickedFile{"empty.yaml", {}}, {}, false},
        {"the picker failed", std::nullopt, QStringLiteral("Exception: no disk"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        failures.clear();
        open(fileProfile("f1"), test::smallProfile());
        h.ui.pickedFile = c.picked;
        h.ui.pickFailure = c.failure;
        test::runTask(controller->uploadFile());
        EXPECT_EQ(controller->state().pending.has_value(), c.pending);
        EXPECT_EQ(failures, c.failure.isEmpty() ? QStringList() : QStringList{"no disk"});
    }
}

} // namespace
} // namespace tw
