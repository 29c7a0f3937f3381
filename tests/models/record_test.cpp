/*
 * Runs two sample records, Inner and Outer, through JSON writing and reading, text form, equality,
 * hashing and copying. Each record lists its members in a fields() tuple, and the order of that
 * tuple is the order of keys in the expected strings, so moving or renaming an entry changes them.
 * Cases either build an Outer in memory or read one with fromJson, then compare it with exact text
 * or another record. The last test leaves records aside and bounds the number of key comparisons
 * needed to fill the ordered containers.
 */
#include "models/record.h"

#include <gtest/gtest.h>

#include <QSet>

namespace tw {

enum class Shade { light, deepDark, none };
// An entry's second value is the C++ name, which the text form shows as Shade.deepDark. A third
// value replaces it in JSON, where deepDark becomes "deep-dark"; light has no third value and uses
// one spelling for both.
template <> struct EnumTraits<Shade> {
    static constexpr std::string_view typeName = "Shade";
    static constexpr EnumEntry<Shade> entries[] = {{Shade::light, "light"},
                                                   {Shade::deepDark, "deepDark", "deep-dark"},
                                                   {Shade::none, "none", ""}};
};

struct Inner {
    QString name;
    int count = 3;
    TW_RECORD(Inner)
    static auto fields() {
        // Because name is Required, an item where it is absent or null fails with MissingKey. The
        // count field carries no such flag.
        return std::tuple{field("name", &Inner::name, Required), field("count", &Inner::count)};
    }
};

struct Outer {
    bool flag = true;
    qint64 size = 0;
    // A real without a fraction, so the expected JSON and text forms check that it is written as
    // 900.0 and not as 900.
    double ratio = 900.0;
    std::optional<QString> label;
    Shade shade = Shade::light;
    QList<Inner> items;
    OrderedMap<QString, QString> tags;
    OrderedSet<Shade> shades;
    std::optional<Inner> extra;
    Json any;
    QString secret;
    TW_RECORD(Outer)
    static auto fields() {
        // fieldKey separates the JSON key from the member name: shade is "shade-kind" in JSON but
        // "shade" in toString. The flags on secret keep it out of both outputs, which the tests
        // check by setting it to "hidden".
        return std::tuple{
            field("flag", &Outer::flag),
            field("size", &Outer::size),
            field("ratio", &Outer::ratio),
            field("label", &Outer::label),
            fieldKey("shade", "shade-kind", &Outer::shade),
            field("items", &Outer::items),
            field("tags", &Outer::tags),
            field("shades", &Outer::shades),
            field("extra", &Outer::extra),
            field("any", &Outer::any),
            field("secret", &Outer::secret, NoJson | NoText),
        };
    }
};

} // namespace tw

using namespace tw;

TEST(Record, WritesEveryKeyInDeclaredOrder) {
    Outer o;
    o.items = {Inner{"a", 1}};
    // "z" goes in before "a" and must come out first, so a map that sorted its keys would fail the
    // comparison.
    o.tags.insert("z", "1");
    o.tags.insert("a", "2");
    o.shades.insert(Shade::deepDark);
    o.secret = "hidden";
    // Unset optionals and the default Json are written as null, not left out.
    EXPECT_EQ(toJson(o).dump(),
              R"({"flag":true,"size":0,"ratio":900.0,"label":null,"shade-kind":"light",)"
              R"("items":[{"name":"a","count":1}],"tags":{"z":"1","a":"2"},"shades":["deep-dark"],)"
              R"("extra":null,"any":null})");
}

TEST(Record, ReaderTakesDefaultsForMissingAndNullAndIgnoresUnknownKeys) {
    // A null counts as absent here, so flag keeps its initializer, true.
    const auto o =
        fromJson<Outer>(Json::parse(R"({"flag":null,"unknown":5,"ratio":2,"size":7.9})"));
    EXPECT_TRUE(o.flag);
    EXPECT_EQ(o.size, 7);           // a fraction where an integer belongs is truncated
    EXPECT_DOUBLE_EQ(o.ratio, 2.0); // an integer where a real belongs is taken
    EXPECT_EQ(o.shade, Shade::light);
    EXPECT_FALSE(o.label.has_value());
}

TEST(Record, ReaderFailsAsAWhole) {
    struct Case {
        const char *json;
        JsonReadError::Kind kind;
    };
    // Each document breaks one rule. A null under a Required key counts as missing, but a null
    // list item is a wrong type. Enums accept just the JSON spelling in its exact case, so the C++
    // name "deepDark" and "Light" both fail.
    const Case cases[] = {
        {R"({"flag":"yes"})", JsonReadError::Kind::WrongType},
        {R"({"items":[{"count":1}]})", JsonReadError::Kind::MissingKey},
        {R"({"items":[{"name":null}]})", JsonReadError::Kind::MissingKey},
        {R"({"shade-kind":"deepDark"})", JsonReadError::Kind::BadEnum},
        {R"({"shade-kind":"Light"})", JsonReadError::Kind::BadEnum},
        {R"({"tags":{"a":1}})", JsonReadError::Kind::WrongType},
        {R"({"items":[null]})", JsonReadError::Kind::WrongType},
        {R"([])", JsonReadError::Kind::WrongType},
    };
    for (const auto &c : cases) {
        try {
            fromJson<Outer>(Json::parse(c.json));
            // Reached when fromJson returns without throwing. ADD_FAILURE records that and lets
            // the remaining cases run.
            ADD_FAILURE() << c.json << " was read";
        } catch (const JsonReadError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.json << ": " << e.what();
        }
    }
}

TEST(Record, BadEnumNamesTheTextAndTheValidNames) {
    try {
        fromJson<Outer>(Json::parse(R"({"shade-kind":"dark"})"));
        FAIL();
    } catch (const JsonReadError &e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("\"dark\""), std::string::npos) << what;
        // The message lists the JSON spellings, hence "deep-dark" and not the C++ name.
        EXPECT_NE(what.find("light, deep-dark, "), std::string::npos) << what;
    }
    EXPECT_EQ(enumFromJsonName<Shade>(std::string_view("")), Shade::none);
}

TEST(Record, TextForm) {
    Outer o;
    o.items = {Inner{"a", 1}};
    o.tags.insert("k", "v");
    o.shade = Shade::deepDark;
    o.secret = "hidden";
    // The text form uses member names, leaves strings unquoted and puts the type name before an
    // enum value.
    EXPECT_EQ(
        toString(o),
        "Outer(flag: true, size: 0, ratio: 900.0, label: null, shade: Shade.deepDark, "
        "items: [Inner(name: a, count: 1)], tags: {k: v}, shades: {}, extra: null, any: null)");
    EXPECT_EQ(realToText(1.5), "1.5");
    EXPECT_EQ(realToText(-0.25), "-0.25");
}

TEST(Record, EqualityAndHashIgnoreMapOrderButNotListOrder) {
    Outer a, b;
    a.tags = {{"x", "1"}, {"y", "2"}};
    b.tags = {{"y", "2"}, {"x", "1"}};
    a.any = Json::parse(R"({"p":1,"q":[1,2]})");
    // Differs from the other document in key order and in 2.0 against 2. Since the records still
    // count as equal, their hashes must agree too; a hash over the dumped text would break that.
    b.any = Json::parse(R"({"q":[1,2.0],"p":1})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // QSet merges the two only when both qHash and operator== treat them as the same.
    EXPECT_EQ(QSet<Outer>({a, b}).size(), 1);

    // Both items keep the default count of 3, so the two lists differ in nothing but order.
    a.items = {Inner{"1"}, Inner{"2"}};
    b.items = {Inner{"2"}, Inner{"1"}};
    EXPECT_NE(a, b);
}

TEST(Record, CopyWithReplacesOnlyNamedFields) {
    Outer o;
    o.label = "x";
    // The callback edits a copy, so o keeps its size of 0.
    const Outer c = copyWith(o, [](Outer &r) { r.size = 9; });
    EXPECT_EQ(c.size, 9);
    EXPECT_EQ(c.label, QString("x"));
    EXPECT_EQ(o.size, 0);
    // Editing through a function lets a caller clear an optional, which stays distinct from not
    // touching it.
    const Outer cleared = copyWith(c, [](Outer &r) { r.label.reset(); });
    EXPECT_FALSE(cleared.label.has_value());
}

TEST(Record, RoundTripKeepsIntegerAndFractionApart) {
    Outer o;
    o.any = Json::parse(R"({"a":5,"b":5.0})");
    const auto text = dumpJson(toJson(o));
    // Record equality treats 5 and 5.0 as the same number, so the comparison below would not
    // notice a lost fraction. This check on the text does.
    EXPECT_TRUE(text.contains(R"("any":{"a":5,"b":5.0})")) << text.toStdString();
    EXPECT_EQ(fromJson<Outer>(*parseJson(text)), o);
}

namespace {
// A key that counts how often it is compared.
struct CountedKey {
    QString text;
    // Shared by all keys in both containers, so a test must set it to zero before it starts
    // counting.
    static inline int comparisons = 0;
    friend bool operator==(const CountedKey &a, const CountedKey &b) {
        ++comparisons;
        return a.text == b.text;
    }
};
// Hashing leaves the counter alone, so it measures equality checks only.
size_t qHash(const CountedKey &key, size_t seed = 0) {
    return qHash(key.text, seed);
}
} // namespace

TEST(Record, OrderedMapAndSetFillInLinearTime) {
    // With 4000 keys in each of two containers there are 8000 insertions, and the limit of 4 * n,
    // or 16000, allows just under two comparisons per insertion on average. A linear search would
    // need about 8,000,000 for one container.
    constexpr int n = 4000;
    CountedKey::comparisons = 0;
    OrderedMap<CountedKey, int> map;
    OrderedSet<CountedKey> set;
    for (int i = 0; i < n; ++i) {
        map.insert(CountedKey{QString::number(i)}, i);
        set.insert(CountedKey{QString::number(i)});
    }
    // A search through the entries for each new key would compare n * n / 2
    // times; the index compares only on equal hashes.
    EXPECT_LT(CountedKey::comparisons, 4 * n);
    EXPECT_EQ(map.size(), n);
    EXPECT_EQ(set.size(), n);
    EXPECT_EQ(map.keys().first().text, QStringLiteral("0"));
    EXPECT_EQ(*map.find(CountedKey{QStringLiteral("1234")}), 1234);
    // Once the first key is gone, "1" must lead and the last key must still lead to its own value,
    // so the index has to stay in step with removals.
    EXPECT_TRUE(map.remove(CountedKey{QStringLiteral("0")}));
    EXPECT_EQ(map.keys().first().text, QStringLiteral("1"));
    EXPECT_EQ(*map.find(CountedKey{QStringLiteral("3999")}), 3999);
    EXPECT_TRUE(set.remove(CountedKey{QStringLiteral("5")}));
    EXPECT_FALSE(set.contains(CountedKey{QStringLiteral("5")}));
    // "6" is already in the set, and inserting a duplicate reports false.
    EXPECT_FALSE(set.insert(CountedKey{QStringLiteral("6")}));
}
