// The notifiers' update rule: numbers, flags, enumerations and none by value
// (doubles bit for bit), texts, records and lists by identity, FixedList as
// it is; the write-back comes before the caller tells anyone.

#include "models/config.h"
#include "ui_support/update_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tw {
namespace {

// A notifier as the state layer builds one: the rule decides, then listeners.
template <class T> struct MirroredValue {
    explicit MirroredValue(T first)
        : value(std::move(first)) {}
    T value;
    T written{};
    QStringList events;
    void set(const T &next) {
        if (updateShouldNotify(value, next, [this](const T &v) {
                written = v;
                events << "onUpdate";
            })) {
            value = next;
            events << "listeners";
        }
    }
};

TEST(UpdateRuleTest, NumbersFlagsEnumsAndNoneCompareByValue) {
    EXPECT_TRUE(isSameForUpdate(3, 3));
    EXPECT_FALSE(isSameForUpdate(3, 4));
    EXPECT_TRUE(isSameForUpdate(true, true));
    EXPECT_TRUE(isSameForUpdate(PageLabel::logs, PageLabel::logs));
    EXPECT_FALSE(isSameForUpdate(PageLabel::logs, PageLabel::tools));
    EXPECT_TRUE(isSameForUpdate(900.0, 900.0));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(isSameForUpdate(nan, nan));   // the same bits
    EXPECT_FALSE(isSameForUpdate(0.0, -0.0)); // other bits
    EXPECT_TRUE(isSameForUpdate(std::optional<std::int64_t>(), std::optional<std::int64_t>()));
    EXPECT_FALSE(isSameForUpdate(std::optional<int>(), std::optional<int>(0)));
    EXPECT_TRUE(isSameForUpdate(std::optional<int>(5), std::optional<int>(5)));
}

TEST(UpdateRuleTest, TextsRecordsAndListsCompareByIdentity) {
    auto a = std::make_shared<const AppSettingProps>();
    auto equal = std::make_shared<const AppSettingProps>(*a);
    EXPECT_EQ(*a, *equal);
    EXPECT_TRUE(isSameForUpdate(a, a));
    EXPECT_FALSE(isSameForUpdate(a, equal)); // an equal record in a new object is a change
    auto text = std::make_shared<const QString>("192.168.1.2");
    EXPECT_FALSE(isSameForUpdate(text, std::make_shared<const QString>("192.168.1.2")));
    EXPECT_TRUE(isSameForUpdate(std::optional<std::shared_ptr<const QString>>(),
                                std::optional<std::shared_ptr<const QString>>()));

    FixedList<int> list(30, {1, 2});
    const FixedList<int> sameList = list;
    EXPECT_TRUE(isSameForUpdate(list, sameList));
    EXPECT_FALSE(isSameForUpdate(list, list.copyWith()));
}

TEST(UpdateRuleTest, WritesBackBeforeListenersAndOnlyOnChange) {
    MirroredValue<double> width(800.0);
    width.set(800.0);
    EXPECT_TRUE(width.events.isEmpty()); // equal number: neither written back nor announced
    width.set(1024.0);
    EXPECT_EQ(width.events, (QStringList{"onUpdate", "listeners"}));
    EXPECT_EQ(width.written, 1024.0);

    MirroredValue<FixedList<int>> logs(FixedList<int>(1000));
    logs.set(logs.value);
    EXPECT_TRUE(logs.events.isEmpty());
    logs.set(logs.value.copyWith());
    EXPECT_EQ(logs.events, (QStringList{"onUpdate", "listeners"}));

    MirroredValue<std::shared_ptr<const AppSettingProps>> setting(
        std::make_shared<const AppSettingProps>());
    setting.set(std::make_shared<const AppSettingProps>(*setting.value));
    EXPECT_EQ(setting.events, (QStringList{"onUpdate", "listeners"}));
}

} // namespace
} // namespace tw
