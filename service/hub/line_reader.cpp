/*
 * Cuts a byte stream into lines and turns each line into valid UTF-8 before it goes to the sink.
 * Decoding waits until a line is complete, so a character split across two reads is joined again
 * first. The reader loop feeds chunks as they come and calls finish() once at the end of the
 * stream, which hands on a last line that had no line feed.
 */
#include "hub/line_reader.h"

#include "hub/log_ring.h"

#include <vector>

namespace tw::service {
namespace {

constexpr size_t kReadBufferSize = 8192;
constexpr const char *kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `i`, or 0 with `bad` set to the length
// of the ill-formed part to replace by one U+FFFD (the maximal subpart).
size_t utf8SequenceAt(std::string_view s, size_t i, size_t &bad) {
    // Plain char may be signed, and then a byte such as 0xE2 would compare as negative.
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = b(i);
    if (lead < 0x80)
        return 1;
    // Number of bytes that must follow the lead byte.
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF)
        need = 1;
    else if (lead == 0xE0) {
        need = 2;
        // A lower second byte would be an overlong form of a character below U+0800.
        lo = 0xA0;
    } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        need = 2;
    else if (lead == 0xED) {
        need = 2;
        // A higher second byte would encode a surrogate, U+D800 to U+DFFF.
        hi = 0x9F;
    } else if (lead == 0xF0) {
        need = 3;
        lo = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3)
        need = 3;
    else if (lead == 0xF4) {
        need = 3;
        // Keeps the result at or below U+10FFFF.
        hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        unsigned char min = k == 1 ? lo : 0x80;
        unsigned char max = k == 1 ? hi : 0xBF;
        if (i + k >= s.size() || b(i + k) < min || b(i + k) > max) {
            // The k bytes before the mismatch are replaced together, and the mismatching byte is
            // looked at afresh. For E2 82 41 the check fails at k = 2, giving one U+FFFD and then
            // "A".
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

} // namespace

LineSplitter::LineSplitter(Sink sink)
    : m_sink(std::move(sink)) {}

void LineSplitter::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            m_pending.append(bytes);
            return;
        }
        m_pending.append(bytes.substr(0, lf + 1));
        bytes.remove_prefix(lf + 1);
        m_sink(decodeEngineLine(std::move(m_pending)));
        // A moved-from string has an unspecified value, so it is emptied before the next line is
        // gathered.
        m_pending.clear();
    }
}

void LineSplitter::finish() {
    if (m_pending.empty())
        return;
    m_sink(decodeEngineLine(std::move(m_pending)));
    m_pending.clear();
}

std::string decodeEngineLine(std::string bytes) {
    if (!bytes.empty() && bytes.back() == '\n') {
        bytes.pop_back();
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.pop_back();
    }
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t bad = 0;
        size_t n = utf8SequenceAt(bytes, i, bad);
        if (n > 0) {
            out.append(bytes, i, n);
            i += n;
        } else {
            out.append(kReplacement);
            i += bad;
        }
    }
    return out;
}

bool readEngineErrors(const std::function<ReadChunk(char *, size_t)> &read, LogRing &ring) {
    std::vector<char> buffer(kReadBufferSize);
    LineSplitter splitter([&ring](std::string line) { ring.appendLine(line); });
    while (true) {
        ReadChunk chunk = read(buffer.data(), buffer.size());
        if (chunk.status == ReadChunk::Status::Failed)
            return false;
        if (chunk.status == ReadChunk::Status::End)
            break;
        splitter.feed(std::string_view(buffer.data(), chunk.size));
    }
    splitter.finish();
    return true;
}

} // namespace tw::service
