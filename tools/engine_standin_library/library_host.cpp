/*
 * Runs the engine on a thread inside the process and exchanges JSON lines with it over a socket
 * pair. A request stores its callback under a fresh id and writes its line; the reader thread
 * later finds the callback by that id and runs it, while "message" lines go to the app's message
 * port. One mutex guards the port table, the callbacks and the id counter, another keeps written
 * lines whole. A callback must not wait for a further reply, since it would block the thread that
 * delivers it.
 */
#include "library_host.h"

#include "standin_engine.h"
#include "standin_hooks.h"
#include "standin_link.h"

#include <cerrno>
#include <chrono>
#include <future>
#include <iostream>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace standin {

LibraryHost &LibraryHost::instance() {
    static LibraryHost *host = new LibraryHost;
    return *host;
}

LibraryHost::LibraryHost() {
    int fds[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        // Requests then fail one by one; posting still works.
        std::cerr << "[standin library] no socket pair for the engine\n";
        return;
    }
    m_appFd = fds[0];
    const int engineFd = fds[1];
    try {
        std::thread([engineFd] {
            // Declared before the engine that uses it, so it is destroyed after it.
            Link link;
            link.adopt(engineFd);
            // The program's hooks come from its environment; the library keeps
            // the defaults, so a test's environment for the program cannot leak in.
            Engine engine(Hooks{}, link);
            engine.run();
        }).detach();
        std::thread([this] { readReplies(); }).detach();
    } catch (const std::system_error &e) {
        std::cerr << "[standin library] cannot start the engine: " << e.what() << '\n';
    }
}

void LibraryHost::setApi(const TwNativeApi &api) {
    std::lock_guard lock(m_mutex);
    m_api = api;
}

bool LibraryHost::post(std::int64_t port, const std::string &text) const {
    std::optional<TwNativeApi> api;
    {
        // The table is copied out so that the app's function runs without the lock and may call
        // back into the library.
        std::lock_guard lock(m_mutex);
        api = m_api;
    }
    if (!api || api->postText == nullptr || port == 0)
        return false;
    return api->postText(api->context, port, text.c_str()) != 0;
}

void LibraryHost::request(Json action, std::function<void(const Json &)> onReply) {
    std::string id;
    {
        std::lock_guard lock(m_mutex);
        id = "library#" + std::to_string(++m_nextId);
        // Stored before the line is sent; otherwise a quick reply would find no callback and be
        // dropped.
        m_waiting[id] = std::move(onReply);
    }
    action["id"] = id;
    const std::string line = action.dump() + "\n";
    // Held for the whole line, because send may take only a part and another thread's bytes would
    // land in between.
    std::lock_guard lock(m_writeMutex);
    size_t done = 0;
    while (done < line.size()) {
        // MSG_NOSIGNAL makes a closed engine end an error here instead of a signal that would end
        // the host process.
        const ssize_t n = ::send(m_appFd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::cerr << "[standin library] the engine thread is gone\n";
            std::lock_guard waitingLock(m_mutex);
            // The callback is dropped without running, so a waiting requestData runs into its time
            // limit.
            m_waiting.erase(id);
            return;
        }
        done += static_cast<size_t>(n);
    }
}

Json LibraryHost::requestData(const std::string &method, const Json &data) {
    // Shared with the callback, which stays registered after a timeout: a late reply still has a
    // promise to fill.
    auto promise = std::make_shared<std::promise<Json>>();
    auto reply = promise->get_future();
    request(Json{{"method", method}, {"data", data}}, [promise](const Json &answer) {
        promise->set_value(answer.contains("data") ? answer["data"] : Json());
    });
    if (reply.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        throw std::runtime_error("the engine did not answer " + method);
    return reply.get();
}

void LibraryHost::readReplies() {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(m_appFd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::cerr << "[standin library] the engine closed its end\n";
            return;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        // A chunk may hold several lines or end inside one; the unfinished rest stays in the
        // buffer for the next read.
        for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
            handleLine(buffer.substr(0, nl));
            buffer.erase(0, nl + 1);
        }
    }
}

void LibraryHost::handleLine(const std::string &line) {
    Json reply;
    try {
        reply = Json::parse(line);
    } catch (const std::exception &e) {
        std::cerr << "[standin library] bad engine line: " << e.what() << '\n';
        return;
    }
    if (!reply.is_object())
        return;
    const Json method = reply.contains("method") ? reply["method"] : Json();
    if (method == "message") {
        const Json data = reply.contains("data") ? reply["data"] : Json();
        if (data.is_string() && !data.get<std::string>().empty())
            post(m_messagePort, data.get<std::string>());
        return;
    }
    const Json id = reply.contains("id") ? reply["id"] : Json();
    if (!id.is_string())
        return;
    std::function<void(const Json &)> onReply;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_waiting.find(id.get<std::string>());
        if (found == m_waiting.end())
            return;
        onReply = std::move(found->second);
        // Removed under the lock, so it runs at most once, and called after it, since a callback
        // may send a request that takes the same mutex.
        m_waiting.erase(found);
    }
    onReply(reply);
}

} // namespace standin
