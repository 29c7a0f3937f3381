// tw_l10n_gen on small catalogues: a sound one is turned into code, and each
// kind of broken table stops the build with the file, the line and the fault.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

using Files = QMap<QString, QByteArray>;

const Files &soundCatalogue() {
    static const Files files{
        {"catalogue.txt", "# a small catalogue\n"
                          "locales en ja\n"
                          "accessors keys.txt en\n"
                          "table en en.txt keys.txt\n"
                          "table ja ja.txt keys.txt except only_en\n"},
        {"keys.txt", "auto\n"
                     "days_left   function(days)\n"
                     "en\n"
                     "greeting\n"
                     "ja\n"
                     "only_en\n"
                     "rule        runtime\n"},
        {"en.txt", "auto       \"Auto\"\n"
                   "days_left  \"{days} days left\"\n"
                   "en         \"English\"\n"
                   "greeting   \" Hello, \\\"you\\\" \"   # blanks kept\n"
                   "ja         \"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"\n"
                   "only_en    \"Only English\"\n"
                   "rule       \"Rule\"\n"},
        {"ja.txt",
         "auto       \"\\u81EA\\u52D5\"\n"
         "days_left  \"\xE6\xAE\x8B\xE3\x82\x8A{days}\xE6\x97\xA5\"\n"
         "en         \"English\"\n"
         // an invisible character written as its escape
         "greeting   \"\xE3\x81\x93\xE3\x82\x93\\u200C\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\"\n"
         "ja         \"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"\n"
         "rule       \"\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\xAB\"\n"},
    };
    return files;
}

struct GenRun {
    // Stays -1 for a run that did not end normally, which keeps a crash apart from the generator's
    // own codes: 0 for success, 1 for a broken catalogue, 2 for bad usage.
    int exitCode = -1;
    QString errors;
    // Lies inside the caller's QTemporaryDir, so it can be read only while that object lives.
    QString outDir;
};

// Writes the files into the folder, runs the generator on them and waits for its end. Without a
// manifest argument the folder's own catalogue.txt is used; with one, the file map may be empty
// and the folder only receives the output.
GenRun runGenerator(const QTemporaryDir &dir, const Files &files, const QString &manifest = {}) {
    for (auto it = files.begin(); it != files.end(); ++it) {
        // Declared inside the loop so that its destructor flushes and closes each file before the
        // generator starts to read.
        QFile file(dir.filePath(it.key()));
        // EXPECT and not ASSERT: GoogleTest's fatal checks return without a value, which does not
        // compile in a function that returns a GenRun.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(it.value());
    }
    GenRun run;
    // Nothing here creates this folder; the generator has to do it for its output to be found.
    run.outDir = dir.filePath("out");
    QProcess process;
    process.start(TW_L10N_GEN_PATH,
                  {"--manifest", manifest.isEmpty() ? dir.filePath("catalogue.txt") : manifest,
                   "--out-dir", run.outDir});
    // False when the program cannot be started or runs longer than 30 seconds. The test is then
    // marked as failed, though the function still goes on to return a GenRun.
    EXPECT_TRUE(process.waitForFinished(30000));
    // After a crash QProcess's exit code has no meaning, so it is not passed on.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A file that cannot be opened reads as an empty text. A check that something is absent would then
// pass by itself, so pair it with a check that something is present in the same file.
QString readOut(const GenRun &run, const QString &name) {
    QFile file(QDir(run.outDir).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One fault put into a catalogue: `from` replaced by `to` in `file`.
struct BrokenCase {
    // Names the case in the failure output, since all cases of a test run through the same checks.
    const char *what;
    QString file;
    // Must occur in the file, and only its first occurrence is replaced. Where rows share a text,
    // take in the key as well: the three Japanese stock rows have the same text, so the case for
    // "stockOne" begins with that name.
    QByteArray from;
    // Empty to delete the passage.
    QByteArray to;
    // A part of the expected error output, not the whole of it; some cases leave out the file and
    // line, or the end of the sentence.
    QString message;
};

// The generator refuses the catalogue with the fault put in: it exits with 1,
// says what is wrong and where, and writes no code.
void expectRefused(Files files, const BrokenCase &c) {
    SCOPED_TRACE(c.what);
    // The map is this function's own copy, so the fault does not reach the next case. A file name
    // that is not in the map would add an empty entry, which the next check then catches.
    QByteArray &content = files[c.file];
    // Guards against a case that changes nothing after the catalogue has been edited. The
    // assertion leaves only this function, so the caller's loop still runs the remaining cases.
    ASSERT_TRUE(content.contains(c.from)) << c.from.toStdString();
    content.replace(content.indexOf(c.from), c.from.size(), c.to);
    // A new folder for each case, so that no output of an earlier run can be mistaken for this
    // one's.
    QTemporaryDir dir;
    const GenRun run = runGenerator(dir, files);
    // Exactly 1: a crash gives -1 and a usage error 2, and neither counts as a refusal.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(c.message))
        << "expected: " << c.message.toStdString() << "\ngot: " << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("the message catalogue is broken"));
    EXPECT_FALSE(QFile::exists(QDir(run.outDir).filePath("message_tables.cpp")));
}

} // namespace

// Runs the generator on the manifest that the build names, with no files of its own. The output
// goes to a temporary folder and is not looked at; only the exit code counts.
TEST(L10nGenerator, TheAppCatalogueIsSound) {
    QTemporaryDir dir;
    const GenRun run = runGenerator(dir, {}, TW_L10N_MANIFEST_PATH);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
}

TEST(L10nGenerator, ASoundCatalogueBecomesCode) {
    QTemporaryDir dir;
    const GenRun run = runGenerator(dir, soundCatalogue());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QString declarations = readOut(run, "app_localizations_accessors.inc");
    // "auto" is a C++ keyword and cannot name a method, so its accessor carries a trailing
    // underscore.
    EXPECT_TRUE(declarations.contains("QString auto_() const;"));
    // The name in function(days) becomes the parameter, passed as text; a counted key takes an
    // integer instead.
    EXPECT_TRUE(declarations.contains("QString days_left(const QString &days) const;"));
    EXPECT_TRUE(declarations.contains("QString greeting() const;"));
    EXPECT_FALSE(declarations.contains("rule()")); // run-time keys have no accessor

    const QString definitions = readOut(run, "app_localizations_accessors.cpp");
    // The blanks inside the quotes survive, the escaped quotes are escaped again for C++, and the
    // "# blanks kept" remark after the text is dropped.
    EXPECT_TRUE(definitions.contains(
        R"(lookupMessage(QStringLiteral(" Hello, \"you\" "), QStringLiteral("greeting")))"));
    // The text is split around its argument: "{days} days left" becomes days followed by the
    // literal " days left", with no empty literal in front. The arguments are also passed on as a
    // list.
    EXPECT_TRUE(definitions.contains(
        R"(lookupMessage(days + QStringLiteral(" days left"), QStringLiteral("days_left"), QStringList{days}))"));

    const QString tables = readOut(run, "message_tables.cpp");
    // The third column is nullptr for a key without arguments and otherwise names the argument, as
    // in the days_left row.
    EXPECT_TRUE(tables.contains(R"({u"auto", u"\u81EA\u52D5", nullptr},)"));
    EXPECT_TRUE(tables.contains(R"({u"days_left", u"\u6B8B\u308A{days}\u65E5", u"days"},)"));
    EXPECT_FALSE(tables.contains(R"(kRows_ja[] = {)"
                                 "\n"
                                 R"(    {u"only_en")"));
}

TEST(L10nGenerator, BrokenCataloguesFailWithAClearMessage) {
    const BrokenCase cases[] = {
        {"key list out of order", "keys.txt", "en\ngreeting\n", "greeting\nen\n",
         "keys.txt:4: error: the key \"en\" is out of order"},
        {"key listed twice", "keys.txt", "ja\n", "ja\nja\n",
         "keys.txt:6: error: the key \"ja\" is listed twice (first at line 5)"},
        {"table row out of order", "en.txt",
         "days_left  \"{days} days left\"\nen         \"English\"\n",
         "en         \"English\"\ndays_left  \"{days} days left\"\n",
         "en.txt:3: error: the key \"days_left\" is out of order: rows follow the key list, so it "
         "must come before \"en\""},
        {"table lacks a key", "en.txt", "auto       \"Auto\"\n", "",
         "en.txt: error: the table lacks the key \"auto\" of keys.txt"},
        {"table lacks its last key", "ja.txt", "rule       ", "# rule       ",
         "ja.txt: error: the table lacks the key \"rule\" of keys.txt"},
        {"key not in the key list", "en.txt", "only_en", "only_English",
         "en.txt:6: error: the key \"only_English\" is not in the key list keys.txt"},
        {"excluded key present", "ja.txt", "rule ", "only_en \"x\"\nrule ",
         "the key \"only_en\" is left out of this table"},
        {"except names an unknown key", "catalogue.txt", "except only_en", "except only_en nope",
         "catalogue.txt:5: error: \"except nope\": \"nope\" is not a key of keys.txt"},
        {"duplicate row", "en.txt", "rule       \"Rule\"\n", "rule       \"Rule\"\nrule \"Rule\"\n",
         "en.txt:8: error: the key \"rule\" appears twice (first at line 7)"},
        {"empty text", "ja.txt", "\"English\"", "\"\"",
         "ja.txt:3: error: the text of \"en\" is empty"},
        {"language names differ", "ja.txt", "\"English\"", "\"Eigo\"",
         "ja.txt:3: error: the language name \"en\" reads \"Eigo\" here but \"English\" in en.txt"},
        {"argument missing", "ja.txt", "{days}", "",
         "ja.txt:2: error: the text of \"days_left\" must hold {days} exactly once (found 0)"},
        {"unknown argument", "en.txt", "{days} days", "{days} {count}",
         "en.txt:2: error: the text of \"days_left\" holds {count}, which is not an argument"},
        {"placeholder in a plain text", "en.txt", "\"Auto\"", "\"Auto {x}\"",
         "en.txt:1: error: the text of \"auto\" holds the placeholder {x}"},
        {"percent sign", "en.txt", "\"Auto\"", "\"Auto 50%\"",
         "en.txt:1: error: the text of \"auto\" holds \"%\"; texts carry no format markers"},
        {"dollar sign in a translation", "ja.txt", "\"English\"", "\"$English\"",
         "ja.txt:3: error: the text of \"en\" holds \"$\"; texts carry no format markers"},
        {"format marker beside the argument", "en.txt", "{days} days", "{days}% days",
         "en.txt:2: error: the text of \"days_left\" holds \"%\""},
        {"brace in a plain text", "en.txt", "\"Rule\"", "\"Ru{le\"",
         "en.txt:7: error: the text of \"rule\" holds a brace; texts carry no braces"},
        {"stray brace beside the argument", "en.txt", "{days} days", "{days} days}",
         "en.txt:2: error: the text of \"days_left\" holds a brace that does not enclose an "
         "argument name such as {days}"},
        {"argument with blanks", "ja.txt", "{days}", "{ days }",
         "ja.txt:2: error: the text of \"days_left\" must hold {days} exactly once (found 0)"},
        {"invisible character as itself", "ja.txt", "\\u200C", "\xE2\x80\x8C",
         "ja.txt:4: error: the text of \"greeting\" holds the invisible character U+200C as "
         "itself; write it \\u200C"},
        {"no closing quote", "en.txt", "\"Rule\"", "\"Rule",
         "en.txt:7: error: the text of \"rule\" has no closing double quote"},
        {"text not quoted", "en.txt", "\"Rule\"", "Rule",
         "en.txt:7: error: the key \"rule\" must be followed by blanks and its text in double "
         "quotes"},
        {"stray quote", "en.txt", "\"Rule\"", "\"Ru\"le\"",
         "en.txt:7: error: unexpected characters after the text of \"rule\""},
        {"unknown escape", "en.txt", "\"Rule\"", "\"Ru\\nle\"",
         "en.txt:7: error: the text of \"rule\" has the unknown escape \\n"},
        {"short \\u", "en.txt", "\"Rule\"", "\"Ru\\u12\"",
         "has \\u without four hexadecimal digits"},
        {"control character", "en.txt", "\"Rule\"", "\"Ru\tle\"",
         "en.txt:7: error: the text of \"rule\" holds the control character U+0009"},
        {"invalid UTF-8", "en.txt", "\"Rule\"", "\"Ru\xC3le\"",
         "en.txt:7: error: the line is not valid UTF-8"},
        {"bad key", "en.txt", "rule ", "ru-le ",
         "en.txt:7: error: the key \"ru-le\" is not a name"},
        {"missing table file", "catalogue.txt", "ja.txt", "jp.txt",
         "jp.txt: error: cannot open the file"},
        {"table of an unknown locale", "catalogue.txt", "table ja", "table ko",
         "catalogue.txt:5: error: the table's locale \"ko\" is not on the \"locales\" line"},
        {"second table for a locale", "catalogue.txt", "table ja", "table en",
         "catalogue.txt:5: error: the locale \"en\" has a second table"},
        {"unknown manifest line", "catalogue.txt", "locales", "languages",
         "catalogue.txt:2: error: unknown line \"languages\""},
        {"accessor named like a member", "keys.txt", "rule        runtime\n",
         "rule        runtime\ntext\n",
         "keys.txt:8: error: the key \"text\" would give an accessor named like a member"},
        {"bad annotation", "keys.txt", "runtime", "run-time",
         "keys.txt:7: error: after the key \"rule\" only \"runtime\", \"function(<argument>, "
         "...)\", \"counted(<argument>)\" or \"form(<argument>)\" may follow"},
    };
    // Each case starts again from the sound catalogue, so the faults do not add up.
    for (const BrokenCase &c : cases)
        expectRefused(soundCatalogue(), c);
}

namespace {

// The sound catalogue with a counted key: the sentence for "other" counts under
// the key, the forms for "one" and "few" under <key>One and <key>Few.
Files countedCatalogue() {
    // A copy, so the appended rows do not show up in the sound catalogue.
    Files files = soundCatalogue();
    files["keys.txt"] += "stock       counted(count)\n"
                         "stockFew    form(count)\n"
                         "stockOne    form(count)\n";
    files["en.txt"] += "stock      \"{count} items in stock\"\n"
                       "stockFew   \"{count} items in stock\"\n"
                       "stockOne   \"{count} item in stock\"\n";
    files["ja.txt"] += "stock      \"\\u5728\\u5EAB{count}\\u500B\"\n"
                       "stockFew   \"\\u5728\\u5EAB{count}\\u500B\"\n"
                       "stockOne   \"\\u5728\\u5EAB{count}\\u500B\"\n";
    return files;
}

} // namespace

TEST(L10nGenerator, ACountedKeyBecomesOneAccessorThatTakesTheCount) {
    QTemporaryDir dir;
    const GenRun run = runGenerator(dir, countedCatalogue());
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const QString declarations = readOut(run, "app_localizations_accessors.inc");
    // The count arrives as a number, not as text like the argument of days_left.
    EXPECT_TRUE(declarations.contains("QString stock(std::int64_t count) const;"));
    EXPECT_FALSE(declarations.contains("stockOne")) << "a form has no accessor of its own";
    EXPECT_FALSE(declarations.contains("stockFew"));

    const QString definitions = readOut(run, "app_localizations_accessors.cpp");
    EXPECT_TRUE(definitions.contains(
        R"(lookupCounted(QStringLiteral("stock"), count, QStringLiteral("count"),)"));
    // Here the text keeps {count} in place, where a plain function key has its text split around
    // the argument.
    EXPECT_TRUE(definitions.contains(R"({QStringLiteral("{count} item in stock"),)"));

    const QString tables = readOut(run, "message_tables.cpp");
    // The forms have no accessor but are ordinary rows of the tables, each with its argument
    // named; this one is English, the next Japanese.
    EXPECT_TRUE(tables.contains(R"({u"stockOne", u"{count} item in stock", u"count"},)"));
    EXPECT_TRUE(tables.contains(R"({u"stockFew", u"\u5728\u5EAB{count}\u500B", u"count"},)"));
}

TEST(L10nGenerator, ACountedKeyWithoutItsFormsIsRefused) {
    const BrokenCase cases[] = {
        {"a form missing", "keys.txt", "stockFew    form(count)\n", "",
         "keys.txt:8: error: the counted key \"stock\" needs the key \"stockFew\" marked "
         "form(count)"},
        {"a form of another argument", "keys.txt", "stockOne    form(count)", "stockOne    form(n)",
         "the counted key \"stock\" needs the key \"stockOne\" marked form(count)"},
        {"a form of no counted key", "keys.txt", "stock       counted(count)", "stock",
         "keys.txt:10: error: the form \"stockOne\" belongs to no counted key"},
        {"a counted key of two arguments", "keys.txt", "counted(count)", "counted(count,n)",
         "keys.txt:8: error: after the key \"stock\" only"},
        {"a form without its count", "ja.txt", "stockOne   \"\\u5728\\u5EAB{count}",
         "stockOne   \"\\u5728\\u5EAB",
         "ja.txt:9: error: the text of \"stockOne\" must hold {count} exactly once (found 0)"},
    };
    for (const BrokenCase &c : cases)
        expectRefused(countedCatalogue(), c);
}

TEST(L10nGenerator, ABadCommandLineIsAUsageError) {
    QProcess process;
    // The option lacks its value. No folder is needed, since the run has to end before it knows
    // any path.
    process.start(TW_L10N_GEN_PATH, {"--manifest"});
    ASSERT_TRUE(process.waitForFinished(30000));
    // 2 and not 1, so that a wrong call can be told from a broken catalogue.
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("usage:"));
}
