/*
 * Answers a widget's questions about its surroundings by searching its parent chain, with the
 * app's theme as the fallback for colours. The text theme is the same for every widget, and a
 * message with no host above the widget is dropped.
 */
#include "widgets/context.h"

#include "widgets/scaffold.h"
#include "widgets/theme.h"

namespace tw {

const ColorScheme &colorScheme(const QWidget *widget) {
    if (const ThemeScope *scope = ThemeScope::find(widget))
        return scope->colorScheme();
    return theme().colorScheme();
}

const TextTheme &textTheme(const QWidget *) {
    return theme().textTheme();
}

QSizeF appSize(const QWidget *widget) {
    if (!widget)
        return {};
    return QSizeF(widget->window()->size());
}

double viewWidth(const QWidget *widget) {
    return appSize(widget).width();
}

CommonScaffold *commonScaffoldState(const QWidget *widget) {
    // The search starts at the parent, so a scaffold that asks does not find itself.
    return widget ? findAncestor<CommonScaffold>(widget->parentWidget()) : nullptr;
}

void showNotifier(const QWidget *widget, const QString &text) {
    if (auto *host = findAncestor<TransientMessageHost>(widget))
        host->message(text);
}

} // namespace tw
