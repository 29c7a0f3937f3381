// Every test starts from the state of a fresh process: no table registered and
// no current locale; QLocale's default is put back afterwards.
#pragma once

#include "l10n/message_lookup.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <ostream>

// Failures show texts as text, with invisible characters named ("<U+200C>").
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"';
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Format)
            *os << "<U+" << QString::number(c, 16).toUpper().toStdString() << '>';
        else
            *os << QString::fromUcs4(&c, 1).toStdString();
    }
    *os << '"';
}

class L10nTest : public ::testing::Test {
protected:
    void SetUp() override { tw::l10n::MessageLookup::instance().resetForTesting(); }
    void TearDown() override {
        tw::l10n::MessageLookup::instance().resetForTesting();
        QLocale::setDefault(QLocale::system());
    }
};
