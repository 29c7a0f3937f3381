#pragma once

// Pages by key, one shown at a time. A kept page lives on while another
// shows and comes back with its state and scroll position; a page that is not
// kept is destroyed when another shows and built anew when it comes back.

#include <QHash>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

namespace tw {

class KeepStack : public QStackedWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *parent)>;

    explicit KeepStack(QWidget *parent = nullptr);

    // Registers a page; it is built the first time it shows.
    void addPage(const QString &key, Builder builder, bool keep);
    void setKeep(const QString &key, bool keep);
    bool hasPage(const QString &key) const { return m_pages.contains(key); }

    // Shows the page, building it when needed; false for an unknown key.
    bool showPage(const QString &key);
    QString currentKey() const { return m_currentKey; }
    // The page's widget while it exists.
    QWidget *pageWidget(const QString &key) const;

signals:
    void pageShown(const QString &key, QWidget *page);

private:
    struct Page {
        Builder builder;
        bool keep = true;
        QPointer<QWidget> widget;
    };
    QHash<QString, Page> m_pages;
    QString m_currentKey;
};

} // namespace tw
