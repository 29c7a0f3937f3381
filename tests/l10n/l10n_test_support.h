// Every test starts from the state of a fresh process: no table registered and
// no current locale; QLocale's default is put back afterwards.
#pragma once

#include "l10n/message_lookup.h"

#include <gtest/gtest.h>

#include <QLocale>

class L10nTest : public ::testing::Test {
protected:
    void SetUp() override { tw::l10n::MessageLookup::instance().resetForTesting(); }
    void TearDown() override {
        tw::l10n::MessageLookup::instance().resetForTesting();
        QLocale::setDefault(QLocale::system());
    }
};
