#pragma once

// The support fixture with the theme and a navigator that hosts a page as
// its only route, for the widget tests.

#include "support_fixture.h"

#include "widgets/navigator.h"

#include <QApplication>

namespace tw::test {

class SupportPagesTest : public SupportTest {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class Page> Page *host(Page *page, QSize size = {1280, 800}) {
        navigator = std::make_unique<Navigator>();
        navigator->resize(size);
        navigator->setInitialPage(page);
        navigator->show();
        pump();
        return page;
    }
    static void pump() {
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }
    // The text of the transient message shown now ("" for none).
    static QString shownMessage();

    std::unique_ptr<Navigator> navigator;
};

} // namespace tw::test
