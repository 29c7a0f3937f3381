// What the kit tells a screen reader: the texts it reads are the texts shown,
// without the direction marks that only lay them out.

#include "widgets_test_support.h"

#include "common/bidi_text.h"
#include "widgets/buttons.h"
#include "widgets/kit_accessibility.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace tw {
namespace {

// A number with its unit, isolated twice as the usage line does.
QString isolatedUsage() {
    return QStringLiteral("Used ") +
           isolatedLeftToRight(isolatedLeftToRight(QStringLiteral("10.20 GB")) +
                               QStringLiteral(" / ") +
                               isolatedLeftToRight(QStringLiteral("100.00 GB")));
}

const QString kReadUsage = QStringLiteral("Used 10.20 GB / 100.00 GB");

TEST(KitAccessibilityTest, NamesAndDescriptionsAreReadWithoutDirectionMarks) {
    installKitAccessibility();
    struct Case {
        const char *what;
        std::function<QWidget *(QWidget *)> make;
        QAccessible::Text text;
        QString expected;
    };
    const Case cases[] = {
        {"a label's text", [](QWidget *p) { return new QLabel(isolatedUsage(), p); },
         QAccessible::Name, kReadUsage},
        {"a kit button's text",
         [](QWidget *p) {
             return new FilledButton(
                 QStringLiteral("Pay ") + isolatedLeftToRight(QStringLiteral("¥204.98")), p);
         },
         QAccessible::Name, QStringLiteral("Pay ¥204.98")},
        {"a name set in code",
         [](QWidget *p) {
             auto *field = new QLineEdit(p);
             field->setAccessibleName(isolated(QStringLiteral("套餐 1")));
             return field;
         },
         QAccessible::Name, QStringLiteral("套餐 1")},
        {"a description set in code",
         [](QWidget *p) {
             auto *box = new QCheckBox(QStringLiteral("Usage"), p);
             box->setAccessibleDescription(isolatedUsage());
             return box;
         },
         QAccessible::Description, kReadUsage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        QWidget *widget = c.make(&window);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(c.text), c.expected);
    }
}

// The reading keeps what Qt tells of each widget: its role, state, actions
// and place in the tree, and the value the customer typed as typed.
TEST(KitAccessibilityTest, ReadTextsKeepQtsRolesStatesActionsAndTree) {
    installKitAccessibility();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QCheckBox(QStringLiteral("Stay on top"), &window);
    auto *field = new QLineEdit(&window);
    const QString typed = isolatedLeftToRight(QStringLiteral("a@b.c"));
    field->setText(typed);
    layout->addWidget(box);
    layout->addWidget(field);

    QAccessibleInterface *boxNode = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(boxNode, nullptr);
    EXPECT_EQ(boxNode->role(), QAccessible::CheckBox);
    EXPECT_FALSE(boxNode->state().checked);
    ASSERT_NE(boxNode->actionInterface(), nullptr);
    boxNode->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(boxNode->state().checked);

    QAccessibleInterface *windowNode = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(boxNode->parent(), windowNode);
    EXPECT_EQ(windowNode->child(windowNode->indexOfChild(boxNode)), boxNode);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box), boxNode);

    QAccessibleInterface *fieldNode = QAccessible::queryAccessibleInterface(field);
    EXPECT_EQ(fieldNode->text(QAccessible::Value), typed);
    ASSERT_NE(fieldNode->textInterface(), nullptr);
    EXPECT_EQ(fieldNode->textInterface()->characterCount(), typed.size());
}

// A widget's interface goes with it; one made again for a new widget reads it.
TEST(KitAccessibilityTest, AnInterfaceGoesWithItsWidget) {
    installKitAccessibility();
    for (int round = 0; round < 3; ++round) {
        auto window = std::make_unique<QWidget>();
        auto *label = new QLabel(isolatedUsage(), window.get());
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(node, nullptr);
        const QAccessible::Id id = QAccessible::uniqueId(node);
        EXPECT_EQ(node->text(QAccessible::Name), kReadUsage);
        window.reset();
        EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
    }
}

// A reader names the navigator after the page on top: a page's name may sit
// a few frames down (a sheet's page), a control's name (its Close button) is
// no page's, and a page left hidden beneath (the loading page's face) no
// longer names it.
TEST(KitAccessibilityTest, TheNavigatorReadsAsThePageOnTop) {
    installKitAccessibility();
    ManualAnimationClock clock;
    test::NavigatorWindow window;
    auto *loading = new QWidget;
    loading->setAccessibleName(QStringLiteral("Loading"));
    window.navigator->setInitialPage(loading);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(window.navigator);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Loading"));

    auto *page = new QWidget;
    auto *close = new QPushButton(page);
    close->setAccessibleName(QStringLiteral("Close"));
    QWidget *frame = page;
    for (int depth = 0; depth < 4; ++depth)
        frame = new QWidget(frame);
    frame->setAccessibleName(QStringLiteral("Theme"));
    test::Pending<std::optional<std::any>> pushed;
    pushed.start(window.navigator->pushRoute(std::make_unique<StandardPageRoute>(page)));
    clock.advance(400);
    test::flushEvents();
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Theme"));
}

} // namespace
} // namespace tw
