#pragma once

// The selectable message text of a dialog. It wraps at word boundaries like
// any label, and a run of text too wide for a line (a link, a token) breaks
// anywhere instead of running off the edge: QLabel only ever breaks between
// words. The breaks are zero-width spaces placed into the shown text inside
// such runs only. A left-to-right isolate (an address set into a sentence
// with isolatedLeftToRight) that fits on a line is kept on one, with word
// joiners where it could break. Copying (Ctrl+C, the context menu) hands out
// the message as given, and the accessible name is the message.

#include "widgets/start_label.h"

namespace tw {

class MessageLabel : public StartLabel {
    Q_OBJECT
public:
    explicit MessageLabel(const QString &message = QString(), QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const { return m_message; }

    // `text` with a break opportunity between the characters of every run
    // without white space that is wider than `width` in `metrics`, and every
    // left-to-right isolate no wider than `width` joined into one piece.
    static QString withBreaksInLongRuns(const QString &text, const QFontMetrics &metrics,
                                        int width);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    static QString withBreaksInLongWords(const QString &text, const QFontMetrics &metrics,
                                         int width);
    void relayout();
    void copySelection();

    QString m_message;
    int m_laidOutWidth = -1;
};

} // namespace tw
