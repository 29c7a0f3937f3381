#pragma once

// The pages of the home frame side by side, one shown at a time: a page per
// navigation item (its registered view, else a placeholder), built when it
// first shows, kept alive while another shows when its item says so. The
// app's PageController moves it; a slide between two pages draws the two
// pictures moving (mirrored right to left) and the live page shows again
// when it ends. It cannot be swiped.

#include "models/common_records.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace tw {

class KeepStack;
class PageController;

class HomePageView : public QWidget {
    Q_OBJECT
public:
    HomePageView(PageController &controller, QWidget *parent = nullptr);

    void setItems(const QList<NavigationItem> &items);
    const QList<NavigationItem> &items() const { return m_items; }
    KeepStack *stack() const { return m_stack; }
    // The page shown (or being moved to).
    int currentIndex() const { return m_shown; }
    // The key of an item's page: the name of its label.
    static QString keyOf(const NavigationItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    QWidget *buildPage(const NavigationItem &item, QWidget *parent) const;

    PageController &m_controller;
    KeepStack *m_stack;
    QList<NavigationItem> m_items;
    int m_shown = -1;
    int m_slideFrom = -1;
    QPixmap m_fromPicture;
    QPixmap m_toPicture;
};

} // namespace tw
