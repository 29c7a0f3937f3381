/*
 * Checks the helpers that turn enum values into names and back, and the group type functions built
 * beside them. Each value has a declared name and a JSON name, which may differ, and decoding
 * accepts the JSON name alone. Failed decoding throws an EnumNameError whose text lists the
 * accepted names, while the find variant gives back no value instead.
 */
#include "enum/enums.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace tw;

TEST(Enums, JsonNamesDifferOnlyWhereDeclared) {
    EXPECT_EQ(enumJsonName(DnsMode::fakeIp), "fake-ip");
    EXPECT_EQ(enumJsonName(DnsMode::redirHost), "redir-host");
    EXPECT_EQ(enumFromJsonName<DnsMode>(QStringLiteral("fake-ip")), DnsMode::fakeIp);
    EXPECT_EQ(enumJsonName(ExternalControllerStatus::close), "");
    EXPECT_EQ(enumFromJsonName<ExternalControllerStatus>(QString()),
              ExternalControllerStatus::close);
    EXPECT_EQ(enumFromJsonName<ExternalControllerStatus>(QStringLiteral("127.0.0.1:9090")),
              ExternalControllerStatus::open);
    EXPECT_EQ(enumJsonName(ChipType::delete_), "delete");
    // enumToString uses the declared names and ignores JSON spellings: fakeIp prints as
    // "DnsMode.fakeIp" here, yet encodes as "fake-ip" above.
    EXPECT_EQ(enumToString(GroupType::URLTest), "GroupType.URLTest");
    EXPECT_EQ(enumToString(DnsMode::fakeIp), "DnsMode.fakeIp");
}

TEST(Enums, DecodingIsExactAndCaseSensitive) {
    const struct {
        const char *text;
        // The enum type is a template argument and cannot be picked from table data, so each row
        // brings its own function. Its `true` is reached only when decoding failed to throw.
        bool (*decode)(const char *);
    } bad[] = {
        {"fakeIp",
         [](const char *t) {
             enumFromJsonName<DnsMode>(std::string_view(t));
             return true;
         }},
        {"redirHost",
         [](const char *t) {
             enumFromJsonName<DnsMode>(std::string_view(t));
             return true;
         }},
        {"Rule",
         [](const char *t) {
             enumFromJsonName<Mode>(std::string_view(t));
             return true;
         }},
        {"127.0.0.1:9091",
         [](const char *t) {
             enumFromJsonName<ExternalControllerStatus>(std::string_view(t));
             return true;
         }},
    };
    for (const auto &c : bad)
        EXPECT_THROW(c.decode(c.text), EnumNameError) << c.text;

    // EXPECT_THROW cannot look at the message, so this repeats one case by hand: the text must
    // quote the input and list the names in declaration order.
    try {
        enumFromJsonName<Mode>(std::string_view("Rule"));
        ADD_FAILURE() << "\"Rule\" was read";
    } catch (const EnumNameError &e) {
        EXPECT_NE(std::string(e.what()).find("\"Rule\""), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("rule, global, direct"), std::string::npos);
    }
}

TEST(Enums, AFailureListsEveryNameAnEmptyOneToo) {
    try {
        enumFromJsonName<ExternalControllerStatus>(std::string_view("127.0.0.1:9091"));
        ADD_FAILURE() << "an unknown address was read";
    } catch (const EnumNameError &e) {
        EXPECT_STREQ(e.what(),
                     "\"127.0.0.1:9091\" is not one of the supported values: , 127.0.0.1:9090");
    }
    EXPECT_FALSE(findEnumByJsonName<Mode>("Rule").has_value());
    EXPECT_EQ(findEnumByJsonName<ExternalControllerStatus>(""), ExternalControllerStatus::close);
}

TEST(Enums, GroupTypeOperations) {
    EXPECT_EQ(groupTypeValueList(),
              QStringList({"Selector", "URLTest", "Fallback", "LoadBalance", "Relay"}));
    const std::pair<const char *, GroupType> profileNames[] = {
        {"select", GroupType::Selector},
        {"url-test", GroupType::URLTest},
        {"fallback", GroupType::Fallback},
        {"load-balance", GroupType::LoadBalance},
        {"relay", GroupType::Relay}};
    for (const auto &[text, type] : profileNames)
        EXPECT_EQ(groupTypeParseProfileType(QString::fromLatin1(text)), type);
    // Profiles spell the type "select". "Selector" is the name in the list above, and the profile
    // parser must refuse it.
    EXPECT_THROW(groupTypeParseProfileType(QStringLiteral("Selector")), EnumNameError);

    EXPECT_TRUE(groupTypeIsComputedSelected(GroupType::URLTest));
    EXPECT_TRUE(groupTypeIsComputedSelected(GroupType::Fallback));
    // Together with the two checks above this covers the five group types; a new type needs a
    // decision here.
    for (auto t : {GroupType::Selector, GroupType::LoadBalance, GroupType::Relay})
        EXPECT_FALSE(groupTypeIsComputedSelected(t));
}

TEST(Enums, PositionsFollowDeclarationOrder) {
    // The count and the last index move together: 37 values put the last one at 36. Adding or
    // reordering action methods breaks these numbers.
    EXPECT_EQ(enumValues<ActionMethod>().size(), 37);
    EXPECT_EQ(enumIndex(ActionMethod::getCurrentProfileName), 36);
    EXPECT_EQ(enumValues<Mode>(), QList<Mode>({Mode::rule, Mode::global, Mode::direct}));
    EXPECT_EQ(enumIndex(LogLevel::silent), 4);
}
