#include "pages/chat/webengine/chat_web_page.h"

#include "pages/chat/chat_web_rules.h"

#include <QFileDialog>
#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace tw {

namespace {

QString shown(const QUrl &url) {
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

// Takes the address a new window would open and hands it on, then goes.
class OutsideLinkPage : public QWebEnginePage {
public:
    OutsideLinkPage(QWebEngineProfile *profile, std::function<void(const QUrl &)> take,
                    QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_take(std::move(take)) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override {
        if (isMainFrame && m_take) {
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

} // namespace

ChatWebPage::ChatWebPage(QWebEngineProfile *profile, const ChatViewOptions &options, Log log,
                         QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_options(options)
    , m_log(std::move(log)) {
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
}

bool ChatWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) {
    switch (judgeNavigation(url, m_options.providerOrigins, isMainFrame)) {
    case NavigationVerdict::load:
        return true;
    case NavigationVerdict::openOutside:
        openOutside(url);
        return false;
    case NavigationVerdict::refuse:
        break;
    }
    m_log(QStringLiteral("chat: refused to open ") + shown(url));
    return false;
}

QWebEnginePage *ChatWebPage::createWindow(WebWindowType) {
    // A new window never opens in the app: its address goes through the
    // same rule as a link, where a provider page also opens outside.
    return new OutsideLinkPage(
        profile(),
        [this](const QUrl &url) {
            const NavigationVerdict verdict = judgeNavigation(url, {}, true);
            if (verdict == NavigationVerdict::openOutside)
                openOutside(url);
            else
                m_log(QStringLiteral("chat: refused a window for ") + shown(url));
        },
        this);
}

void ChatWebPage::openOutside(const QUrl &url) {
    m_log(QStringLiteral("chat: opening outside ") + shown(url));
    if (m_options.openOutside)
        m_options.openOutside(url);
}

QStringList ChatWebPage::chooseFiles(FileSelectionMode mode, const QStringList &,
                                     const QStringList &acceptedMimeTypes) {
    const bool multiple = mode == FileSelectionMode::FileSelectOpenMultiple;
    if (m_options.chooseFiles)
        return m_options.chooseFiles(multiple, acceptedMimeTypes);
    QWidget *parent = QWebEngineView::forPage(this);
    if (multiple)
        return QFileDialog::getOpenFileNames(parent);
    const QString one = QFileDialog::getOpenFileName(parent);
    return one.isEmpty() ? QStringList() : QStringList{one};
}

void ChatWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                           const QString &) {
    // The providers' console is theirs.
}

} // namespace tw
