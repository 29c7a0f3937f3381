/*
 * Decides what a chat view may load, open or pick. A navigation of the page goes through
 * acceptNavigationRequest(), a new window through takeNewWindow(), and both ask judgeNavigation()
 * for the verdict. m_input remembers recent customer input, timed by m_clock, so that a navigation
 * can be tied to a click. Addresses meant for outside leave through the openOutside callback of
 * the options, and refusals are logged.
 */
#include "pages/chat/webengine/chat_web_page.h"

#include "pages/chat/chat_web_rules.h"

#include <QFileDialog>
#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace tw {

namespace {

// The form of an address used in the log: scheme, host and path remain, while the query, user info
// and fragment, which can carry session or customer data, are cut.
QString shown(const QUrl &url) {
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// Takes the address a new window would open and hands it on, then goes.
class OutsideLinkPage : public QWebEnginePage {
public:
    // The parent owns this page in case no address ever arrives; once one does, the page deletes
    // itself.
    OutsideLinkPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> take,
                    QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_take(std::move(take)) {}

protected:
    // Always answers false, so nothing loads in this page. A subframe's navigation is ignored and
    // leaves m_take ready for the main frame.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override {
        if (isMainFrame && m_take) {
            // The callback is moved out and the member cleared before the call, because
            // deleteLater() acts later and a second navigation may come first; it then finds
            // m_take empty and hands nothing on.
            auto take = std::move(m_take);
            m_take = nullptr;
            take(url);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(const QUrl &)> m_take;
};

// Reloads, typed addresses, form submissions and the rest all count as other.
CustomerInput::Navigation navigationOf(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return CustomerInput::Navigation::followedLink;
    case QWebEnginePage::NavigationTypeRedirect:
        return CustomerInput::Navigation::redirect;
    default:
        return CustomerInput::Navigation::other;
    }
}

} // namespace

ChatWebPage::ChatWebPage(QWebEngineProfile *profile, const ChatViewOptions &options, Log log,
                         QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_options(options)
    , m_log(std::move(log)) {
    // now() reads this clock, so it has to run before the first input or navigation is timed. It
    // counts from the page's creation and does not follow changes of the system time.
    m_clock.start();
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);

    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                m_log(QStringLiteral("chat: denied permission ") + QString::number(int(feature)) +
                      QStringLiteral(" to ") + shown(origin));
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::certificateError, this,
            [this](QWebEngineCertificateError error) {
                m_log(QStringLiteral("chat: refused a certificate of ") + shown(error.url()) +
                      QStringLiteral(": ") + error.description());
                error.rejectCertificate();
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [this](QWebEngineFileSystemAccessRequest request) {
                m_log(QStringLiteral("chat: refused file system access"));
                request.reject();
            });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [this](QWebEngineRegisterProtocolHandlerRequest request) {
                m_log(QStringLiteral("chat: refused a protocol handler"));
                request.reject();
            });
    connect(this, &QWebEnginePage::newWindowRequested, this, &ChatWebPage::takeNewWindow);
    // Runs after a failed load as well as a good one, since the success flag is not looked at.
    connect(this, &QWebEnginePage::loadFinished, this, [this] { m_input.pageSettled(); });
}

void ChatWebPage::noteCustomerInput() {
    m_input.note(now());
}

// True lets the engine go on in this page. For openOutside the address is handed to the app and
// the answer is still false, so the chat stays where it is. A subframe never reaches
// m_input.take(), so it cannot use up the customer's click.
bool ChatWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) {
    // Every followed link of the main frame uses the input up, so the page a
    // click opened cannot leave on that same click.
    const bool byCustomer = isMainFrame && m_input.take(navigationOf(type), now());
    switch (judgeNavigation(url, m_options.providerOrigins, isMainFrame, byCustomer)) {
    case NavigationVerdict::load:
        return true;
    case NavigationVerdict::openOutside:
        m_input.pageSettled();
        openOutside(url);
        return false;
    case NavigationVerdict::refuse:
        break;
    }
    // Asked a second time as if a click had led here, just to word the log. A web link to another
    // site that a script opened gets refuse first and openOutside now, so the line ends in "(no
    // click led to it)". The navigation stays refused either way.
    const bool clickWouldOpen =
        !byCustomer && judgeNavigation(url, m_options.providerOrigins, isMainFrame, true) ==
                           NavigationVerdict::openOutside;
    m_log(QStringLiteral("chat: refused to open ") + shown(url) +
          (clickWouldOpen ? QStringLiteral(" (no click led to it)") : QString()));
    return false;
}

QWebEnginePage *ChatWebPage::createWindow(WebWindowType) {
    // Asked before newWindowRequested, without saying whether a click opened
    // the window: the request, which does, decides.
    return nullptr;
}

void ChatWebPage::takeNewWindow(QWebEngineNewWindowRequest &request) {
    // The click that opened a window cannot also send this page away.
    m_input.drop();
    // Returning without openIn() gives the request no page, so no window comes up.
    if (!request.isUserInitiated()) {
        m_log(QStringLiteral("chat: refused a window for ") + shown(request.requestedUrl()) +
              QStringLiteral(" (no click opened it)"));
        return;
    }
    // A new window never opens in the app: the address it goes to first
    // (known only once a script sets it, for an empty window) goes through
    // the rule of a followed link, where a provider page also opens outside.
    request.openIn(new OutsideLinkPage(
        profile(),
        [this](const QUrl &url) {
            // The empty origin list means no address counts as the provider's own. Any verdict but
            // openOutside ends as a logged refusal, for there is no page here to load into.
            const NavigationVerdict verdict = judgeNavigation(url, {}, true, true);
            if (verdict == NavigationVerdict::openOutside)
                openOutside(url);
            else
                m_log(QStringLiteral("chat: refused a window for ") + shown(url));
        },
        this));
}

void ChatWebPage::openOutside(const QUrl &url) {
    m_log(QStringLiteral("chat: opening outside ") + shown(url));
    if (m_options.openOutside)
        m_options.openOutside(url);
}

// An empty list tells the engine that nothing was picked. The callback of the options, when set,
// replaces the built-in dialogs entirely and is the one that gets the accepted types.
QStringList ChatWebPage::chooseFiles(FileSelectionMode mode, const QStringList &,
                                     const QStringList &acceptedMimeTypes) {
    const bool multiple = mode == FileSelectionMode::FileSelectOpenMultiple;
    if (m_options.chooseFiles)
        return m_options.chooseFiles(multiple, acceptedMimeTypes);
    QWidget *parent = QWebEngineView::forPage(this);
    if (multiple)
        return QFileDialog::getOpenFileNames(parent);
    const QString one = QFileDialog::getOpenFileName(parent);
    // A cancelled dialog returns an empty name, which must become an empty list and not a list
    // holding one empty path.
    return one.isEmpty() ? QStringList() : QStringList{one};
}

void ChatWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                           const QString &) {
    // The providers' console is theirs.
}

} // namespace tw
