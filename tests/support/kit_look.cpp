/*
 * Installs the process-wide theme, first making one, dropped at tear-down, if none exists.
 */
#include "kit_look.h"

namespace tw::test {

void KitLookEnvironment::SetUp() {
    if (!ProcessWide<Theme>::find())
        m_theme = std::make_unique<ProcessWideInstance<Theme>>();
    theme().install();
}

void KitLookEnvironment::TearDown() {
    m_theme.reset();
}

} // namespace tw::test
