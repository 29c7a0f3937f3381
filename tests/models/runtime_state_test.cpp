/*
 * Checks how the runtime state types start out, compare, hash and print. The AppState tests take
 * AppState::initial as a constant reference point and derive variants from it with copyWith, whose
 * lambda edits a copy. Two kinds of equality are kept apart: the bounded lists count as equal when
 * they are the same list object, while the other fields tested are compared by their contents. The
 * view records are then checked the same way, with callbacks and builders compared by the pointer
 * they hold.
 */
#include "models/app_state.h"
#include "models/view_state.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tw;

namespace {
// A handle to something the widget layer defines; only its identity matters.
template <class T> std::shared_ptr<const T> opaqueHandle() {
    const auto owner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership of the int but hands out its address as a T
    // pointer. T can therefore stay incomplete, since deletion goes through the int. Nothing may
    // dereference the handle. Two handles alive at the same time have different addresses, which
    // is what the inequality checks rely on.
    return std::shared_ptr<const T>(owner, reinterpret_cast<const T *>(owner.get()));
}
} // namespace

TEST(AppState, StartValues) {
    const auto s = AppState::initial(1280, 10);
    EXPECT_FALSE(s.isInit);
    EXPECT_EQ(s.pageLabel, PageLabel::dashboard);
    EXPECT_TRUE(s.packages.isEmpty());
    EXPECT_FALSE(s.colorSchemes.lightColorScheme.has_value());
    EXPECT_FALSE(s.colorSchemes.darkColorScheme.has_value());
    EXPECT_EQ(s.viewWidth, 1280);
    EXPECT_EQ(s.version, 10);
    EXPECT_EQ(s.requests.maxLength(), 1000);
    EXPECT_EQ(s.logs.maxLength(), 1000);
    EXPECT_EQ(s.traffics.maxLength(), 30);
    EXPECT_EQ(s.totalTraffic.up().value(), 0);
    EXPECT_EQ(s.totalTraffic.down().value(), 0);
    // An unset run time is not the same as zero: OtherFieldsCompareByValue expects a state with
    // runTime 0 to differ from a fresh one.
    EXPECT_FALSE(s.runTime.has_value());
    EXPECT_FALSE(s.brightness.has_value());
    EXPECT_FALSE(s.localIp.has_value());
}

TEST(AppState, BoundedListsCompareByIdentity) {
    const auto s = AppState::initial(800, 10);
    // An empty edit leaves the copy holding the very list objects of the source, so both equality
    // and hash must agree.
    const auto same = copyWith(s, [](AppState &) {});
    EXPECT_EQ(s, same);
    EXPECT_EQ(qHash(s), qHash(same));

    // Adding to the shared items alone is no change; publishing a new list object is.
    auto added = same;
    // The items are shared, so this entry is also seen through s.logs; that is why the published
    // copy below has size 1.
    added.logs.add(Log(LogLevel::info, QString("x")));
    EXPECT_EQ(s, added);
    const auto published = copyWith(s, [](AppState &a) { a.logs = a.logs.copyWith(); });
    EXPECT_FALSE(s == published);
    EXPECT_EQ(published.logs.size(), 1); // the same items behind the new object

    // Two different lists with the same items are not equal.
    const auto a =
        copyWith(s, [](AppState &x) { x.traffics = FixedList<Traffic>(30, {Traffic(1, 2, 3)}); });
    // Traffic(1, 2, 3) equals another Traffic(1, 2, 3), so the inequality can come only from the
    // two separate list objects.
    const auto b =
        copyWith(s, [](AppState &x) { x.traffics = FixedList<Traffic>(30, {Traffic(1, 2, 3)}); });
    EXPECT_FALSE(a == b);
    const auto r1 = copyWith(s, [](AppState &x) { x.requests = x.requests.copyWith(); });
    EXPECT_FALSE(s == r1);
}

TEST(AppState, OtherFieldsCompareByValue) {
    const auto s = AppState::initial(800, 10);
    // Builds a state with one test address whose inner map holds HK with the given value and JP
    // with 12, so two results differ in the HK entry alone.
    auto withDelay = [&](std::optional<int> v) {
        return copyWith(s, [&](AppState &x) {
            OrderedMap<QString, std::optional<int>> inner;
            inner.insert("HK", v);
            inner.insert("JP", 12);
            x.delayMap.insert("https://t/204", inner);
        });
    };
    EXPECT_EQ(withDelay(0), withDelay(0));
    // Zero, -1 and an empty optional are three distinct delays; none may be folded into another
    // when states are compared.
    EXPECT_FALSE(withDelay(0) == withDelay(-1));
    EXPECT_FALSE(withDelay(std::nullopt) == withDelay(0));

    Group g{GroupType::Selector, {}, QString("HK"), {}, {}, "", "Proxy"};
    EXPECT_EQ(copyWith(s, [&](AppState &x) { x.groups = {g}; }),
              copyWith(s, [&](AppState &x) { x.groups = {g}; }));
    EXPECT_FALSE(s == copyWith(s, [&](AppState &x) { x.groups = {g}; }));
    // The id is carried over because it takes part in Traffic's equality; this way the changed up
    // value, 0 to 1, is the sole difference.
    EXPECT_FALSE(
        s == copyWith(s, [](AppState &x) { x.totalTraffic = Traffic(x.totalTraffic.id(), 1, 0); }));
    EXPECT_FALSE(s == copyWith(s, [](AppState &x) { x.brightness = Brightness::dark; }));
    EXPECT_FALSE(s == copyWith(s, [](AppState &x) { x.runTime = 0; }));
}

TEST(AppState, ViewModeThresholds) {
    struct Case {
        double width;
        ViewMode mode;
    };
    // Both bounds belong to the smaller mode: 600 is still mobile and 840 still laptop, and half a
    // unit more moves on. NaN compares false with every number, so it reaches desktop when the
    // code asks "width <= bound" and falls through; asking "width > bound" instead would make it
    // mobile.
    const Case cases[] = {
        {0, ViewMode::mobile},
        {600, ViewMode::mobile},
        {600.5, ViewMode::laptop},
        {840, ViewMode::laptop},
        {840.5, ViewMode::desktop},
        {1920, ViewMode::desktop},
        {std::nan(""), ViewMode::desktop},
        {INFINITY, ViewMode::desktop},
    };
    // The state's own method and the free function must give the same answer for every width in
    // the table.
    for (const auto &c : cases) {
        EXPECT_EQ(AppState::initial(c.width, 10).viewMode(), c.mode) << c.width;
        EXPECT_EQ(viewModeForWidth(c.width), c.mode) << c.width;
    }
}

TEST(ColorSchemes, SeedForBrightness) {
    const ColorSchemes none;
    const auto light = none.getColorSchemeForBrightness(Brightness::light);
    EXPECT_EQ(light, ColorScheme::fromSeed(QColor::fromRgba(0xFF8B4513), Brightness::light));
    // Without a known brightness the light scheme is used.
    EXPECT_EQ(none.getColorSchemeForBrightness(std::nullopt), light);
    EXPECT_EQ(none.getColorSchemeForBrightness(Brightness::dark),
              ColorScheme::fromSeed(QColor::fromRgba(0xFF8B4513), Brightness::dark));

    ColorScheme system;
    // Only the primary colour is set. The expected result is a scheme seeded from that blue, so
    // the system scheme serves as a source for the seed and is not returned as it stands.
    system.primary = QColor(Qt::blue);
    ColorSchemes both{system, std::nullopt};
    EXPECT_EQ(both.getColorSchemeForBrightness(Brightness::light),
              ColorScheme::fromSeed(Qt::blue, Brightness::light));
    // The dark side has no system scheme: the default seed stands in.
    EXPECT_EQ(both.getColorSchemeForBrightness(Brightness::dark),
              ColorScheme::fromSeed(QColor::fromRgba(0xFF8B4513), Brightness::dark));
}

TEST(ViewState, RecordsCompareByValue) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((StartButtonSelectorState{true, false}), (StartButtonSelectorState{true, false}));
    EXPECT_FALSE((StartButtonSelectorState{true, false}) == (StartButtonSelectorState{true, true}));

    ProxyState p{true, true, {"localhost", "127.*"}, 7890};
    EXPECT_EQ(p, (ProxyState{true, true, {"localhost", "127.*"}, 7890}));
    EXPECT_FALSE(p == (ProxyState{true, true, {"127.*", "localhost"}, 7890})); // lists keep order
    // The exact text is fixed here, including the key "bassDomain", booleans as words and list
    // items without quotes.
    EXPECT_EQ(
        toString(p),
        "ProxyState(isStart: true, systemProxy: true, bassDomain: [localhost, 127.*], port: 7890)");

    TrayState t1;
    t1.selectedMap.insert("a", "1");
    t1.selectedMap.insert("b", "2");
    TrayState t2;
    t2.selectedMap.insert("b", "2");
    t2.selectedMap.insert("a", "1");
    EXPECT_EQ(t1, t2); // maps by entries, whatever their order
    // Equal values must have equal hashes, so the hash may not depend on the order of insertion
    // either.
    EXPECT_EQ(qHash(t1), qHash(t2));

    const auto card =
        copyWith(ProxyCardState{"HK", std::nullopt}, [](ProxyCardState &c) { c.testUrl = "u"; });
    EXPECT_EQ(card, (ProxyCardState{"HK", QString("u")}));

    EXPECT_EQ((ClashConfigState{false, ClashConfig{}}), (ClashConfigState{false, ClashConfig{}}));
    EXPECT_FALSE((ClashConfigState{false, ClashConfig{}}) ==
                 (ClashConfigState{true, ClashConfig{}}));
}

TEST(ViewState, NavigationItemsCompareBuildersByIdentity) {
    // Both handles stay alive through the test, so their addresses cannot coincide.
    const auto builder = opaqueHandle<PageBuilder>();
    const auto other = opaqueHandle<PageBuilder>();
    const NavigationItem a{"dashboard",
                           PageLabel::dashboard,
                           std::nullopt,
                           builder,
                           true,
                           std::nullopt,
                           {NavigationItemMode::mobile, NavigationItemMode::desktop}};
    // The copy shares the builder handle, which keeps it equal until the handle is replaced.
    auto b = a;
    EXPECT_EQ(a, b);
    b.fragment = other;
    EXPECT_FALSE(a == b);
    auto c = a;
    // The modes are an ordered list: the same two in reverse make a different item.
    c.modes = {NavigationItemMode::desktop, NavigationItemMode::mobile};
    EXPECT_FALSE(a == c);
    EXPECT_EQ((HomeState{PageLabel::dashboard, {a}, ViewMode::desktop, std::nullopt}),
              (HomeState{PageLabel::dashboard, {a}, ViewMode::desktop, std::nullopt}));
}

TEST(ViewState, VM2) {
    const VM2<bool, QList<QString>> a{true, {"x"}};
    const VM2<bool, QList<QString>> b{true, {"x"}};
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == (VM2<bool, QList<QString>>{false, {"x"}}));

    // Same values, different type arguments: not equal.
    const VM2<int, int> ints{1, 2};
    // Comparing different instantiations compiles and yields false, even though 1 == 1 and 2 == 2
    // hold for the values.
    const VM2<std::int64_t, int> longs{1, 2};
    EXPECT_FALSE(ints == longs);
    const VM2<std::optional<int>, int> optional{1, 2};
    EXPECT_FALSE(ints == optional);

    EXPECT_EQ(a.toString(), "VM2<bool, QList<QString>>(a: true, b: [x])");
    // The text names the type arguments, writes an enum value with its type in front and an empty
    // optional as null.
    EXPECT_EQ((VM2<Mode, std::optional<QString>>{Mode::global, std::nullopt}).toString(),
              "VM2<Mode, std::optional<QString>>(a: Mode.global, b: null)");

    const VM2<Json, int> j1{Json::parse(R"({"a":1,"b":2})"), 0};
    // The keys come in another order and 1 is written as 1.0; neither may count as a difference.
    const VM2<Json, int> j2{Json::parse(R"({"b":2,"a":1.0})"), 0};
    EXPECT_TRUE(j1 == j2); // deep equality
}

TEST(ViewState, CommonMessageAndAppBar) {
    const auto m1 = CommonMessage::create("saved");
    const auto m2 = CommonMessage::create("saved");
    // The texts are the same but every message gets its own id, so showing "saved" twice gives two
    // messages.
    EXPECT_FALSE(m1 == m2);
    EXPECT_EQ(m1.duration, std::chrono::seconds(3));
    // A UUID in text form has 32 hexadecimal digits and 4 dashes. With groups of 8, 4, 4, 4 and 12
    // digits, the third group starts at index 14 with the version and the fourth at index 19 with
    // the variant.
    EXPECT_EQ(m1.id.size(), 36);
    EXPECT_EQ(m1.id[14], u'4'); // version 4
    EXPECT_TRUE(QStringLiteral("89ab").contains(m1.id[19]));

    const auto search = std::make_shared<const SearchHandler>([](const QString &) {});
    const auto action = opaqueHandle<AppBarAction>();
    const CommonAppBarState bar{{action}, search, false};
    EXPECT_EQ(bar, (CommonAppBarState{{action}, search, false}));
    EXPECT_FALSE(bar == (CommonAppBarState{{opaqueHandle<AppBarAction>()}, search, false}));
    // A second handler with the same empty body is still another object, so the bars differ.
    EXPECT_FALSE(bar ==
                 (CommonAppBarState{{action},
                                    std::make_shared<const SearchHandler>([](const QString &) {}),
                                    false}));
    EXPECT_EQ(CommonAppBarState{}, CommonAppBarState{});
    const auto searching = copyWith(bar, [](CommonAppBarState &s) { s.searching = true; });
    EXPECT_FALSE(bar == searching);
    // Changing one field keeps the handler pointer, so a rebuilt bar does not look as if its
    // callback had changed.
    EXPECT_EQ(searching.onSearch, search);
}
