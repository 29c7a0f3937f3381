#include "clash/line_splitter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>
#include <type_traits>

namespace {

struct SplitCase {
    const char *name;
    std::vector<QByteArray> chunks;
    QList<QByteArray> lines;
};

void PrintTo(const SplitCase &c, std::ostream *os) {
    *os << c.name;
}

class LineSplitterTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, SplitsAtEveryLineEnding) {
    tw::LineSplitter splitter;
    QList<QByteArray> lines;
    for (const QByteArray &chunk : GetParam().chunks)
        lines += splitter.feed(chunk);
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, LineSplitterTest,
    ::testing::Values(
        SplitCase{"lf", {"a\nb\n"}, {"a", "b"}}, SplitCase{"crlf", {"a\r\nb\r\n"}, {"a", "b"}},
        SplitCase{"cr", {"a\rb\r"}, {"a", "b"}},
        SplitCase{"crlfAcrossChunks", {"a\r", "\nb\n"}, {"a", "b"}},
        SplitCase{"crThenTextAcrossChunks", {"a\r", "b\n"}, {"a", "b"}},
        SplitCase{"partialLineWaits", {"{\"me", "thod\"", ":1}\n", "tail"}, {"{\"method\":1}"}},
        SplitCase{"emptyLinesKept", {"\n\r\n\r"}, {"", "", ""}},
        SplitCase{"mixed", {"a\r\nb\rc\n"}, {"a", "b", "c"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LineSplitter, TheEndOfTheStreamEndsALastUnfinishedLine) {
    tw::LineSplitter splitter;
    EXPECT_EQ(splitter.feed("a\nlast"), QList<QByteArray>{"a"});
    EXPECT_EQ(splitter.finish(), QList<QByteArray>{"last"});
    // Nothing pending: nothing more, not even an empty line.
    EXPECT_TRUE(splitter.finish().isEmpty());
    splitter.feed("b\r");
    EXPECT_TRUE(splitter.finish().isEmpty());
}

TEST(LineSplitter, ResetDropsAPartialLine) {
    tw::LineSplitter splitter;
    splitter.feed("half");
    splitter.reset();
    EXPECT_EQ(splitter.feed("x\n"), QList<QByteArray>{"x"});
}

TEST(LineSplitter, ALineOverItsLimitIsDroppedWithItsEndingAndCounted) {
    tw::LineSplitter splitter(8);
    // Over the limit within one chunk, across chunks, and exactly at it.
    EXPECT_EQ(splitter.feed("a\n0123456789\nb\n"), (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(splitter.takeDroppedLines(), 1);
    EXPECT_TRUE(splitter.feed("0123").isEmpty());
    EXPECT_TRUE(splitter.feed("45678").isEmpty());
    EXPECT_TRUE(splitter.feed("9abcdef").isEmpty());
    EXPECT_EQ(splitter.feed("\r\nc\n"), QList<QByteArray>{"c"});
    EXPECT_EQ(splitter.feed("01234567\n"), QList<QByteArray>{"01234567"});
    EXPECT_EQ(splitter.takeDroppedLines(), 1);
    EXPECT_EQ(splitter.takeDroppedLines(), 0);
    // A dropped last line stays dropped when the stream ends.
    splitter.feed("0123456789");
    EXPECT_TRUE(splitter.finish().isEmpty());
    EXPECT_EQ(splitter.feed("d\n"), QList<QByteArray>{"d"});
}

TEST(LineSplitter, ALineGatheredOverSeveralChunksIsHandedOverWhole) {
    tw::LineSplitter splitter;
    QStringList got;
    const auto note = [&](auto &&line) {
        // An rvalue QByteArray is the splitter's own buffer, given away.
        const bool whole = std::is_same_v<decltype(line), QByteArray &&>;
        got << QString::fromLatin1(QByteArrayView(line).toByteArray()) +
                   (whole ? QStringLiteral(" whole") : QStringLiteral(" view"));
        return true;
    };
    splitter.feedEach("a\nbc", note);
    splitter.feedEach("d\ne\n", note);
    EXPECT_EQ(got, (QStringList{"a view", "bcd whole", "e view"}));
}

} // namespace
