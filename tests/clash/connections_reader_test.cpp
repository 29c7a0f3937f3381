// The connections reader keeps the last list and reads again only what
// changed: whatever the replies in turn, each read gives what the general
// reader gives for that reply alone, or fails as it does.
#include "clash/connections_reader.h"
#include "clash/json_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using tw::Connection;
using tw::ConnectionsReader;
using tw::Json;

namespace {

// The counters go in as raw JSON members, so a step can leave them out, repeat them or make them
// invalid. Host and process are not escaped either: a caller has to pass quotes already escaped.
std::string connectionText(const std::string &id, const std::string &counters,
                           const std::string &host = "a.example",
                           const std::string &process = "browser") {
    return R"({"id":")" + id + "\"," + counters +
           R"(,"start":"2026-12-16T09:00:00.000000Z","metadata":{"uid":1000,"network":"tcp",)"
           R"("sourceIP":"127.0.0.1","sourcePort":"50000","destinationIP":"93.184.216.34",)"
           R"("destinationPort":"443","host":")" +
           host + R"(","process":")" + process +
           R"(","remoteDestination":"93.184.216.34"},"chains":["HK 01"]})";
}

// Joins the connections with commas behind two fixed totals. No connections gives an empty list,
// not a missing one.
std::string replyOf(const std::vector<std::string> &connections) {
    std::string list;
    for (const std::string &c : connections)
        list += (list.empty() ? "" : ",") + c;
    return R"({"downloadTotal":10,"uploadTotal":5,"connections":[)" + list + "]}";
}

// What a read gives: the list, or the fault's text.
struct Outcome {
    // Set only when the read returned. After an exception it stays empty and fault holds the
    // message, so an empty list and a failed read remain distinct.
    std::optional<QList<Connection>> list;
    std::string fault;
};

template <class Read> Outcome outcomeOf(Read read) {
    Outcome out;
    try {
        out.list = read();
    } catch (const std::exception &e) {
        out.fault = e.what();
    }
    return out;
}

// An ASSERT here leaves only this helper, so the steps after a mismatch still run. The first one
// also guards the list accesses below, as both sides must have a list or both must lack one.
void expectSame(const Outcome &kept, const Outcome &whole) {
    ASSERT_EQ(kept.list.has_value(), whole.list.has_value()) << kept.fault << whole.fault;
    // Failing alone is not enough: the message must be the same as the general reader's.
    EXPECT_EQ(kept.fault, whole.fault);
    if (!kept.list)
        return;
    ASSERT_EQ(kept.list->size(), whole.list->size());
    for (qsizetype i = 0; i < kept.list->size(); ++i) {
        EXPECT_EQ(kept.list->at(i), whole.list->at(i)) << i;
        // Counters keep the kind of number the parser reads.
        EXPECT_EQ(kept.list->at(i).upload.type(), whole.list->at(i).upload.type()) << i;
        // Json compares 1 and 1.0 as equal, so the types need a check of their own.
        EXPECT_EQ(kept.list->at(i).download.type(), whole.list->at(i).download.type()) << i;
    }
}

// One reader goes through all the steps, so each reply is read against whatever the earlier ones
// left behind. The expected result is never written out: it is what readWhole gives for the same
// text.
TEST(ConnectionsReader, EachReadGivesWhatTheGeneralReaderGivesForThatReply) {
    // a1 and a2 differ only in their counters. b2 also swaps the order of upload and download, so
    // a reader may not rely on the place of either.
    const std::string a1 = connectionText("a", R"("upload":1,"download":2)");
    const std::string a2 = connectionText("a", R"("upload":100,"download":20000)");
    const std::string b1 = connectionText("b", R"("upload":0,"download":0)", "b.example");
    const std::string b2 = connectionText("b", R"("download":7,"upload":3)", "b.example");
    const std::string c1 = connectionText("c", R"("upload":5,"download":6)", "c.example");
    struct Step {
        const char *name;
        std::string reply;
    };
    // The order of the steps is part of the test, since moving one changes the list its neighbour
    // is compared with. Usual replies follow the broken ones to show that a failed read leaves
    // nothing behind that spoils the next.
    const std::vector<Step> steps = {
        {"first list", replyOf({a1, b1})},
        {"counters move", replyOf({a2, b2})},
        {"the same again", replyOf({a2, b2})},
        {"one came, one went", replyOf({c1, a2})},
        {"a host changed", replyOf({connectionText("a", R"("upload":1,"download":2)", "z")})},
        {"a process with UTF-8 and escapes",
         replyOf(
             {connectionText("a", R"("upload":1,"download":2)", "z", "caf\xc3\xa9 \\\"x\\\"")})},
        {"the same connection twice", replyOf({a1, a1, b1})},
        {"the order turned round", replyOf({b2, c1, a2, a2})},
        {"one gone from the middle", replyOf({b2, a2})},
        {"one come in the middle", replyOf({b1, c1, a1})},
        {"negative, real and huge counters",
         replyOf(
             {connectionText("a", R"("upload":-4,"download":1.5e3)"),
              connectionText("b", R"("upload":123456789012345678901,"download":0)", "b.example")})},
        {"null and missing counters",
         replyOf({connectionText("a", R"("upload":null,"download":null)"),
                  connectionText("b", R"("x":1,"y":2)", "b.example")})},
        {"counters given twice", replyOf({connectionText("a", R"("upload":1,"upload":2)")})},
        {"blanks between the parts",
         " { \"connections\" : [ " + a1 + " , " + b1 + " ] , \"uploadTotal\" : 1 } "},
        {"an escape in a member's name",
         replyOf({connectionText("a", R"("uplo\u0061d":1,"download":2)")})},
        {"a comma after the last", R"({"connections":[)" + a1 + ",]}"},
        {"no comma between", R"({"connections":[)" + a1 + " " + b1 + "]}"},
        {"a list cut short", R"({"connections":[)" + a1 + "}"},
        {"an element that is a list", R"({"connections":[[1]]})"},
        {"blanks in an empty list", R"({"connections":[ ]})"},
        {"no connections", R"({"downloadTotal":0,"uploadTotal":0,"connections":[]})"},
        {"connections null", R"({"connections":null})"},
        {"connections null and more", R"({"connections" : null , "uploadTotal":1})"},
        {"null run on", R"({"connections":nullx})"},
        {"connections twice", R"({"connections":[],"connections":[]})"},
        {"no connections member", R"({"uploadTotal":0})"},
        {"after an empty list", replyOf({a1})},
        {"a counter that is text", replyOf({connectionText("a", R"("upload":"1","download":2)")})},
        {"a leading zero", replyOf({connectionText("a", R"("upload":01,"download":2)")})},
        {"a connection without its id", R"({"connections":[{"upload":1}]})"},
        {"connections not a list", R"({"connections":{"a":1}})"},
        {"an element that is no object", R"({"connections":[1]})"},
        {"not an object", R"([1,2])"},
        {"invalid JSON after the list", replyOf({a1}).substr(0, replyOf({a1}).size() - 1) + ",}"},
        {"an invalid total", R"({"uploadTotal":1x,"connections":[]})"},
        {"cut short", replyOf({a2, b2}).substr(0, 300)},
        {"empty", ""},
        {"back to the usual", replyOf({a2, b2})},
        {"and on", replyOf({a1, b1})},
    };
    // Kept outside the loop on purpose: made anew for each step, it would have no earlier list to
    // reuse and the test would show nothing about reuse.
    ConnectionsReader kept;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const Outcome read = outcomeOf([&] { return kept.read(step.reply); });
        const Outcome whole = outcomeOf([&] { return ConnectionsReader::readWhole(step.reply); });
        expectSame(read, whole);
        // A reader that has seen nothing gives the same.
        ConnectionsReader fresh;
        // This tells a fault in reading from scratch apart from one in reusing the last list: if
        // only the kept reader differs, its remembered state is the cause.
        expectSame(outcomeOf([&] { return fresh.read(step.reply); }), whole);
    }
}

// The test above only compares readers with each other, so an error common to both would pass
// there. Here the general reader is held to known values.
TEST(ConnectionsReader, TheGeneralReaderReadsTheRecords) {
    const QList<Connection> list = ConnectionsReader::readWhole(
        replyOf({connectionText("a", R"("upload":1,"download":2)", "h.example")}));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, "a");
    EXPECT_EQ(list[0].metadata.host, "h.example");
    EXPECT_EQ(list[0].upload, Json(1));
    EXPECT_EQ(list[0].chains, QList<QString>{"HK 01"});
}

// Json::parse is the reference for valid and invalid texts alike. A text it rejects must be
// rejected by value(), and one it accepts must decode to the same string.
TEST(JsonLineValue, TextsWithEscapesAndUtf8ReadAsTheParserReadsThem) {
    const std::string texts[] = {
        R"("plain")",
        R"("q\"uo\\te\/d")",
        R"("\b\f\n\r\t")",
        R"("caf\u00e9 \ud83d\ude00")",
        "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"",
        "\"\xed\x9f\xbf\"",                  // the last before the surrogates
        "\"\xef\xbf\xbf \xf4\x8f\xbf\xbf\"", // U+FFFF, U+10FFFF
        "\"\x7f\"",
        "\"\xff\"",
        "\"\xc0\xaf\"",         // overlong
        "\"\xe0\x80\xaf\"",     // overlong
        "\"\xed\xa0\x80\"",     // a surrogate
        "\"\xf4\x90\x80\x80\"", // past U+10FFFF
        "\"\xc3\"",             // cut short
        "\"\xe2\x82\"",
        "\"a\tb\"", // a control character
        R"("\x")",
        R"("\)",
        R"("a\")",
        R"("a"b")",
    };
    // Each text also behind plain letters, so that what it holds falls at
    // every place of the eight-byte steps the decoder reads in; and twice
    // over, so that more than one step follows a special character.
    std::vector<std::string> shifted(std::begin(texts), std::end(texts));
    // The loop runs over the original array because adding to shifted may move its storage. The 20
    // texts each add 20 more, two for each of the ten pads, which makes 420 with the originals.
    for (const std::string &text : texts) {
        // Only the outer quotes are removed, so a lone backslash stays as it is. Put back before
        // the closing quote it escapes that quote, and before the digits it forms the invalid
        // escape \0.
        const std::string inner = text.substr(1, text.size() - 2);
        // Pads 0 to 7 put the first character at each place of an eight-byte step, and 8 and 9
        // carry it over into the following step.
        for (std::size_t pad = 0; pad <= 9; ++pad) {
            shifted.push_back('"' + std::string(pad, 'a') + inner + '"');
            shifted.push_back('"' + std::string(pad, 'b') + inner + "0123456789" + inner + '"');
        }
    }
    for (const std::string &text : shifted) {
        const auto read = tw::jsonline::value(text);
        // With exceptions off, invalid text gives a discarded value instead of throwing, so
        // validity can be compared before the contents.
        const Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        EXPECT_EQ(read.has_value(), !parsed.is_discarded()) << text;
        if (read && !parsed.is_discarded()) {
            EXPECT_EQ(*read, parsed) << text;
        }
        // Found and decoded in one pass, followed by more: what the parser
        // reads up to where it stopped, or left to value().
        const std::string followed = text + R"(,"x":1})";
        // The position goes in as the start of the text. On success it comes back just past the
        // closing quote, and otherwise it must not move.
        std::size_t at = 0;
        if (const auto found = tw::jsonline::textAt(followed, at)) {
            // Only the part that was consumed is parsed again. For "a"b" the first three
            // characters are a complete string, so stopping at 3 is right although the parser
            // rejects the whole text.
            EXPECT_EQ(Json(*found), Json::parse(followed.substr(0, at))) << text;
            // The end is known only for valid texts. For a rejected one the position is compared
            // with itself, which always holds, and the check above does the work.
            EXPECT_EQ(at, parsed.is_discarded() ? at : text.size()) << text;
        } else {
            // An unmoved position lets a caller read the same text again by the general way.
            EXPECT_EQ(at, 0u) << text;
        }
    }
}

} // namespace
