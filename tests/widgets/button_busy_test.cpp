// Busy buttons: the work a button started runs, and the keyboard focus stays
// on the button, which takes no press until the work ends.

#include "widgets_test_support.h"

#include "l10n/app_localizations.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/tidewell_style.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace tw {
namespace {

struct Kind {
    const char *name;
    std::function<QAbstractButton *()> make;
};

const QList<Kind> &kinds() {
    static const QList<Kind> list{
        {"text", [] { return new TextButton("Send"); }},
        {"filled", [] { return new FilledButton("Redeem"); }},
        {"outlined", [] { return new OutlinedButton("Think again"); }},
        {"icon", [] { return new IconButton("refresh", "Refresh"); }},
    };
    return list;
}

// The form of the registration page: a field, the busy button, and the
// control after it that a lost focus would land on.
struct Form {
    QWidget window;
    QAbstractButton *button;
    TextButton *next;
    int presses = 0;

    explicit Form(const Kind &kind, QStyle *style) {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(new QLineEdit);
        button = kind.make();
        next = new TextButton("Back to login");
        column->addWidget(button);
        column->addWidget(next);
        for (QWidget *w : window.findChildren<QWidget *>())
            w->setStyle(style);
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++presses; });
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        test::flushEvents();
    }
};

void pressEveryWay(QAbstractButton *button) {
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select})
        QTest::keyClick(button, key);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseDClick(button, Qt::LeftButton);
}

TEST(ButtonBusyTest, TheFocusStaysWhileBusyAndAfterAndNoPressGetsThrough) {
    TidewellStyle style;
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Form form(kind, &style);
        form.button->setFocus(Qt::TabFocusReason);
        const QString description = form.button->accessibleDescription();

        ButtonBusy::of(form.button)->setBusy(true);
        EXPECT_TRUE(form.button->hasFocus());
        EXPECT_TRUE(ButtonBusy::isBusy(form.button));
        EXPECT_EQ(form.button->accessibleDescription(), appLocalizations().loading());
        pressEveryWay(form.button);
        EXPECT_EQ(form.presses, 0);
        EXPECT_EQ(QApplication::focusWidget(), form.button);

        ButtonBusy::of(form.button)->setBusy(false);
        EXPECT_EQ(QApplication::focusWidget(), form.button);
        EXPECT_EQ(form.button->accessibleDescription(), description);
        QTest::keyClick(form.button, Qt::Key_Space);
        EXPECT_EQ(form.presses, 1);
        // Tab goes on from the button, busy or not.
        ButtonBusy::of(form.button)->setBusy(true);
        QTest::keyClick(form.button, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form.next);
    }
}

// Send counting down before it may send again: its label shows the count,
// and it keeps the focus it had when the code went out.
TEST(ButtonBusyTest, AnInertButtonKeepsItsLabelAndTheFocusAndTakesNoPress) {
    TidewellStyle style;
    Form form(kinds().first(), &style);
    auto *send = static_cast<QPushButton *>(form.button);
    // Clicked: no ring in these pictures (the presses below are clicks too).
    send->setFocus(Qt::MouseFocusReason);
    const QImage idle = send->grab().toImage();
    ButtonBusy *state = ButtonBusy::of(send);
    state->setBusy(true);
    state->setBusy(false);
    state->setInert(true);
    send->setText("59s");
    EXPECT_TRUE(ButtonBusy::refusesPresses(send));
    EXPECT_FALSE(ButtonBusy::isBusy(send));
    EXPECT_FALSE(state->spinner()->isVisible());
    EXPECT_TRUE(send->accessibleDescription().isEmpty());
    pressEveryWay(send);
    EXPECT_EQ(form.presses, 0);
    EXPECT_EQ(QApplication::focusWidget(), send);
    send->setText("Send");
    EXPECT_NE(send->grab().toImage(), idle); // the disabled look
    state->setInert(false);
    EXPECT_EQ(send->grab().toImage(), idle);
    QTest::keyClick(send, Qt::Key_Return);
    EXPECT_EQ(form.presses, 1);
}

TEST(ButtonBusyTest, TheSpinnerStandsInForTheLabelAndTheButtonKeepsItsSize) {
    TidewellStyle style;
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        Form form(kind, &style);
        const QSize size = form.button->size();
        const QImage idle = form.button->grab().toImage();
        ButtonBusy *busy = ButtonBusy::of(form.button);
        busy->setBusy(true);
        test::flushEvents();
        ASSERT_NE(busy->spinner(), nullptr);
        EXPECT_TRUE(busy->spinner()->isVisible());
        EXPECT_LE(
            (busy->spinner()->geometry().center() - form.button->rect().center()).manhattanLength(),
            1);
        EXPECT_EQ(form.button->size(), size);
        // Without the spinner the busy button shows neither label nor icon.
        busy->spinner()->hide();
        const QImage bare = form.button->grab().toImage();
        busy->spinner()->show();
        EXPECT_NE(bare, idle);
        busy->setBusy(false);
        test::flushEvents();
        EXPECT_FALSE(busy->spinner()->isVisible());
        EXPECT_EQ(form.button->grab().toImage(), idle);
    }
}

// The invite codes: the page's content (and the busy button in it) gives way
// to the load-state view's loading page while the work runs. The focus comes
// back to the button with the content, and stays where the customer took it
// meanwhile.
TEST(ButtonBusyTest, AButtonHiddenWithTheFocusWhileBusyTakesItBackAfterwards) {
    TidewellStyle style;
    enum class Order { showThenDone, doneThenShow, movedOn };
    for (const Order order : {Order::showThenDone, Order::doneThenShow, Order::movedOn}) {
        SCOPED_TRACE(int(order));
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *back = new TextButton("Back");
        auto *content = new QWidget;
        auto *contentColumn = new QVBoxLayout(content);
        auto *create = new FilledButton("Create invitation code");
        contentColumn->addWidget(create);
        auto *body = new LoadStateView(content);
        body->showContent();
        column->addWidget(back);
        column->addWidget(body);
        for (QWidget *w : window.findChildren<QWidget *>())
            w->setStyle(&style);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        test::flushEvents();
        create->setFocus(Qt::TabFocusReason);

        ButtonBusy::of(create)->setBusy(true);
        body->showLoading();
        test::flushEvents();
        EXPECT_FALSE(create->hasFocus()); // Qt moved it on
        if (order == Order::movedOn) {
            // The customer took the keyboard to Back meanwhile.
            back->setFocus(Qt::TabFocusReason);
            test::flushEvents();
        }
        if (order == Order::doneThenShow) {
            ButtonBusy::of(create)->setBusy(false);
            EXPECT_FALSE(create->hasFocus()); // still hidden
            body->showContent();
        } else {
            body->showContent();
            ButtonBusy::of(create)->setBusy(false);
        }
        test::flushEvents();
        if (order == Order::movedOn)
            EXPECT_EQ(QApplication::focusWidget(), back);
        else
            EXPECT_EQ(QApplication::focusWidget(), create);
    }
}

} // namespace
} // namespace tw
