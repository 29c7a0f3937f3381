#pragma once

// Small pieces the dashboard's cards share: icon and text labels, the
// dialogs that show work under way, and the way to the plans page.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace tw {

struct ColorScheme;

class AppStore;
class PageClock;
struct TextStyle;

namespace dashboard {

QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent);
// An icon in a colour of the current scheme, drawn again when the theme
// changes (a colour taken once would stay the old theme's).
using SchemeColour = QColor (*)(const ColorScheme &scheme);
QLabel *iconLabel(const QString &icon, SchemeColour colour, int size, QWidget *parent);
QColor onSurfaceColour(const ColorScheme &scheme);
QColor primaryColour(const ColorScheme &scheme);
QLabel *textLabel(const QString &text, const TextStyle &style, QWidget *parent);
void setLabelColor(QLabel *label, const QColor &color);

// A dialog the customer can't dismiss: a spinner and the text. Shown from
// `from` (nothing when it has no navigator); close it with closeDialog.
QWidget *showProgressDialog(const QWidget *from, const QString &text);
// A dialog without buttons that closes itself after `ms` on `clock`.
void showResultDialog(const QWidget *from, const QString &text, bool error, PageClock &clock,
                      int ms = 2000);
void closeDialog(QWidget *dialog);

// The index of the plans page among the home frame's items, or -1.
int plansPageIndex(AppStore &store);

} // namespace dashboard
} // namespace tw
