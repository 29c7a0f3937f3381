// Pages that play the customer-service chat providers for the app's chat
// pages, and a hostile page that asks for everything a page can ask. Their
// scripts post what they got to /__chat/report, which the request log keeps
// (GET /__admin/requests?path=/__chat/report) and which is printed.

#include "standin_routes.h"

#include <iostream>

namespace standin {

namespace {

// Posts one JSON record to the report route.
constexpr const char *kReport = R"JS(
function report(record) {
  return fetch('/__chat/report', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                   body: JSON.stringify(record) });
}
)JS";

std::string page(const std::string &title, const std::string &body, const std::string &script) {
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head><body>" + body + "<script>" + kReport + script +
           "</script></body></html>";
}

// The embed page: an empty chat box with an attachment input; the app's
// setup script loads the client script into it.
const char *kEmbedBody = R"HTML(
<div id="box" style="font-family:sans-serif;padding:16px">Crisp-like chat</div>
<input type="file" id="attach" multiple>
)HTML";

const char *kEmbedScript = R"JS(
document.getElementById('attach').addEventListener('change', function (e) {
  var files = Array.prototype.map.call(e.target.files, function (f) { return { name: f.name, size: f.size }; });
  report({ what: 'attachment', files: files });
});
)JS";

// The client script: reads the queued commands, reports them, and keeps
// taking new ones.
const char *kCrispClient = R"JS(
(function () {
  function report(record) {
    return fetch('/__chat/report', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                     body: JSON.stringify(record) });
  }
  var queued = Array.isArray(window.$crisp) ? window.$crisp.slice() : [];
  var handlers = {};
  // Each report is its own request and they may arrive in any order; seq
  // keeps the order in which the page handed the commands over.
  var seq = 0;
  function take(command) {
    if (command[0] === 'on') { handlers[command[1]] = command[2]; return; }
    report({ what: 'crisp-command', seq: seq++, website: window.CRISP_WEBSITE_ID, command: command });
  }
  window.$crisp = { push: take, is: function () { return true; } };
  setTimeout(function () { queued.forEach(take); report({ what: 'crisp-ready', website: window.CRISP_WEBSITE_ID }); }, 0);
  window.standinAgentSays = function (text) {
    if (handlers['message:received']) handlers['message:received']({ content: text });
  };
})();
)JS";

// The website SDK: run() and the customer calls are reported. It runs in a
// blank page of no origin, so it reports to where it came from, as a simple
// request.
const char *kChatwootSdk = R"JS(
(function () {
  var home = new URL(document.currentScript.src).origin;
  function report(record) {
    return fetch(home + '/__chat/report', { method: 'POST', mode: 'no-cors',
                                            headers: { 'Content-Type': 'text/plain' },
                                            body: JSON.stringify(record) });
  }
  window.chatwootSDK = {
    run: function (options) {
      report({ what: 'chatwoot-run', websiteToken: options.websiteToken, baseUrl: options.baseUrl });
      var holder = document.createElement('div');
      holder.className = 'woot-widget-holder';
      holder.textContent = 'Chatwoot-like chat';
      document.body.appendChild(holder);
      window.$chatwoot = {
        setUser: function (id, user) { report({ what: 'chatwoot-user', identifier: id, user: user }); },
        setCustomAttributes: function (a) { report({ what: 'chatwoot-attributes', attributes: a }); },
        toggle: function (state) { report({ what: 'chatwoot-toggle', state: state }); }
      };
    }
  };
})();
)JS";

const char *kSalesmartlyScript = R"JS(
report({ what: 'salesmartly', userAgent: navigator.userAgent });
)JS";

// Everything a page may ask for; each answer is reported.
const char *kHostileBody = R"HTML(
<a id="file" href="file:///etc/passwd">file</a>
<a id="other" href="https://other.example.org/">other</a>
<a id="blank" href="https://other.example.org/new" target="_blank">new window</a>
<a id="away" href="/chat/away">away through a redirect</a>
<button id="burst" onclick="for (var i = 0; i < 5; i++) window.open('https://other.example.org/burst' + i)">five windows</button>
)HTML";

const char *kHostileScript = R"JS(
function settle(name, promise) {
  return Promise.resolve().then(function () { return promise(); })
    .then(function () { return report({ what: 'permission', name: name, granted: true }); },
          function (e) { return report({ what: 'permission', name: name, granted: false, error: String(e) }); });
}
window.standinAsk = function () {
  return Promise.all([
    settle('camera', function () { return navigator.mediaDevices.getUserMedia({ video: true }); }),
    settle('microphone', function () { return navigator.mediaDevices.getUserMedia({ audio: true }); }),
    settle('location', function () {
      return new Promise(function (ok, fail) { navigator.geolocation.getCurrentPosition(ok, fail, { timeout: 5000 }); });
    }),
    settle('notifications', function () {
      return Notification.requestPermission().then(function (p) { if (p !== 'granted') throw new Error(p); });
    }),
    settle('clipboard-read', function () { return navigator.clipboard.readText(); }),
    settle('screen', function () { return navigator.mediaDevices.getDisplayMedia({ video: true }); }),
    settle('window-open', function () { var w = window.open('https://other.example.org/popup'); if (!w) throw new Error('blocked'); }),
    settle('file-fetch', function () { return fetch('file:///etc/hostname'); })
  ]).then(function () { return report({ what: 'asked-all' }); });
};
)JS";

void html(httplib::Response &res, const std::string &text) {
    res.set_content(text, "text/html; charset=utf-8");
}

} // namespace

void installChatRoutes(httplib::Server &server, Hooks &hooks) {
    addRoute(server, hooks, "GET", "/chat/embed/", [](const auto &, auto &res) {
        html(res, page("Crisp-like", kEmbedBody, kEmbedScript));
    });
    addRoute(server, hooks, "GET", "/l.js", [](const auto &, auto &res) {
        res.set_content(kCrispClient, "text/javascript; charset=utf-8");
    });
    addRoute(server, hooks, "GET", "/packs/js/sdk.js", [](const auto &, auto &res) {
        res.set_content(kChatwootSdk, "text/javascript; charset=utf-8");
    });
    addRoute(server, hooks, "GET", "/salesmartly/chat", [](const auto &, auto &res) {
        html(res, page("SaleSmartly-like", "<div>SaleSmartly-like chat</div>", kSalesmartlyScript));
    });
    addRoute(server, hooks, "GET", "/chat/hostile", [](const auto &, auto &res) {
        html(res, page("Hostile", kHostileBody, kHostileScript));
    });
    addRoute(server, hooks, "GET", "/chat/away",
             [](const auto &, auto &res) { res.set_redirect("https://other.example.org/away"); });
    addRoute(server, hooks, "POST", "/__chat/report", [](const httplib::Request &req, auto &res) {
        std::cout << "chat report: " << req.body << std::endl;
        res.status = 204;
    });
}

} // namespace standin
