/*
 * Checks the account forms' validation rules as plain function calls, with no page or controller
 * built. One table pairs each call with the localized text it must return, or with nothing when
 * the input must pass, and a single loop runs the rows. Expected texts are read from the
 * localizations object, not written out, so rewording a message needs no change here.
 */
#include "pages/account/account_rules.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <functional>

namespace tw::test {
namespace {

using account::FieldMessage;

// One row of the table. Both the call and the expected text are stored as callables, so neither
// runs until the loop reaches the row; name only labels a failure.
struct RuleCase {
    const char *name;
    std::function<FieldMessage()> rule;
    std::function<QString()> message; // null: the text passes
};

TEST(AccountRules, EachFieldGivesItsMessageOrPasses) {
    using namespace account;
    // The message lambdas capture this reference, so it has to stay in scope until the loop has
    // finished.
    const auto &l = appLocalizations();
    const auto none = std::function<QString()>();
    // Rows sit on both sides of a limit: registration refuses 7 characters and takes 8, while a
    // changed password is refused at 5 and taken at 6. The flag passed to registerEmail matters
    // too: "a@c" fails with false, yet "name" passes with true.
    const RuleCase cases[] = {
        {"sign-in e-mail empty", [] { return signInEmail({}); },
         [&] { return l.pleaseInputEmail(); }},
        {"sign-in e-mail anything", [] { return signInEmail(" x"); }, none},
        {"sign-in password empty", [] { return signInPassword({}); },
         [&] { return l.pleaseInputPassword(); }},
        {"sign-in password blank", [] { return signInPassword(" "); }, none},

        {"free e-mail empty", [] { return registerEmail({}, false); },
         [&] { return l.emailInput(); }},
        {"free e-mail good", [] { return registerEmail("a.b@c.io", false); }, none},
        {"free e-mail no dot", [] { return registerEmail("a@c", false); },
         [&] { return l.pleaseInputEmail(); }},
        {"free e-mail leading blank", [] { return registerEmail(" a@c.io", false); },
         [&] { return l.pleaseInputEmail(); }},
        {"listed e-mail name", [] { return registerEmail("name", true); }, none},
        {"listed e-mail one at", [] { return registerEmail("name@any", true); }, none},
        {"listed e-mail two ats", [] { return registerEmail("a@b@c", true); },
         [&] { return l.emailInputError(); }},
        {"listed e-mail starts with at", [] { return registerEmail("@b", true); },
         [&] { return l.emailInput(); }},

        {"password empty", [] { return registerPassword({}); },
         [&] { return l.pleaseInputPassword(); }},
        {"password 7", [] { return registerPassword("1234567"); },
         [&] { return l.passwordInputMustBeAtLeast8Characters(); }},
        {"password 8", [] { return registerPassword("12345678"); }, none},
        {"invite required empty", [] { return inviteCode({}, true); },
         [&] { return l.inviteCodeInputRequiredDesc(); }},
        {"invite optional empty", [] { return inviteCode({}, false); }, none},
        {"code empty", [] { return emailCode({}); }, [&] { return l.pleaseInputEmailCode(); }},

        {"reset e-mail empty", [] { return resetEmail({}); }, [&] { return l.pleaseInputEmail(); }},
        {"reset e-mail blanks", [] { return resetEmail("   "); }, none},
        {"reset password empty", [] { return resetNewPassword({}); },
         [&] { return l.newPassword(); }},
        {"reset password one", [] { return resetNewPassword("x"); }, none},

        {"current empty", [] { return currentPassword({}); },
         [&] { return l.pleaseInputCurrentPassword(); }},
        {"new empty", [] { return changedPassword({}); },
         [&] { return l.pleaseInputNewPassword(); }},
        {"new 5", [] { return changedPassword("12345"); },
         [&] { return l.passwordLengthCannotBeLessThan6(); }},
        {"new 6", [] { return changedPassword("123456"); }, none},
        {"confirm empty", [] { return confirmedPassword({}, "123456"); },
         [&] { return l.confirmNewPassword(); }},
        {"confirm differs", [] { return confirmedPassword("123457", "123456"); },
         [&] { return l.twoInputPasswordNotMatch(); }},
        {"confirm same", [] { return confirmedPassword("123456", "123456"); }, none},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one fails.
    for (const RuleCase &c : cases) {
        const FieldMessage got = c.rule();
        // An empty std::function throws when called, so it is tested first; such a row demands
        // nullopt, which an empty message string would not satisfy.
        if (c.message)
            EXPECT_EQ(got, c.message()) << c.name;
        else
            EXPECT_EQ(got, std::nullopt) << c.name;
    }
}

} // namespace
} // namespace tw::test
