#pragma once

// The fixture of a screenshot test: each test runs in one look of the screen
// (its parameter), put on before the test's own set-up ends and taken off
// after its tear-down. `Base` is the area's own fixture (its stand-ins and
// environment); `Look` is ScreenLook or an area's look that adds a size,
// with the same name, brightness and locale.

#include "screen_look.h"

#include <gtest/gtest.h>

namespace tw::test {

template <class Base = ::testing::Test, class Look = ScreenLook>
class ScreenLookFixture : public Base, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        Base::SetUp();
        applyScreenLook(look().brightness, look().locale);
    }
    void TearDown() override {
        resetScreenLook();
        Base::TearDown();
    }
    const Look &look() const { return this->GetParam(); }
};

} // namespace tw::test
