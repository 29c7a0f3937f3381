// Profiles: the record and its JSON, the quota header, and the profile files.
#include "json_text.h"
#include "models/profile.h"
#include "models/profile_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>

using namespace tw;
using namespace tw::test;

namespace {

// A file that cannot be opened gives a marker text, so a missing file is never mistaken for an
// empty one. Opening without the Text flag keeps line endings as they are on disk.
QByteArray fileContent(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

} // namespace

TEST(SubscriptionInfo, QuotaHeader) {
    struct Case {
        // No value stands for a response without the header, which must give the same zeros as an
        // empty header.
        std::optional<QString> header;
        SubscriptionInfo expected;
    };
    // The largest and smallest 64-bit values must be read exactly, while one above the maximum
    // gives 0. The JSON reader differs here: it saturates.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    // The expected numbers are in the order upload, download, total, expire. A bad value costs
    // only its own field, which becomes 0, and the other pairs are still read. Hexadecimal works
    // with 0x or 0X, so 0XfF is 255, but 0x with no digits is unreadable.
    const Case cases[] = {
        {std::nullopt, {0, 0, 0, 0}},
        {QString(""), {0, 0, 0, 0}},
        {QString("upload=1; download=2; total=3; expire=4;"), {1, 2, 3, 4}},
        {QString("  upload=1 ;download=2  "), {1, 2, 0, 0}},
        {QString("upload = 5"), {0, 0, 0, 0}},            // key keeps its blank
        {QString("upload= 5 ;total=lots"), {5, 0, 0, 0}}, // blanks around the value are fine
        {QString("upload=5; upload=7"), {7, 0, 0, 0}},    // the later one wins
        {QString("upload=5; upload=x"), {0, 0, 0, 0}},    // ...also when unreadable
        {QString("total=0x10; expire=0XfF"), {0, 0, 16, 255}},
        {QString("download=-3; total=+4"), {0, -3, 4, 0}},
        {QString("upload=1=2; download"), {1, 0, 0, 0}}, // value ends at the second "="
        {QString("total=9223372036854775807"), {0, 0, max, 0}},
        {QString("total=9223372036854775808"), {0, 0, 0, 0}}, // beyond 64 bits
        {QString("total=-9223372036854775808"), {0, 0, min, 0}},
        {QString("total=0x8000000000000000"), {0, 0, 0, 0}},
        {QString("total=1.5; expire=; download=0x"), {0, 0, 0, 0}},
        {QString("Upload=1; other=2"), {0, 0, 0, 0}}, // exact keys only
    };
    // The message prints a placeholder for the case without a header, since an empty optional must
    // not be dereferenced.
    for (const auto &c : cases)
        EXPECT_EQ(SubscriptionInfo::formHString(c.header), c.expected)
            << (c.header ? c.header->toStdString() : "<none>");
}

TEST(SubscriptionInfo, Json) {
    // 1.9 is cut to 1, while null and the absent expire both give 0.
    EXPECT_EQ(fromJson<SubscriptionInfo>(parse(R"({"upload":1.9,"download":null,"total":3})")),
              (SubscriptionInfo{1, 0, 3, 0}));
    EXPECT_EQ(tw::toJson(SubscriptionInfo{1, 2, 3, 4}).dump(),
              R"({"upload":1,"download":2,"total":3,"expire":4})");
    // Digits inside a JSON string are not converted, although the header reader takes its numbers
    // from text.
    EXPECT_THROW(fromJson<SubscriptionInfo>(parse(R"({"upload":"1"})")), JsonReadError);
    // An integer beyond the 64-bit range saturates instead of turning negative.
    EXPECT_EQ(fromJson<SubscriptionInfo>(parse(R"({"expire":18446744073709551615})")).expire,
              INT64_MAX);
}

TEST(Profile, Normal) {
    const Profile p = Profile::normal(QString("Mine"), "https://sub");
    EXPECT_EQ(p.id, "data");
    EXPECT_EQ(p.label, QString("Mine"));
    EXPECT_EQ(p.url, "https://sub");
    EXPECT_EQ(p.autoUpdateDuration.count(), 86400000000LL);
    EXPECT_TRUE(p.autoUpdate);
    EXPECT_FALSE(p.isUpdating);
    // The optionals are tested for presence, so a single false result means that all three are
    // empty.
    EXPECT_FALSE(p.lastUpdateDate || p.subscriptionInfo || p.currentGroupName);
    // The type follows from the address: a profile with a URL is of type url, and one made without
    // arguments is of type file.
    EXPECT_EQ(p.type(), ProfileType::url);
    EXPECT_EQ(Profile::normal().type(), ProfileType::file);
    // The id is fixed and not generated, so two profiles made this way collide until one is given
    // another id. Other tests rely on that to build duplicates.
    EXPECT_EQ(Profile::normal().id, p.id);
}

TEST(Profile, JsonRoundTrip) {
    Profile p = Profile::normal(std::nullopt, "https://sub");
    // Set to true on purpose: the flag is not stored, and with false its loss in the round trip
    // would not show.
    p.isUpdating = true;
    p.lastUpdateDate = DateTime::fromLocal(2025, 3, 1, 9, 5, 7, 250000);
    p.selectedMap.insert("GLOBAL", "HK");
    const Json j = p.toJson();
    EXPECT_FALSE(j.contains("isUpdating"));
    EXPECT_EQ(j["autoUpdateDuration"], 86400000000LL);
    // The fraction is written with three digits when the microseconds end in 000 and with six
    // otherwise: 250000 gives .250 and, further down, 250123 gives .250123.
    EXPECT_EQ(j["lastUpdateDate"], "2025-03-01T09:05:07.250");
    EXPECT_TRUE(j["label"].is_null());
    const Profile back = Profile::fromJson(j);
    EXPECT_FALSE(back.isUpdating);
    // Only the flag is cleared in the expected value, so any other compared member that fails to
    // survive the round trip breaks this.
    EXPECT_EQ(back, copyWith(p, [](Profile &r) { r.isUpdating = false; }));

    p.lastUpdateDate = DateTime::fromLocal(2025, 3, 1, 9, 5, 7, 250123);
    EXPECT_EQ(p.toJson()["lastUpdateDate"], "2025-03-01T09:05:07.250123");
    EXPECT_EQ(Profile::fromJson(p.toJson()).lastUpdateDate, p.lastUpdateDate);
}

TEST(Profile, ReaderDetails) {
    const Profile p = Profile::fromJson(parse(R"({"id":"a","autoUpdateDuration":1.9,
        "lastUpdateDate":"2025-03-01T01:00:00Z","unfoldSet":["g","g","h"],"autoUpdate":null})"));
    EXPECT_EQ(p.autoUpdateDuration.count(), 1);
    // The Z marks UTC and must be honoured on a machine in any time zone. Midnight UTC on 1 March
    // 2025 is 1740787200, and one hour more gives 1740790800.
    EXPECT_EQ(p.lastUpdateDate, DateTime::fromSecsSinceEpoch(1740790800));
    // The text lists "g" twice, and the set keeps it once.
    EXPECT_EQ(p.unfoldSet.size(), 2);
    // Null takes the default, which is true here, and does not mean false.
    EXPECT_TRUE(p.autoUpdate);
    EXPECT_EQ(p.url, "");

    // The id and autoUpdateDuration are required, and the other faults are values of the wrong
    // kind or form. This reader rejects the whole profile for each; the tolerant config reader can
    // still keep a profile by dropping, for instance, only a bad lastUpdateDate.
    const char *failing[] = {
        R"({"autoUpdateDuration":1})",
        R"({"id":1,"autoUpdateDuration":1})",
        R"({"id":"a"})",
        R"({"id":"a","autoUpdateDuration":"1"})",
        R"({"id":"a","autoUpdateDuration":1,"label":2})",
        R"({"id":"a","autoUpdateDuration":1,"url":null,"currentGroupName":[]})",
        R"({"id":"a","autoUpdateDuration":1,"lastUpdateDate":"01/03/2025"})",
        R"({"id":"a","autoUpdateDuration":1,"selectedMap":{"g":1}})",
        R"({"id":"a","autoUpdateDuration":1,"unfoldSet":[null]})",
        R"({"id":"a","autoUpdateDuration":1,"subscriptionInfo":[]})",
    };
    for (const char *text : failing)
        EXPECT_THROW(Profile::fromJson(parse(text)), JsonReadError) << text;
}

TEST(Profile, LookupAndLabels) {
    Profile a = Profile::normal(QString("one"));
    Profile b = Profile::normal(QString("two"));
    Profile c = Profile::normal();
    c.id = "Data";
    // The first entry differs from the others only by the case of its id, and the other two share
    // "data". Looking up "data" must therefore skip the first and stop at the second, labelled
    // "one".
    const QList<Profile> list{c, a, b};
    EXPECT_EQ(getProfile(list, "data")->label, QString("one"));
    EXPECT_EQ(getProfile(list, "Data")->id, "Data");
    // A prefix of an existing id is no match.
    EXPECT_FALSE(getProfile(list, "dat").has_value());
    EXPECT_FALSE(getProfile({}, "data").has_value());

    // The label wins over the suggested file name, the file name is used when there is no label,
    // and the id is the last resort.
    EXPECT_EQ(a.downloadLabel(QString("sub.yaml")), "one");
    // The suggested name comes back unchanged, path parts included, so the result is text for
    // display and not a path component.
    EXPECT_EQ(c.downloadLabel(QString("../sub.yaml")), "../sub.yaml");
    EXPECT_EQ(Profile::normal().downloadLabel(std::nullopt), "data");
    EXPECT_EQ(c.displayName(), "Data");
}

TEST(ProfileFiles, AcceptsOnlySafeIds) {
    struct Case {
        const char *id;
        bool ok;
    };
    // Accepted ids use ASCII letters, digits, dash, underscore and dot, and must not end with a
    // dot. Device names are refused in any case and also with an extension, judged by the part
    // before the first dot: "aux.a.b" fails for "aux". COM and LPT count as devices here with a
    // single digit from 1 to 9, so COM0 and COM10 pass.
    const Case cases[] = {
        {"data", true},
        {"A-b_c.9", true},
        {"..x", true},
        {"x..", false},
        {"", false},
        {".", false},
        {"..", false},
        {"../data", false},
        {"a/b", false},
        {"a\\b", false},
        {"C:x", false},
        {"a b", false},
        {"数据", false},
        // Windows turns these into the folder itself or a device.
        {"...", false},
        {"data.", false},
        {"CON", false},
        {"con", false},
        {"Nul.yaml", false},
        {"aux.a.b", false},
        {"prn", false},
        {"COM1", false},
        {"lpt9.txt", false},
        {"COM0", true},
        {"COM10", true},
        {"CONSOLE", true},
        {"nul-1", true},
        {"LPT", true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder does not exist yet, and constructing the object must not create it. The last
    // check of this test depends on that.
    const ProfileFiles files(dir.filePath("profiles"));
    for (const auto &c : cases) {
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(isValidProfileId(id), c.ok) << c.id;
        if (c.ok) {
            EXPECT_EQ(files.filePath(id), dir.filePath("profiles/" + id + ".yaml"));
        } else {
            try {
                files.filePath(id);
                ADD_FAILURE() << c.id << " was accepted";
            } catch (const ProfileFileError &e) {
                EXPECT_TRUE(e.message().startsWith("Invalid profile id")) << e.what();
            }
            // Each operation has to refuse the id by itself, because callers may reach any of them
            // without asking for the path first.
            EXPECT_THROW(files.write(id, "x"), ProfileFileError);
            EXPECT_THROW(files.remove(id), ProfileFileError);
            EXPECT_THROW(files.ensureFile(id), ProfileFileError);
        }
    }
    // An embedded zero character cannot go in the table, whose C strings would end at it and test
    // plain "a".
    EXPECT_FALSE(isValidProfileId(QString("a") + QChar(0) + "b"));
    EXPECT_THROW(files.providersPath("../x"), ProfileFileError);
    // Nothing was created by the refused ids.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("profiles")));
}

TEST(ProfileFiles, CreateWriteDateAndRemove) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProfileFiles files(dir.filePath("home/profiles"));
    EXPECT_FALSE(files.exists("data"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("home")));

    // Two folder levels are missing at this point, and ensureFile creates both along with the
    // empty file.
    const QString path = files.ensureFile("data");
    EXPECT_EQ(path, dir.filePath("home/profiles/data.yaml"));
    EXPECT_TRUE(files.exists("data"));
    EXPECT_EQ(fileContent(path), QByteArray());

    // Bytes outside ASCII and a mix of \n and \r\n show that the content is stored byte for byte,
    // without line ending or encoding conversion.
    const QByteArray text("proxies: []\n\xe4\xb8\xad\r\n");
    files.write("data", text);
    EXPECT_EQ(fileContent(path), text);
    EXPECT_EQ(files.read("data"), text);
    EXPECT_EQ(files.ensureFile("data"), path);
    EXPECT_EQ(fileContent(path), text); // an existing file is left alone
    // The new content is shorter than the old, so a write that failed to cut the file would leave
    // a visible tail.
    files.write("data", "short");
    EXPECT_EQ(fileContent(path), QByteArray("short"));

    const std::int64_t modified = files.lastModifiedMicros("data");
    const std::int64_t fromQt = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    // Integer division drops the digits below a millisecond, which is all that Qt's value offers
    // for comparison.
    EXPECT_EQ(modified / 1000, fromQt);

    // lastModifiedMicros of a missing file creates it empty first.
    EXPECT_GT(files.lastModifiedMicros("other"), 0);
    EXPECT_TRUE(files.exists("other"));

    // The nested folder with a file in it makes sure that remove deletes the providers folder
    // recursively.
    ASSERT_TRUE(QDir().mkpath(files.providersPath("data") + "/sub"));
    QFile provider(files.providersPath("data") + "/sub/p.yaml");
    ASSERT_TRUE(provider.open(QIODevice::WriteOnly));
    // Windows can refuse to delete a file that is still open, so the handle is released before
    // remove runs.
    provider.close();
    files.remove("data");
    EXPECT_FALSE(files.exists("data"));
    EXPECT_FALSE(QFileInfo::exists(files.providersPath("data")));
    EXPECT_TRUE(files.exists("other"));
    files.remove("data"); // nothing left to remove is fine
    // Reading a missing profile is an error and, unlike lastModifiedMicros, does not create the
    // file.
    EXPECT_THROW(files.read("data"), ProfileFileError);
}

TEST(ProfileFiles, WriteIntoAnUnusableFolderFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProfileFiles files(dir.filePath("profiles"));
    files.write("data", "old");
    // A file where a folder of the path should be makes the write fail.
    const ProfileFiles blocked(dir.filePath("profiles/data.yaml/inner"));
    // Using an existing file as a parent folder fails on every platform, whatever rights the test
    // runs with.
    EXPECT_THROW(blocked.write("data", "new"), ProfileFileError);
    EXPECT_EQ(files.read("data"), QByteArray("old"));
}
