#pragma once

// A settings page shown in a page frame on a navigator, over the controller
// harness (a real store and controller, the engine stand-in behind the real
// ClashService), offscreen and without motion; helpers to find rows and to
// answer the dialogs they open.

#include "controller_fixture.h"
#include "harness_screens.h"

#include "widgets/dialogs.h"
#include "widgets/list_item.h"
#include "widgets/modal_route.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include <memory>

namespace tw::test {

// Runs queued calls and "after this cycle" work.
void flush();

class SettingsFixture : public ::testing::Test {
public:
    explicit SettingsFixture(HarnessOptions options = {});
    ~SettingsFixture() override;

    // Shows `page` as the body of a frame titled `title`, 1280 by 800 (or `width` wide).
    void show(QWidget *page, const QString &title = QStringLiteral("Settings"), int width = 1280);

    // The row named `name` (its objectName) on the shown page, or in a side page.
    ListItem *row(const QString &name) const;
    // Taps a row and lets what it opens arrive.
    void tap(ListItem *row);

    ModalRoute *topModal() const;
    template <class D> D *dialog() const {
        ModalRoute *top = topModal();
        return top ? qobject_cast<D *>(top->content()) : nullptr;
    }
    // The message dialog on top: its title and text ("" when none is open).
    QString messageTitle() const;
    QString messageText() const;
    // Presses the top dialog's button with this text.
    void press(const QString &buttonText);
    // Dismisses the top dialog by its barrier.
    void dismiss();
    // Types into the top input dialog and submits it.
    void submitInput(const QString &text);
    // Answers a message dialog: true confirm, false cancel, none dismiss.
    void answer(std::optional<bool> answer);
    // Closes a notice through its one button, OK.
    void acknowledge();

    // What the pages reach: the harness's store and facades, and the shell's
    // global hot keys when given.
    ScreenContext context(HotKeys *hotKeys = nullptr) {
        ScreenContext screens = screensOf(harness);
        screens.shell.hotKeys = hotKeys;
        return screens;
    }

    ClashConfig clash() { return harness.store().config().patchClashConfig; }
    // With long debounces: fires every pending debounced call now (its timer
    // set to zero) until the controller is idle.
    void settleNow();

    ControllerHarness harness;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    CommonScaffold *frame = nullptr;
};

} // namespace tw::test
