/*
 * Builds a centred column of icon, title, explanation and two buttons, all in the constructor. It
 * takes no action itself: clicks on the buttons leave as downloadRequested and recheckRequested,
 * and whoever shows the widget must connect to them.
 */
#include "pages/chat/web_runtime_prompt.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tw {

WebRuntimePrompt::WebRuntimePrompt(QWidget *parent)
    : QWidget(parent) {
    const AppLocalizations &l = appLocalizations();
    // Theme values come from the parent when there is one, and are read once, while the column is
    // built.
    const ColorScheme &scheme = colorScheme(parent ? parent : this);
    const TextTheme &text = textTheme(parent ? parent : this);
    setAccessibleName(l.webView2NotInstalled());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one after the buttons share the spare height, which keeps the column in
    // the vertical middle.
    layout->addStretch();
    auto *icon = new IconView(QStringLiteral("error_outline"), 80, this);
    icon->setColor(scheme.error);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);

    auto *title = new QLabel(l.webView2NotInstalled(), this);
    QFont titleFont = text.headlineSmall.font;
    titleFont.setWeight(QFont::Bold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    // A changed copy of the label's own palette: WindowText is the role a QLabel draws its text
    // with, and the other roles stay as they were.
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, scheme.error);
    title->setPalette(titlePalette);
    layout->addWidget(title);
    layout->addSpacing(12);

    auto *description = new QLabel(l.webView2NotInstalledDesc(), this);
    description->setFont(text.bodyMedium.font);
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    layout->addWidget(description);
    layout->addSpacing(24);

    auto *download = new FilledButton(l.downloadWebView2(), this);
    download->setIcon(materialIcon(QStringLiteral("download"), scheme.onPrimary));
    download->setAccessibleName(l.downloadWebView2());
    layout->addWidget(download, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto *recheck = new TextButton(l.iHaveInstalledRetry(), this);
    recheck->setAccessibleName(l.iHaveInstalledRetry());
    layout->addWidget(recheck, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_download = download;
    m_recheck = recheck;
    // Signal to signal: the click's checked flag is dropped, since the target signal takes no
    // arguments.
    connect(download, &QPushButton::clicked, this, &WebRuntimePrompt::downloadRequested);
    connect(recheck, &QPushButton::clicked, this, &WebRuntimePrompt::recheckRequested);
}

} // namespace tw
