/*
 * Turns the customer's account and plan data into the JavaScript that starts a Crisp or Chatwoot
 * chat, and into the JSON that answers the Crisp page. The data first becomes ordered text pairs;
 * scriptLiteral then quotes each value as it is joined to otherwise constant script text. Each
 * provider has a probe script that reads flags on window and a setup script that sets them, so the
 * flag names must agree between the two. The scripts end in a top-level return, so they run only
 * as a function body, as ChatView::runScript provides. No state is kept here between calls; what
 * has started is known only to the web page.
 */
#include "pages/chat/chat_scripts.h"

#include "common/bidi_text.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "models/panel_records.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tw {

namespace {

// Used for Crisp when there is no user at all, and for Chatwoot also when the user's e-mail is
// empty.
const QString kGuestName = QStringLiteral("用户");
const QString kPlatform = QStringLiteral("Windows");

// Appends the four plan figures both providers share, after whatever the caller has already put in
// the list. The caller's `now` decides how a past expiry reads: Crisp passes none and gets the
// date, Chatwoot passes the time and gets the "Expired" text.
void appendPlanFigures(OrderedTexts &out, const SubscribeInfo &s,
                       const std::optional<QDateTime> &now) {
    out.append({QStringLiteral("plan_name"), s.plan.name});
    out.append({QStringLiteral("expired_at"), formatExpiredAt(s.expiredAt, now)});
    // The figure leaves the app as data, so the invisible marks that steer text direction are
    // taken out of the formatted text.
    out.append({QStringLiteral("transfer_enable"),
                withoutDirectionMarks(formatTraffic(s.transferEnable))});
    // The two counters are added as numbers and formatted once, so the text shows the total.
    out.append({QStringLiteral("used_traffic"), withoutDirectionMarks(formatTraffic(s.u + s.d))});
}

} // namespace

// Wraps the text in a one-element array because QJsonDocument takes only an array or an object at
// its top level, then cuts the brackets off. The result includes its own quotes, so callers must
// not add any; an empty text gives two quotes with nothing between them.
QString scriptLiteral(const QString &text) {
    // Compact matters here: the indented form puts line breaks and spaces inside the brackets,
    // which cutting one byte from each end would leave behind. For the text ab the array is the
    // six bytes ["ab"], and the middle four are kept.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[" literal "]"
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Joined by hand because QJsonObject sorts its keys and would lose the given order. An empty list
// gives {}, and the pairs (a, 1) and (b, 2) give {"a":"1","b":"2"}. Values are always strings,
// figures included. Keys are not checked for duplicates: a repeated key is written twice, and a
// script reading the object sees the last one.
QString jsonObject(const OrderedTexts &pairs) {
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += scriptLiteral(pairs[i].first) + QLatin1Char(':') + scriptLiteral(pairs[i].second);
    }
    return out + QLatin1Char('}');
}

// `seconds` counts from the Unix epoch. Only a missing value means no expiry; zero is treated as a
// real moment in 1970.
QString formatExpiredAt(const std::optional<qint64> &seconds, const std::optional<QDateTime> &now) {
    const AppLocalizations &l = appLocalizations();
    if (!seconds)
        return l.noExpired();
    // The count is scaled to milliseconds, and the local time zone decides the calendar day:
    // 1700000000 is 22:13 UTC on 2023-11-14, so it reads 2023-11-14 in UTC but 2023-11-15 at
    // UTC+8.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(*seconds * 1000).toLocalTime();
    // Strictly before: an expiry equal to `now` still gives its date. QDateTime compares moments,
    // so `now` may be in another time zone.
    if (now && at < *now)
        return l.expired() + QStringLiteral("!");
    const QDate d = at.date();
    // Month and day are padded to two digits, so 5 March 2024 gives 2024-03-05. QString::number
    // and a plain %1 ignore the locale, which keeps the digits Western.
    return QString::number(d.year()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) + QLatin1Char('-') +
           QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
}

CrispCustomer crispCustomer(const QString &websiteId, const std::optional<UserInfo> &user,
                            const std::optional<SubscribeInfo> &subscription) {
    CrispCustomer c;
    c.websiteId = websiteId;
    // Without a user the e-mail stays empty, and the setup script then skips its user:email
    // command.
    c.email = user ? user->email : QString();
    // Crisp gets the whole e-mail as the name, while chatwootCustomer cuts it at the "@".
    c.name = user ? user->email : kGuestName;
    c.sessionData.append({QStringLiteral("platform"), kPlatform});
    if (subscription)
        appendPlanFigures(c.sessionData, *subscription, std::nullopt);
    return c;
}

// The keys are the ones setupCrisp reads from its data object, so a key renamed here must be
// renamed in crispSetupScript too. The script address (client) is left out of this answer.
QString crispUploadInfo(const CrispCustomer &c) {
    return QStringLiteral("{\"webid\":") + scriptLiteral(c.websiteId) +
           QStringLiteral(",\"name\":") + scriptLiteral(c.name) + QStringLiteral(",\"email\":") +
           scriptLiteral(c.email) + QStringLiteral(",\"session_data\":") +
           jsonObject(c.sessionData) + QLatin1Char('}');
}

// `failure` is an empty string until the setup records a message. Reading does not clear it, so it
// stays until the page is replaced.
QString crispProbeScript() {
    return QStringLiteral("return { started: window.crispInitialized === true, "
                          "failure: String(window.tidewellChatFailure || '') };");
}

// Joins three parts: the runtime configuration, the constant setupCrisp function, and a call of it
// with this customer's data. That call is not awaited, so the script returns true while Crisp is
// still loading; the real outcome shows in the onLoad call or through crispProbeScript.
QString crispSetupScript(const CrispCustomer &c, const QString &clientScriptUrl) {
    QString s;
    s += QStringLiteral("window.CRISP_RUNTIME_CONFIG = { lock_maximized: true, "
                        "cross_origin_cookies: true };\n");
    // The order matters. $crisp and the website id must exist before the client script runs,
    // because it reads them on starting, and the commands are pushed once it has loaded.
    // session:data wants its pairs nested, so {"platform":"Windows"} is sent as
    // [[["platform","Windows"]]]. crispInitialized is set near the end, so a failed load leaves it
    // unset and a later run may try again, while a run after success returns at once. Errors are
    // caught, recorded for the probe and turned into false.
    s += QStringLiteral(R"JS(
async function setupCrisp(data) {
  try {
    if (window.crispInitialized) return true;
    window.$crisp = [];
    window.CRISP_WEBSITE_ID = data.webid;
    await new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = data.client;
      script.async = true;
      script.onload = resolve;
      script.onerror = function () { reject(new Error('Crisp script did not load')); };
      document.head.appendChild(script);
    });
    if (data.email) window.$crisp.push(['set', 'user:email', [data.email]]);
    if (data.name) window.$crisp.push(['set', 'user:nickname', [data.name]]);
    if (data.session_data) {
      var pairs = Object.keys(data.session_data).map(function (k) { return [k, data.session_data[k]]; });
      window.$crisp.push(['set', 'session:data', [pairs]]);
    }
    window.$crisp.push(['on', 'message:received', function (message) {
      if (message && message.content) window.tidewell.callHandler('onAgentMessage', String(message.content));
    }]);
    window.crispInitialized = true;
    window.tidewell.callHandler('onLoad');
    return true;
  } catch (e) {
    console.error(e);
    window.tidewellChatFailure = String(e && e.message ? e.message : e);
    return false;
  }
}
)JS");
    s += QStringLiteral("(async function () {\n  try {\n    var data = { webid: ") +
         scriptLiteral(c.websiteId) + QStringLiteral(", name: ") + scriptLiteral(c.name) +
         QStringLiteral(", email: ") + scriptLiteral(c.email) + QStringLiteral(", session_data: ") +
         jsonObject(c.sessionData) + QStringLiteral(", client: ") + scriptLiteral(clientScriptUrl) +
         QStringLiteral(" };\n");
    // setupCrisp has already recorded the real cause when it returns false, so the general message
    // thrown here is stored only if no failure text is there yet.
    s += QStringLiteral(R"JS(    var ok = await setupCrisp(data);
    if (!ok) throw new Error('Crisp initialization failed');
  } catch (e) {
    console.error(e);
    if (!window.tidewellChatFailure) window.tidewellChatFailure = String(e && e.message ? e.message : e);
  }
})();
return true;
)JS");
    return s;
}

// The e-mail serves as identifier too. Without a user it is empty, and the setup script then skips
// setUser but still sends the record as custom attributes.
OrderedTexts chatwootCustomer(const std::optional<UserInfo> &user,
                              const std::optional<SubscribeInfo> &subscription,
                              const QDateTime &now) {
    const QString email = user ? user->email : QString();
    // Takes the part before the first "@": me@host gives me, and a text without "@" is kept whole.
    const QString name = email.isEmpty() ? kGuestName : email.section(QLatin1Char('@'), 0, 0);
    OrderedTexts record{{QStringLiteral("identifier"), email},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("email"), email},
                        {QStringLiteral("platform"), kPlatform}};
    // The balances are added only along with a subscription. If there is one but no user, their
    // keys stay with empty texts, so the set of keys does not change.
    if (subscription) {
        appendPlanFigures(record, *subscription, now);
        record.append({QStringLiteral("balance"),
                       user ? withoutDirectionMarks(formatPrice(user->balance)) : QString()});
        record.append(
            {QStringLiteral("commission_balance"),
             user ? withoutDirectionMarks(formatPrice(user->commissionBalance)) : QString()});
    }
    return record;
}

// The flag is set only in the last steps of the setup, so this answers false while a setup is
// still under way.
QString chatwootProbeScript() {
    return QStringLiteral("return window.chatwootInitialized || false;");
}

// Returns true as soon as the SDK's script element is added, long before the chat is usable. Later
// results arrive through the handlers: onChatwootReady, or onError when the SDK does not load or
// start.
QString chatwootSetupScript(const QString &baseUrl, const QString &websiteToken,
                            const OrderedTexts &customer) {
    QString s = QStringLiteral("(function () {\n  var BASE_URL = ") + scriptLiteral(baseUrl) +
                QStringLiteral(";\n  var WEBSITE_TOKEN = ") + scriptLiteral(websiteToken) +
                QStringLiteral(";\n  var USER_INFO = ") + jsonObject(customer) +
                QStringLiteral(";\n");
    // The steps after the SDK has loaded are spaced by timers: the customer is set after 2000 ms
    // and the chat opened 500 ms later, so onChatwootReady comes at least 2.5 s after the load.
    // Errors in those two steps only reach the console, and the chat still counts as ready. The
    // holder is stretched again one second after opening, since the widget may have put its own
    // inline styles on it by then. The early return leaves only the inner function, so the
    // script's answer is true even when the chat was already running.
    s += QStringLiteral(R"JS(  function call(name, arg) {
    if (window.tidewell && window.tidewell.callHandler) {
      if (arguments.length > 1) window.tidewell.callHandler(name, arg); else window.tidewell.callHandler(name);
    }
  }
  function report(e) { call('onError', e && e.message ? e.message : String(e)); }
  try {
    if (window.chatwootInitialized) return;
    window.chatwootSettings = { hideMessageBubble: true, position: 'right', locale: 'zh_CN',
                                type: 'expanded_bubble', darkMode: 'auto' };
    if (!document.head) document.documentElement.appendChild(document.createElement('head'));
    if (!document.body) document.documentElement.appendChild(document.createElement('body'));
    var style = document.createElement('style');
    style.textContent =
      'body{margin:0;padding:0;overflow:hidden;font-family:sans-serif;}' +
      '#chatwoot-widget-container{width:100%;height:100vh;}' +
      '#loading{position:fixed;top:50%;left:50%;transform:translate(-50%,-50%);text-align:center;}' +
      '.tw-spinner{width:40px;height:40px;border:4px solid #ddd;border-top-color:#888;border-radius:50%;' +
      'animation:tw-spin 2s linear infinite;margin:0 auto;}' +
      '@keyframes tw-spin{to{transform:rotate(360deg);}}' +
      '.woot-widget-holder{top:0!important;left:0!important;right:0!important;bottom:0!important;' +
      'width:100%!important;height:100%!important;max-width:none!important;max-height:none!important;' +
      'z-index:9999!important;border-radius:0!important;box-shadow:none!important;}' +
      '.woot-widget-bubble,.woot--close{display:none!important;}' +
      'iframe[src*="chatwoot"]{width:100%!important;height:100%!important;border:none!important;border-radius:0!important;}' +
      '.woot-widget-holder iframe{position:absolute;top:0;left:0;width:100%!important;height:100%!important;}';
    document.head.appendChild(style);
    var container = document.createElement('div');
    container.id = 'chatwoot-widget-container';
    var loading = document.createElement('div');
    loading.id = 'loading';
    var spinner = document.createElement('div');
    spinner.className = 'tw-spinner';
    var label = document.createElement('div');
    label.textContent = '正在加载客服...';
    label.style.color = 'grey';
    label.style.marginTop = '16px';
    loading.appendChild(spinner);
    loading.appendChild(label);
    container.appendChild(loading);
    document.body.appendChild(container);
    var script = document.createElement('script');
    script.src = BASE_URL + '/packs/js/sdk.js';
    script.async = true;
    script.onerror = function () { call('onError', 'Chatwoot SDK 脚本加载失败'); };
    script.onload = function () {
      try {
        if (!window.chatwootSDK) throw new Error('Chatwoot SDK 未正确加载 - chatwootSDK 对象不存在');
        window.chatwootSDK.run({ websiteToken: WEBSITE_TOKEN, baseUrl: BASE_URL });
        setTimeout(function () {
          try {
            var userInfo = USER_INFO;
            if (userInfo.identifier && window.$chatwoot && window.$chatwoot.setUser)
              window.$chatwoot.setUser(userInfo.identifier, userInfo);
            if (window.$chatwoot && window.$chatwoot.setCustomAttributes)
              window.$chatwoot.setCustomAttributes(userInfo);
          } catch (e) { console.error(e); }
          setTimeout(function () {
            try {
              if (window.chatwootSDK.toggle) window.chatwootSDK.toggle('open');
              else if (window.$chatwoot && window.$chatwoot.toggle) window.$chatwoot.toggle('open');
              else {
                var bubble = document.querySelector('.woot-widget-bubble, [data-widget="chatwoot"], .chatwoot-widget-bubble');
                if (bubble) bubble.click();
              }
              setTimeout(function () {
                var holder = document.querySelector('.woot-widget-holder');
                if (!holder) return;
                holder.style.cssText += ';top:0;left:0;right:0;bottom:0;width:100%;height:100%;max-width:none;max-height:none;z-index:9999;border-radius:0;box-shadow:none;';
                var bubble = document.querySelector('.woot-widget-bubble');
                if (bubble) bubble.style.display = 'none';
                var frame = holder.querySelector('iframe');
                if (frame) frame.style.cssText += ';width:100%;height:100%;border:none;';
              }, 1000);
            } catch (e) { console.error(e); }
            loading.style.display = 'none';
            window.chatwootInitialized = true;
            call('onChatwootReady');
          }, 500);
        }, 2000);
      } catch (e) { report(e); }
    };
    document.head.appendChild(script);
  } catch (e) { report(e); }
})();
return true;
)JS");
    return s;
}

} // namespace tw
