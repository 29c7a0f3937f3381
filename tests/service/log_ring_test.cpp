/*
 * Checks the way from an engine's raw error output to the text of the log: chunks are cut into
 * lines, bytes that are not UTF-8 are replaced, and the ring keeps the newest lines and joins them
 * on request. The splitter and the ring are tested alone first, then together through
 * readEngineErrors with a scripted read callback. How the input ends matters: a normal end passes
 * on an unfinished last line, while a read failure drops it.
 */
#include "hub/line_reader.h"
#include "hub/log_ring.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tw::service;

namespace {

TEST(HelperLogRing, JoinsEntriesWithAnEmptyLineBetweenThem) {
    LogRing ring;
    EXPECT_EQ(ring.collect(), "");
    ring.appendLine("a");
    EXPECT_EQ(ring.collect(), "a\n");
    ring.appendLine("b");
    EXPECT_EQ(ring.collect(), "a\n\nb\n");
    // An empty entry still counts: it adds the separating line feed and its own, which gives three
    // in a row.
    ring.appendLine("");
    EXPECT_EQ(ring.collect(), "a\n\nb\n\n\n");
}

TEST(HelperLogRing, KeepsTheNewestHundredOldestFirst) {
    LogRing ring;
    for (int i = 1; i <= 101; ++i)
        ring.appendLine(std::to_string(i));
    // Of 101 entries the first is dropped, leaving 2 to 101.
    EXPECT_EQ(ring.size(), 100u);
    std::string expected;
    for (int i = 2; i <= 101; ++i) {
        if (i > 2)
            expected += "\n";
        expected += std::to_string(i) + "\n";
    }
    EXPECT_EQ(ring.collect(), expected);
    for (int i = 102; i <= 350; ++i)
        ring.appendLine(std::to_string(i));
    // 350 entries go round the ring more than three times, so the oldest one left is 350 - 100 + 1
    // = 251.
    EXPECT_EQ(ring.collect().substr(0, 4), "251\n");
}

std::vector<std::string> split(const std::vector<std::string> &chunks) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string line) { lines.push_back(std::move(line)); });
    for (const auto &chunk : chunks)
        splitter.feed(chunk);
    // Without finish() a last line lacking its line feed would never reach the callback.
    splitter.finish();
    return lines;
}

TEST(HelperLineSplitter, SplitsOnLineFeedsWhateverTheChunks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(split({"abc\r\n"}), V{"abc"});
    // The carriage return and its line feed arrive in separate chunks, so the splitter cannot
    // settle the return until it sees the next byte.
    EXPECT_EQ(split({"a\r", "\n", "b\n"}), (V{"a", "b"}));
    EXPECT_EQ(split({"\n\n"}), (V{"", ""}));
    EXPECT_EQ(split({"x\r\r\n"}), V{"x\r"}); // only one carriage return goes
    EXPECT_EQ(split({"a\rb\n"}), V{"a\rb"});
    EXPECT_EQ(split({"first\n", "last without feed"}), (V{"first", "last without feed"}));
    // Finishing with nothing pending must not produce an empty line.
    EXPECT_EQ(split({}), V{});
    EXPECT_EQ(split({"tail\r"}), V{"tail\r"}); // no line feed: nothing is removed
}

TEST(HelperLineSplitter, ReplacesBytesThatAreNotUtf8AndGoesOn) {
    using V = std::vector<std::string>;
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(split({"ok \xC3\xA9\n", "bad \xFF\xFE\n", "after\n"}),
              (V{"ok \xC3\xA9", "bad " + fffd + fffd, "after"}));
    // A truncated sequence is one replacement; the byte that broke it is kept.
    EXPECT_EQ(split({"\xE2\x82x\n"}), V{fffd + "x"});
    // Encoded surrogates and overlong forms are not UTF-8.
    EXPECT_EQ(split({"\xED\xA0\x80\n"}), V{fffd + fffd + fffd});
    // C0 can never begin a character and AF cannot stand alone, so each byte gets its own
    // replacement, as do the three surrogate bytes above.
    EXPECT_EQ(split({"\xC0\xAF\n"}), V{fffd + fffd});
    // A sequence split across two reads is still one character.
    EXPECT_EQ(split({"\xF0\x9F", "\x98\x80\n"}), V{"\xF0\x9F\x98\x80"});
}

TEST(HelperReadEngineErrors, CollectsALongLineAndTheLastLineWithoutFeed) {
    std::vector<std::string> chunks = {"one\r\n\n", std::string(100000, 'x'), "\nend"};
    size_t next = 0;
    std::string current;
    LogRing ring;
    readEngineErrors(
        [&](char *buffer, size_t size) -> ReadChunk {
            // Pins the read size, which the long line must exceed to be spread over several reads.
            EXPECT_EQ(size, 8192u);
            if (current.empty()) {
                if (next == chunks.size())
                    return {ReadChunk::Status::End, 0};
                current = chunks[next++];
            }
            // Hands out at most one buffer and keeps the rest for the next call: 100000 bytes take
            // 12 full reads and one of 1696.
            size_t n = std::min(size, current.size());
            std::copy(current.begin(), current.begin() + long(n), buffer);
            current.erase(0, n);
            return {ReadChunk::Status::Data, n};
        },
        ring);
    // The second entry is empty, hence four line feeds after "one": its own, a separator, the
    // empty entry's and another separator.
    EXPECT_EQ(ring.collect(), "one\n\n\n\n" + std::string(100000, 'x') + "\n\nend\n");
}

TEST(HelperReadEngineErrors, StopsAtAReadFailureKeepingEarlierLines) {
    LogRing ring;
    int calls = 0;
    bool finished = readEngineErrors(
        [&](char *buffer, size_t) -> ReadChunk {
            if (calls++ == 0) {
                std::string text = "kept\npartial";
                std::copy(text.begin(), text.end(), buffer);
                return {ReadChunk::Status::Data, text.size()};
            }
            return {ReadChunk::Status::Failed, 0};
        },
        ring);
    EXPECT_FALSE(finished);
    // "partial" had no line feed when the read failed, so it is not logged as if it were a whole
    // line.
    EXPECT_EQ(ring.collect(), "kept\n");
}

} // namespace
