#pragma once

// What the connections, requests and logs pages share: a newest-first list
// view (or the page's empty text), the frame hooks (search and keywords,
// handed to whatever frame shows the page, whenever it is shown), chips that
// add a keyword, and the keyboard: rows take focus, the Menu key or
// Shift+F10 opens the row's menu (its chips and copy), Ctrl+C copies the row.

#include "widgets/page_contract.h"

#include <QWidget>

class QListView;
class QStackedLayout;

namespace tw {

class LiveRowDelegate;
class NullStatus;

class LiveListPage : public QWidget, public PageContract {
    Q_OBJECT
public:
    explicit LiveListPage(const QString &emptyText, QWidget *parent = nullptr);

    QListView *view() const { return m_view; }
    NullStatus *emptyStatus() const { return m_empty; }
    bool showsEmpty() const;
    // The width the list lays its rows out at: its viewport's, or while the
    // empty text stands in for it (and the list is not laid out), the page's
    // less the scroll bar's, which is always shown.
    int rowWidth() const;

    SearchHandlerHandle onSearch() const override { return m_onSearch; }
    KeywordsHandler onKeywordsUpdate() const override;

    // The page's query and keywords, as the frame reports them.
    virtual void setQuery(const QString &query) = 0;
    virtual void setKeywords(const QStringList &keywords) = 0;

    // The menu of the current row (chips, then copy), as the keyboard opens it.
    QList<QAction *> rowActions(const QModelIndex &index, QObject *owner);

protected:
    // Called with the view, its model and delegate made.
    void setDelegate(LiveRowDelegate *delegate);
    void setEmpty(bool empty);
    // A chip pressed: its keyword goes to the frame (nothing without one).
    void addKeyword(const QString &keyword);
    // Delete on a focused row (connections close it).
    virtual void deleteRow(const QModelIndex &) {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void openRowMenu(const QModelIndex &index, const QPoint &globalPos);
    void copyRow(const QModelIndex &index);

    QListView *m_view;
    NullStatus *m_empty;
    QStackedLayout *m_stack;
    SearchHandlerHandle m_onSearch;
};

} // namespace tw
