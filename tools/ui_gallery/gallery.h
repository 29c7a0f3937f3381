#pragma once

// The UI gallery: every piece of the kit on its own page, in light and dark,
// left-to-right and Persian, at any QT_SCALE_FACTOR.
//
// Adding a page is one registration in a file under pages/ (all of them are
// built into the gallery and its tests):
//
//     TW_GALLERY_PAGE(chips, 40, "Chips", [](tw::gallery::PageContext &context) {
//         return new MyChipsDemo(context.parent);
//     })
//
// A page may add shots: states (a dialog open, a sheet out) that --shots
// saves besides the page itself.

#include <QList>
#include <QMainWindow>
#include <QString>

#include <functional>

class QListWidget;

namespace tw {
class Navigator;
}

namespace tw::gallery {

struct PageContext {
    QWidget *parent = nullptr;
};

struct Shot {
    QString name;                             // appended to the page's file name
    std::function<void(QWidget *page)> stage; // opens what the shot shows
};

struct Page {
    QString id;
    int order = 0;
    QString title;
    std::function<QWidget *(PageContext &)> build;
    QList<Shot> shots;
};

bool registerPage(Page page);
// Every page, by order then id.
QList<Page> pages();

// Registers a page built by `builder`; further arguments are Shots.
#define TW_GALLERY_PAGE(id, order, title, builder, ...)                                            \
    static const bool twGalleryPage_##id = ::tw::gallery::registerPage(::tw::gallery::Page{        \
        QStringLiteral(#id), order, QStringLiteral(title), builder, {__VA_ARGS__}})

// The gallery's window: the page list at the start edge, the chosen page in a
// navigator (so routes, sheets and dialogs open as in the app), and switches
// for the theme and the language.
class GalleryWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit GalleryWindow(QWidget *parent = nullptr);

    bool showPage(const QString &id);
    QString currentPage() const { return m_current; }
    QWidget *pageWidget() const { return m_page; }
    Navigator *navigator() const { return m_navigator; }
    QListWidget *pageList() const { return m_list; }

    void setDark(bool dark);
    // "fa" shows Persian, right to left; anything else English.
    void setLanguage(const QString &locale);

private:
    void rebuild();

    QListWidget *m_list;
    QWidget *m_host;
    Navigator *m_navigator = nullptr;
    QWidget *m_page = nullptr;
    QString m_current;
};

// A page body inside the kit's frame, titled.
QWidget *framed(const QString &title, QWidget *body, QWidget *parent);
// A column of widgets with the usual insets, scrolling when long.
QWidget *column(const QList<QWidget *> &widgets, QWidget *parent = nullptr);
// A section heading in the title-small style.
QWidget *heading(const QString &text);

// Applies the scheme of the brightness to the app's theme.
void applyBrightness(bool dark);

// Settles the window for a screenshot: pending events, backdrops, layouts.
void settle(QWidget *window);

} // namespace tw::gallery
