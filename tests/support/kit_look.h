#pragma once

// The kit's looks in a test program, put on the application as the app's
// start-up puts them: the process-wide theme installed, which brings the
// kit's style, the scheme's palette and the body font. A widget test sees
// its widgets drawn as the customer sees them, not in the toolkit's stock
// style. The GUI test main registers it for every widget test program; a
// program that makes the theme itself (the composition root's test) opts
// out; a program with a main of its own registers it there.

#include "base/process_wide.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <memory>

namespace tw::test {

// Runs after the programs' own environments: a theme one of them made is
// installed, else this one makes it for the run.
class KitLookEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<ProcessWideInstance<Theme>> m_theme;
};

} // namespace tw::test
