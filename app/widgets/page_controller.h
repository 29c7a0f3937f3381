#pragma once

// What moves the home frame's page view: the page shown and, while a move
// runs, the page it comes from and how far it has got. jumpTo shows a page at
// once; animateTo slides straight from the page shown to the target in
// 300 ms with an ease-out curve (pages between them never show), and jumps
// under reduced motion. The app makes one for its whole life; each home page
// view follows it while it exists, so a later home page starts on the page
// the controller shows. The slide runs on Qt's animation clock.

#include <QObject>

class QVariantAnimation;

namespace tw {

class PageController : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    explicit PageController(QObject *parent = nullptr);

    // The target page (the one shown once a move ends).
    int page() const { return m_page; }
    // While a slide runs: the page it started from and its progress (0 to
    // 1, eased); otherwise the page and 1.
    int fromPage() const { return m_from; }
    double progress() const { return m_progress; }
    bool isMoving() const;

    void jumpTo(int index);
    void animateTo(int index);

signals:
    // The page, the start page or the progress changed.
    void moved();

private:
    int m_page = 0;
    int m_from = 0;
    double m_progress = 1.0;
    QVariantAnimation *m_slide;
};

} // namespace tw
