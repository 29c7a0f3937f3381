#pragma once

// The notice centre: the panel's listed notices as cards that open to their
// body, a refresh action (disabled with a spinner while a load runs), F5,
// and the loading, error and empty views (widgets/loading_page.h). The
// dashboard's bell opens it.

#include "pages/screen_context.h"
#include "pages/support/notice_controller.h"

#include <QList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tw {

class IconButton;
class LoadingPage;
class NoticeCard;

class NoticePage : public QWidget {
    Q_OBJECT
public:
    // The notices' parts.
    struct Parts {
        NoticeController::Parts notices;

        Parts(const ScreenContext &context)
            : notices(context) {}
    };

    explicit NoticePage(const Parts &parts, QWidget *parent = nullptr);

    NoticeController *controller() const { return m_controller; }
    LoadingPage *frame() const { return m_frame; }
    IconButton *refreshButton() const { return m_refresh; }
    QList<NoticeCard *> cards() const { return m_cards; }

    // Pushes the page on the nearest navigator of `from`.
    static void open(const QWidget *from, const Parts &parts);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void rebuildCards();

    NoticeController *m_controller;
    LoadingPage *m_frame;
    IconButton *m_refresh;
    QScrollArea *m_scroll;
    QWidget *m_list;
    QVBoxLayout *m_column;
    QList<NoticeCard *> m_cards;
    // The notices the cards were built for.
    const void *m_builtFor = nullptr;
    qsizetype m_builtCount = -1;
};

} // namespace tw
