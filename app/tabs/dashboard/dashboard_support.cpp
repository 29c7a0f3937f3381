/*
 * Builds the labels and dialogs the dashboard's cards share and finds the plans page. Both dialogs
 * get their content from makeBusyRow and are shown by push, which does not wait for them to end.
 * Both are meant to go through closeDialog: the caller closes the progress dialog, the page clock
 * the result dialog. Because a dialog may vanish earlier, pointers kept across time are QPointers.
 */
#include "tabs/dashboard/dashboard_support.h"

#include "common/page_clock.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/view_state.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "ui_support/text_style.h"
#include "widgets/busy_spinner.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace tw {

namespace dashboard {

QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(materialIcon(icon, color).pixmap(size, size));
    label->setFixedSize(size, size);
    label->setAccessibleName(QString());
    return label;
}

QColor onSurfaceColour(const ColorScheme &scheme) {
    return scheme.onSurface;
}

QColor primaryColour(const ColorScheme &scheme) {
    return scheme.primary;
}

QLabel *iconLabel(const QString &icon, SchemeColour colour, int size, QWidget *parent) {
    QLabel *label = iconLabel(icon, colour(colorScheme(parent)), size, parent);
    QPointer<QLabel> guard(label);
    // Keeps the colour function, not a colour, so each redraw asks the scheme then in force. The
    // label is also the connection's context, so the connection ends with it.
    const auto redraw = [guard, icon, colour, size] {
        if (guard)
            guard->setPixmap(materialIcon(icon, colour(colorScheme(guard))).pixmap(size, size));
    };
    QObject::connect(&theme(), &Theme::changed, label, redraw);
    return label;
}

QLabel *textLabel(const QString &text, const TextStyle &style, QWidget *parent) {
    // At the start edge whatever the text: an address or a figure in a
    // Persian window sits at the right like the Persian texts around it.
    auto *label = new StartLabel(text, parent);
    label->setFont(style.font);
    if (style.color)
        setLabelColor(label, *style.color);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color) {
    // Works on a copy of the label's palette, so the other roles stay as they are.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

namespace {

QWidget *makeBusyRow(const QString &text, QWidget *icon) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(icon);
    auto *label = new QLabel(text, row);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("dialogText"));
    // The stretch gives the text all the width the icon leaves, so it wraps there.
    layout->addWidget(label, 1);
    return row;
}

QWidget *push(const QWidget *from, QWidget *dialog) {
    // Set before the dialog is handed over: if showing it destroys it, the caller gets null and
    // not a dangling pointer.
    QPointer<QWidget> guard(dialog);
    spawnLogged(ignoringResult(showCommonDialog<bool>(from, dialog, DialogOptions{false})),
                QStringLiteral("a dialog"));
    return guard.data();
}

} // namespace

QWidget *showProgressDialog(const QWidget *from, const QString &text) {
    auto *spinner = new BusySpinner(nullptr, 28);
    auto *dialog = new AlertDialog(QString(), makeBusyRow(text, spinner), {});
    dialog->setAccessibleName(text);
    // The result may be null; closeDialog accepts that, so callers can pass it on unchecked.
    return push(from, dialog);
}

void showResultDialog(const QWidget *from, const QString &text, bool error, PageClock &clock,
                      int ms) {
    // An invalid colour stands for success and is replaced below by the highlight colour of the
    // palette of `from`.
    const QColor colour = error ? QColor::fromRgba(0xFFF44336) : QColor();
    QLabel *icon = iconLabel(error ? QStringLiteral("error") : QStringLiteral("check_circle"),
                             colour.isValid() ? colour : from->palette().color(QPalette::Highlight),
                             28, nullptr);
    auto *dialog = new AlertDialog(QString(), makeBusyRow(text, icon), {});
    dialog->setAccessibleName(text);
    QPointer<QWidget> shown = push(from, dialog);
    // The dialog can be gone before the time is up, so the callback holds a guarded pointer and
    // then does nothing.
    clock.after(std::chrono::milliseconds(ms), [shown] {
        if (shown)
            closeDialog(shown);
    });
}

void closeDialog(QWidget *dialog) {
    if (!dialog)
        return;
    Navigator *navigator = Navigator::rootOf(dialog);
    // A dialog on a navigator must leave through its route, so that the navigator doesn't keep an
    // entry for it. One without a route is deleted later by the event loop, which allows closing
    // it from its own handlers.
    Route *route = navigator ? navigator->routeOf(dialog) : nullptr;
    if (route)
        navigator->removeRoute(route);
    else
        dialog->deleteLater();
}

// Searches by label because the position depends on the current items; check for -1 before using
// the result as an index.
int plansPageIndex(AppStore &store) {
    const QList<NavigationItem> items = store.derived().homeState().get().navigationItems;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].label == PageLabel::plans)
            return i;
    return -1;
}

} // namespace dashboard
} // namespace tw
