#include "widgets/message_label.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBoundaryFinder>

namespace tw {

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

QString withoutBreaks(QString text) {
    return text.remove(kZeroWidthSpace);
}

// Every grapheme of `run` followed by a zero-width space but the last.
QString brokenEverywhere(const QString &run) {
    QString out;
    out.reserve(run.size() * 2);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, run);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0 && end <= run.size();
         end = graphemes.toNextBoundary()) {
        if (start > 0)
            out += kZeroWidthSpace;
        out += run.mid(start, end - start);
        start = end;
    }
    return out;
}

} // namespace

MessageLabel::MessageLabel(const QString &message, QWidget *parent)
    : StartLabel(QString(), parent) {
    setWordWrap(true);
    setMessage(message);
}

void MessageLabel::setMessage(const QString &message) {
    m_message = message;
    setAccessibleName(message);
    m_laidOutWidth = -1;
    relayout();
}

QString MessageLabel::withBreaksInLongRuns(const QString &text, const QFontMetrics &metrics,
                                           int width) {
    if (width <= 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        const bool space = text.at(i).isSpace();
        while (end < text.size() && text.at(end).isSpace() == space)
            ++end;
        const QString piece = text.mid(i, end - i);
        out += !space && metrics.horizontalAdvance(piece) > width ? brokenEverywhere(piece) : piece;
        i = end;
    }
    return out;
}

void MessageLabel::relayout() {
    const int width = contentsRect().width();
    if (width == m_laidOutWidth && !text().isEmpty())
        return;
    m_laidOutWidth = width;
    setText(withBreaksInLongRuns(m_message, fontMetrics(), width));
}

void MessageLabel::resizeEvent(QResizeEvent *event) {
    StartLabel::resizeEvent(event);
    relayout();
}

void MessageLabel::changeEvent(QEvent *event) {
    StartLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_laidOutWidth = -1;
        relayout();
    }
}

void MessageLabel::copySelection() {
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(withoutBreaks(selectedText()));
}

void MessageLabel::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Copy) && hasSelectedText()) {
        copySelection();
        event->accept();
        return;
    }
    StartLabel::keyPressEvent(event);
}

void MessageLabel::contextMenuEvent(QContextMenuEvent *event) {
    // The label's own menu would copy the breaks too. The texts are Qt's own
    // (translated with its controls).
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copy = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                    this, &MessageLabel::copySelection);
    copy->setEnabled(hasSelectedText());
    menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                    [this] { setSelection(0, int(text().size())); });
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace tw
