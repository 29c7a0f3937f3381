/*
 * Keeps an open sheet's title in step with the language: followLanguage attaches an event filter
 * to the watched widget, which reads the title again on LanguageChange and hands it to the
 * callback.
 */
#include "widgets/sheet_title.h"

#include <QEvent>
#include <QWidget>

namespace tw {

namespace {

class TitleFollower : public QObject {
public:
    // As a child of the watched widget it is deleted along with it, so nobody keeps a pointer.
    TitleFollower(QWidget *watched, SheetTitle title, std::function<void(const QString &)> rename)
        : QObject(watched)
        , m_title(std::move(title))
        , m_rename(std::move(rename)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::LanguageChange)
            m_rename(m_title.text());
        // Passing the event on lets the widget handle it too.
        return QObject::eventFilter(watched, event);
    }

private:
    SheetTitle m_title;
    std::function<void(const QString &)> m_rename;
};

} // namespace

void followLanguage(QWidget *watched, const SheetTitle &title,
                    std::function<void(const QString &)> rename) {
    if (watched && title.followsLanguage() && rename)
        new TitleFollower(watched, title, std::move(rename));
}

} // namespace tw
