/*
 * Adds the theme and reduced motion to the support fixture and takes down the navigator.
 */
#include "support_pages_fixture.h"

#include "widgets/motion.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

namespace tw::test {

void SupportPagesTest::SetUp() {
    SupportTest::SetUp();
    theme().install();
    setSystemReducedMotion(true);
}

void SupportPagesTest::TearDown() {
    // The hosted page goes before the store it was given.
    navigator.reset();
    SupportTest::TearDown();
}

QString SupportPagesTest::shownMessage() {
    TransientMessageView *view = TransientMessageView::current();
    return view ? view->text() : QString();
}

} // namespace tw::test
