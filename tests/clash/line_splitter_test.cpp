#include "clash/line_splitter.h"
#include "clash/sliced_line_reader.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <ostream>
#include <type_traits>
#include <vector>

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

TEST(LineSplitter, AFeedStoppedByItsHandlerTellsWhereItStopped) {
    tw::LineSplitter splitter;
    QList<QByteArray> lines;
    const QByteArray chunk = "a\r\nb\rc\nrest";
    const auto taken = splitter.feedEach(chunk, [&](QByteArrayView line) {
        lines.append(line.toByteArray());
        return lines.size() < 2;
    });
    // Past "b\r": the rest is the caller's to feed again.
    EXPECT_EQ(taken, 5);
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(splitter.feed(chunk.sliced(taken)), QList<QByteArray>{"c"});
    EXPECT_EQ(splitter.finish(), QList<QByteArray>{"rest"});
}

// A stream of numbered lines with every kind of ending, a "\r\n" pair among
// them, an empty line and a last line without its ending.
QByteArray numberedStream(QList<QByteArray> &lines) {
    QByteArray stream;
    const char *const endings[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 40; ++i) {
        const QByteArray line = i == 17 ? QByteArray() : "line " + QByteArray::number(i);
        lines.append(line);
        stream += line + endings[i % 3];
    }
    lines.append("last");
    return stream + "last";
}

TEST(SlicedLineReader, SlicesKeepEveryLineInOrderHoweverChunksAndStopsCutThem) {
    QList<QByteArray> expected;
    const QByteArray stream = numberedStream(expected);
    for (const qsizetype chunkSize : {qsizetype(1), qsizetype(2), qsizetype(7), stream.size()}) {
        for (const int perSlice : {1, 2, 5, 1000}) {
            SCOPED_TRACE(testing::Message()
                         << "chunks of " << chunkSize << ", " << perSlice << " lines a slice");
            tw::SlicedLineReader reader(1024);
            qsizetype sent = 0;
            // The bytes come in a chunk at a time, as a socket hands them over.
            const auto read = [&](QByteArray &into) {
                into = stream.mid(sent, chunkSize);
                sent += into.size();
            };
            QList<QByteArray> lines;
            int slices = 0;
            bool more = true;
            while (more) {
                int inSlice = 0;
                more = reader.readSlice(read, [&](QByteArrayView line) {
                    lines.append(line.toByteArray());
                    return ++inSlice < perSlice;
                });
                // A slice that stops hands over exactly its share.
                if (more) {
                    EXPECT_EQ(inSlice, perSlice);
                }
                ASSERT_LT(++slices, 1000);
            }
            EXPECT_FALSE(reader.hasUnread());
            lines += reader.finish();
            EXPECT_EQ(lines, expected);
        }
    }
}

TEST(SlicedLineReader, ASliceThatStopsLeavesTheSourceUntouchedUntilTheNextOne) {
    tw::SlicedLineReader reader(1024);
    QList<QByteArray> chunks = {"a\nb\nc\n", "d\n"};
    int reads = 0;
    const auto read = [&](QByteArray &into) {
        ++reads;
        into = chunks.isEmpty() ? QByteArray() : chunks.takeFirst();
    };
    QList<QByteArray> lines;
    const auto one = [&](QByteArrayView line) {
        lines.append(line.toByteArray());
        return false;
    };
    EXPECT_TRUE(reader.readSlice(read, one));
    EXPECT_TRUE(reader.hasUnread());
    EXPECT_TRUE(reader.readSlice(read, one));
    EXPECT_TRUE(reader.readSlice(read, one));
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(reader.readSlice(read, one));
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b", "c", "d"}));
    // Nothing more waits: the slice says so without a line.
    EXPECT_FALSE(reader.readSlice(read, one));
    EXPECT_EQ(lines.size(), 4);
}

TEST(SlicedLineReader, ALineGatheredOverSeveralChunksIsHandedOnWhole) {
    tw::SlicedLineReader reader(1024);
    QList<QByteArray> chunks = {"a\nb", "cd", "e\nf", "\n"};
    const auto read = [&](QByteArray &into) {
        // Filled in place, as a socket read fills the kept chunk.
        const QByteArray next = chunks.isEmpty() ? QByteArray() : chunks.takeFirst();
        into.resize(next.size());
        std::copy(next.begin(), next.end(), into.begin());
    };
    QStringList got;
    const bool more = reader.readSlice(read, [&](auto &&line) {
        const bool whole = std::is_same_v<decltype(line), QByteArray &&>;
        got << QString::fromLatin1(QByteArrayView(line).toByteArray()) +
                   (whole ? QStringLiteral(" whole") : QStringLiteral(" view"));
        return true;
    });
    EXPECT_FALSE(more);
    EXPECT_EQ(got, (QStringList{"a view", "bcde whole", "f whole"}));
}

// A slice whose time is up stops between two chunks, also inside a long line:
// each slice pulls one chunk here, and the line comes whole after the last.
TEST(SlicedLineReader, ASliceCanEndBetweenChunksInsideALongLine) {
    tw::SlicedLineReader reader(1 << 20);
    const QByteArray longLine(10 * 1000, 'x');
    const QByteArray stream = "a\n" + longLine + "\nb\n";
    qsizetype sent = 0;
    int readsThisSlice = 0;
    const auto read = [&](QByteArray &into) {
        if (readsThisSlice++ > 0)
            return false; // the slice's time is up
        into = stream.mid(sent, 1000);
        sent += into.size();
        return true;
    };
    QList<QByteArray> lines;
    int slices = 0;
    while (true) {
        readsThisSlice = 0;
        const bool more = reader.readSlice(read, [&](QByteArrayView line) {
            lines.append(line.toByteArray());
            return true;
        });
        ++slices;
        if (!more)
            break;
        ASSERT_LT(slices, 100);
    }
    EXPECT_EQ(lines, (QList<QByteArray>{"a", longLine, "b"}));
    // One chunk a slice, and a last slice that finds nothing more.
    EXPECT_EQ(slices, int(stream.size() + 999) / 1000 + 1);
    EXPECT_FALSE(reader.hasUnread());
}

} // namespace
