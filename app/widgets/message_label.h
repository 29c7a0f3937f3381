#pragma once

// The selectable message text of a dialog. It wraps at word boundaries like
// any label, and a run of text too wide for a line (a link, a token) breaks
// anywhere instead of running off the edge: QLabel only ever breaks between
// words. The breaks are zero-width spaces placed into the shown text inside
// such runs only. A left-to-right isolate (an address set into a sentence
// with isolatedLeftToRight) that fits on a line is kept on one, with word
// joiners where it could break. Copying (Ctrl+C, the context menu) hands out
// the message as given, and the accessible name is the message. A run of the
// message can be set apart as a link (an address the question is about):
// underlined, in the primary colour.

#include "widgets/start_label.h"

namespace tw {

class MessageLabel : public StartLabel {
    Q_OBJECT
public:
    explicit MessageLabel(const QString &message = QString(), QWidget *parent = nullptr);

    void setMessage(const QString &message);
    QString message() const { return m_message; }
    // The first place `run` stands in the message is shown as a link; an
    // empty run or one the message lacks shows none.
    void setLink(const QString &run);
    QString link() const { return m_link; }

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
    // The message laid out at `width` with the link's run styled, as rich text.
    QString withLinkStyled(int width) const;
    void copySelection();

    QString m_message;
    QString m_link;
    // What the label shows, without markup (the link's run styled or not).
    QString m_shown;
    int m_laidOutWidth = -1;
};

} // namespace tw
