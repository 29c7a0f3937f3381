#pragma once

// Test hooks of the engine stand-in, read once from the environment at start.

#include <chrono>
#include <map>
#include <set>
#include <string>

namespace standin {

enum class LineEnding { lf, crlf, cr };

struct Hooks {
    // TIDEWELL_STANDIN_LATE="method:ms,...": answer these methods after a pause.
    std::map<std::string, std::chrono::milliseconds> late;
    // TIDEWELL_STANDIN_SILENT="method,...": never answer these methods.
    std::set<std::string> silent;
    // TIDEWELL_STANDIN_FAIL="method[:text],...": these methods fail without
    // doing their work: a boolean method answers false, a text method the
    // given text (or "<method> failed by the test hook" when none is given).
    std::map<std::string, std::string> fail;
    // TIDEWELL_STANDIN_MALFORMED=1: send bad lines right after connecting.
    bool malformed = false;
    // TIDEWELL_STANDIN_EXIT_AT_ONCE=<code>: exit with that code before connecting.
    int exitAtOnce = -1;
    // TIDEWELL_STANDIN_NO_CONNECT=1: never connect; wait until killed.
    bool noConnect = false;
    // TIDEWELL_STANDIN_LINE_ENDING=lf|crlf|cr: how reply lines end.
    LineEnding lineEnding = LineEnding::lf;
    // TIDEWELL_STANDIN_PAD=1: surround every reply line with blanks.
    bool pad = false;
    // TIDEWELL_STANDIN_RECORD=<file>: append every received line to that file.
    std::string recordFile;
    // TIDEWELL_STANDIN_EVENT_INTERVAL_MS=<ms>: pace of log and traffic events (default 200).
    std::chrono::milliseconds eventInterval{200};
    // TIDEWELL_STANDIN_CONNECTIONS=<n>: n live connections whose counters move.
    int connections = 0;
    // TIDEWELL_STANDIN_LOG_RATE=<lines per second>: a flood of log lines while logging.
    long logRate = 0;
    // TIDEWELL_STANDIN_REQUEST_RATE=<requests per second>: a flood of
    // announced requests while listening.
    long requestRate = 0;
    // Why a value was refused ("" when every value was taken); the stand-in
    // prints it and exits.
    std::string error;

    static Hooks fromEnvironment();
};

} // namespace standin
