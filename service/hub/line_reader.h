#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tw::service {

class LogRing;

// Turns the engine's error output into lines. Bytes are gathered until a line
// feed; a line has no length limit.
class LineSplitter {
public:
    using Sink = std::function<void(std::string)>;
    explicit LineSplitter(Sink sink);

    void feed(std::string_view bytes);
    // At the end of the stream, bytes without a final line feed form a last line.
    void finish();

private:
    Sink m_sink;
    std::string m_pending;
};

// One line's bytes, with its line feed and then one carriage return before it
// removed, decoded as UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD so
// that one bad line never stops the collection.
std::string decodeEngineLine(std::string bytes);

// Result of one read from the engine's pipe.
struct ReadChunk {
    enum class Status { Data, End, Failed } status;
    size_t size = 0;
};

// The body of an engine's reader thread: reads through an 8 KiB buffer until
// the end of the stream or a read failure and appends every line to the ring.
// Returns false when a read failed.
bool readEngineErrors(const std::function<ReadChunk(char *, size_t)> &read, LogRing &ring);

} // namespace tw::service
