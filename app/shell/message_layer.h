#pragma once

// The one layer of transient messages above every page. Messages stand in a
// column at the bottom start corner (8 from the side, 16 from the bottom,
// 12 apart, the newest lowest) as wide as half the layer plus 16; each card
// slides and fades in over 450 ms and out again 3 s after it appeared, then
// its message leaves the list. While the offset is (0, 0) — the home page
// has not laid out its navigation bar — no card exists and the messages wait
// in the list; once the offset is set they appear, each for 3 s from then.
// The column is drawn moved by the offset (mirrored right to left). Cards
// take no input. The animations run on Qt's animation clock, so tests drive
// them with ManualAnimationClock; under reduced motion the cards jump in and
// out but still stay 3 s.

#include "models/view_state.h"
#include "widgets/context.h"

#include <QList>
#include <QPointF>
#include <QWidget>

#include <map>

class QAbstractAnimation;

namespace tw {

class MessageCard;

class MessageLayer : public QWidget, public TransientMessageHost {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 450;
    static constexpr int kLifetimeMs = 3000;

    explicit MessageLayer(QWidget *parent = nullptr);
    ~MessageLayer() override;

    // Appends a message (a new id, the text, 3 s). An empty text shows nothing.
    void message(const QString &text) override;
    const QList<CommonMessage> &messages() const { return m_messages; }

    void setOffset(const QPointF &offset);
    QPointF offset() const { return m_offset; }

    // The cards now shown, oldest first (tests, screenshots).
    QList<MessageCard *> cards() const;
    double columnWidth() const;

signals:
    void messagesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Shown {
        MessageCard *card;
        QAbstractAnimation *life;
    };

    void publish(QList<CommonMessage> messages);
    void remove(const CommonMessage &message);
    void syncCards();
    void layoutCards();

    QList<CommonMessage> m_messages;
    QPointF m_offset;
    std::map<QString, Shown> m_shown; // by message id
};

// One message: a rounded card in the surface-container colour with the text
// in body medium, at most 5 lines, cut with an ellipsis.
class MessageCard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress)
public:
    static constexpr int kMaxLines = 5;

    MessageCard(const CommonMessage &message, QWidget *parent);

    const CommonMessage &message() const { return m_message; }
    // 0 (out, at the start edge, transparent) to 1 (in place).
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // The card's size within `maxWidth`.
    QSize sizeFor(int maxWidth) const;
    // Where the card stands when fully in; the slide moves it from there.
    void setRestingGeometry(const QRect &geometry);
    double opacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList lines(int textWidth, double *widest = nullptr) const;
    void place();

    CommonMessage m_message;
    double m_progress = 0;
    QRect m_resting;
};

} // namespace tw
