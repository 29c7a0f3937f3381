#include "hub/http_server.h"

#include "hub/hub.h"
#include "hub/service_constants.h"
#include "hub/system_error_text.h"

#include <httplib.h>

#include <cerrno>

namespace tw::service {
namespace {

std::optional<std::string> header(const httplib::Request &req, const char *name) {
    if (!req.has_header(name))
        return std::nullopt;
    return req.get_header_value(name);
}

void serverSocketOptions(socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    // Nobody else may bind the same port while we listen, and the socket never
    // leaks into the engine.
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&yes),
               sizeof(yes));
    SetHandleInformation(reinterpret_cast<HANDLE>(sock), HANDLE_FLAG_INHERIT, 0);
#else
    // Only lets a restarted service bind while old connections linger; unlike
    // SO_REUSEPORT it lets no second listener share the port.
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
#endif
}

} // namespace

struct HttpServer::Impl {
    std::shared_ptr<Hub> hub;
    httplib::Server server;
    int port = 0;
};

HttpServer::HttpServer(std::shared_ptr<Hub> hub)
    : impl_(std::make_unique<Impl>()) {
    impl_->hub = std::move(hub);
    auto &server = impl_->server;
    server.set_socket_options(serverSocketOptions);
    server.set_payload_max_length(kMaxBodyBytes);

    auto handler = [hub = impl_->hub](const httplib::Request &req, httplib::Response &res) {
        HubRequest request;
        // Routes are matched on the path as sent: "%2F" is not a separator.
        request.path = req.target.substr(0, req.target.find('?'));
        request.contentType = header(req, "Content-Type");
        request.origin = header(req, "Origin");
        if (req.get_header_value_count("Host") == 1)
            request.host = header(req, "Host");
        request.body = req.body;
        request.peer =
            PeerAddress{req.remote_addr, req.remote_port, req.local_addr, req.local_port};

        HubReply reply = hub->handle(request);
        res.status = reply.status;
        if (reply.contentType) {
            res.set_content(reply.body, reply.contentType->c_str());
        } else {
            res.body = reply.body;
        }
    };
    // A start whose body cannot be read (a broken chunked encoding, a body
    // shorter than announced) gets the library's bare 400; name the reason.
    // Replies of the hub itself always carry a text and are left alone.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &req,
                                                                     httplib::Response &res) {
        if (res.status != 400 || !res.body.empty() ||
            firstPathSegment(req.target.substr(0, req.target.find('?'))) != "start")
            return httplib::Server::HandlerResponse::Unhandled;
        res.set_content("Request body read error: the body could not be read from the connection",
                        kTextUtf8);
        return httplib::Server::HandlerResponse::Handled;
    }));

    const char *any = ".*";
    server.Get(any, handler);
    server.Post(any, handler);
    server.Put(any, handler);
    server.Patch(any, handler);
    server.Delete(any, handler);
    server.Options(any, handler);
}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::bind(int port, std::string &error) {
    errno = 0;
    bool ok;
    if (port == 0) {
        int chosen = impl_->server.bind_to_any_port(kListenAddress);
        ok = chosen > 0;
        if (ok)
            impl_->port = chosen;
    } else {
        ok = impl_->server.bind_to_port(kListenAddress, port);
        if (ok)
            impl_->port = port;
    }
    if (!ok) {
        int code = lastSocketError();
        error = code != 0 ? systemErrorText(code) : std::string("unknown error");
    }
    return ok;
}

int HttpServer::port() const {
    return impl_->port;
}

void HttpServer::serve() {
    impl_->server.listen_after_bind();
}

bool HttpServer::running() const {
    return impl_->server.is_running();
}

void HttpServer::stop() {
    if (impl_->server.is_running())
        impl_->server.stop();
}

} // namespace tw::service
