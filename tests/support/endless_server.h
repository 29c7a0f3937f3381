#pragma once

// An address that answers without end, as a captive portal or a wrong file
// on a CDN does: status 200 and its headers (to a GET or a POST), then a body without a length
// that goes on until the client leaves. `flood` sends 64 KiB blocks as fast
// as the socket takes them, `trickle` one byte every 5 ms, so that no pause
// between bytes is ever long. Both stop by themselves after a bound (1 GiB,
// one minute) so that a client that reads for ever still ends the test.

#include "loopback_server.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

namespace tw::test {

// What an answer may hold in memory beyond its cap: the reply's read buffer
// (256 KiB) and one more read of the socket that Qt makes before it looks at
// the buffer again.
inline constexpr qint64 kHeldSlack = 512 * 1024;

class EndlessServer {
public:
    enum class Pace { flood, trickle };

    explicit EndlessServer(Pace pace)
        : m_pace(pace) {
        const auto answer = [this](const httplib::Request &, httplib::Response &res) {
            ++m_requests;
            // Not a type the server compresses: the client reads the bytes
            // as they were sent.
            res.set_chunked_content_provider(
                "application/octet-stream", [this](size_t offset, httplib::DataSink &sink) {
                    if (m_pace == Pace::trickle) {
                        if (offset >= kTrickleBound) {
                            sink.done();
                            return true;
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        m_sent = offset + 1;
                        return sink.write(" ", 1);
                    }
                    if (offset >= kFloodBound) {
                        sink.done();
                        return true;
                    }
                    static const std::string block(64 * 1024, ' ');
                    m_sent = offset + block.size();
                    return sink.write(block.data(), block.size());
                });
        };
        m_loopback.server.Get(R"(/.*)", answer);
        m_loopback.server.Post(R"(/.*)", answer);
        m_loopback.start();
    }
    ~EndlessServer() { m_loopback.stop(); }

    QString url(const QString &path = QStringLiteral("/endless")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_loopback.port).arg(path);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_loopback.port); }
    // Body bytes handed to the socket so far (the kernel's buffers take
    // megabytes more than the client reads).
    size_t sent() const { return m_sent; }
    int requests() const { return m_requests; }

    static constexpr size_t kFloodBound = size_t(1) << 30;
    static constexpr size_t kTrickleBound = 12000; // a minute at 5 ms a byte

private:
    Pace m_pace;
    LoopbackServer m_loopback;
    std::atomic<size_t> m_sent{0};
    std::atomic<int> m_requests{0};
};

} // namespace tw::test
