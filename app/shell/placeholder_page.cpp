/*
 * Fills a route's page with one centred sentence saying that its screen does not exist yet, and
 * gives assistive tools the same sentence.
 */
#include "shell/placeholder_page.h"

#include "widgets/context.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tw {

QString PlaceholderPage::textFor(const QString &route) {
    return route + QStringLiteral(": this screen is not built yet");
}

PlaceholderPage::PlaceholderPage(const QString &route, QWidget *parent)
    : QWidget(parent)
    , m_route(route) {
    // A plain child widget paints no background, so whatever lies behind the page would show
    // through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *label = new QLabel(textFor(route), this);
    // Keeps a route containing markup characters from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(textTheme(this).bodyLarge.font);
    label->setFocusPolicy(Qt::TabFocus); // so a screen reader can reach it by keyboard
    label->setAccessibleName(textFor(route));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(label);
    setAccessibleName(textFor(route));
}

} // namespace tw
