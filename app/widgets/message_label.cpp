#include "widgets/message_label.h"

#include "widgets/context.h"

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
constexpr QChar kWordJoiner(0x2060);
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kPopDirectionalIsolate(0x2069);

QString withoutBreaks(QString text) {
    return text.remove(kZeroWidthSpace).remove(kWordJoiner);
}

// `run` with `mark` put in at each boundary of `type` inside it.
QString markedAt(QTextBoundaryFinder::BoundaryType type, const QString &run, QChar mark) {
    QString out;
    out.reserve(run.size() * 2);
    QTextBoundaryFinder boundaries(type, run);
    qsizetype start = 0;
    for (qsizetype end = boundaries.toNextBoundary(); end > 0 && end <= run.size();
         end = boundaries.toNextBoundary()) {
        if (start > 0)
            out += mark;
        out += run.mid(start, end - start);
        start = end;
    }
    return out;
}

// `run` with a word joiner at each place a line could break inside it, so
// that it is laid out on one line.
QString keptWhole(const QString &run) {
    return markedAt(QTextBoundaryFinder::Line, run, kWordJoiner);
}

// Every grapheme of `run` followed by a zero-width space but the last.
QString brokenEverywhere(const QString &run) {
    return markedAt(QTextBoundaryFinder::Grapheme, run, kZeroWidthSpace);
}

} // namespace

MessageLabel::MessageLabel(const QString &message, QWidget *parent)
    : StartLabel(QString(), parent) {
    setWordWrap(true);
    setMessage(message);
}

void MessageLabel::setLink(const QString &run) {
    m_link = run;
    m_laidOutWidth = -1;
    relayout();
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
    // A left-to-right isolate is one run that the message's author set apart
    // (an address, a number with its unit): it breaks only when it cannot fit
    // on a line, never at its slashes or dots while it can.
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(kLeftToRightIsolate, i);
        const qsizetype plainEnd = open < 0 ? text.size() : open;
        out += withBreaksInLongWords(text.mid(i, plainEnd - i), metrics, width);
        if (open < 0)
            break;
        const qsizetype pop = text.indexOf(kPopDirectionalIsolate, open);
        const qsizetype close = pop < 0 ? text.size() : pop + 1;
        const QString isolate = text.mid(open, close - open);
        out += metrics.horizontalAdvance(isolate) <= width
                   ? keptWhole(isolate)
                   : withBreaksInLongWords(isolate, metrics, width);
        i = close;
    }
    return out;
}

QString MessageLabel::withBreaksInLongWords(const QString &text, const QFontMetrics &metrics,
                                            int width) {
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
    m_shown = withBreaksInLongRuns(m_message, fontMetrics(), width);
    const qsizetype at = m_link.isEmpty() ? -1 : m_message.indexOf(m_link);
    if (at < 0) {
        setTextFormat(Qt::PlainText);
        setText(m_shown);
        return;
    }
    setTextFormat(Qt::RichText);
    setText(withLinkStyled(width));
}

QString MessageLabel::withLinkStyled(int width) const {
    qsizetype start = m_message.indexOf(m_link);
    qsizetype end = start + m_link.size();
    // An address set apart as a left-to-right isolate keeps its marks with
    // it, so that it is still laid out as one run.
    if (start > 0 && end < m_message.size() && m_message.at(start - 1) == kLeftToRightIsolate &&
        m_message.at(end) == kPopDirectionalIsolate) {
        --start;
        ++end;
    }
    const auto shown = [&](qsizetype from, qsizetype to) {
        return withBreaksInLongRuns(m_message.mid(from, to - from), fontMetrics(), width)
            .toHtmlEscaped()
            .replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    const QString primary = colorScheme(this).primary.name();
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown(0, start) +
           QStringLiteral("<span style=\"color:%1; text-decoration:underline\">").arg(primary) +
           shown(start, end) + QStringLiteral("</span>") + shown(end, m_message.size()) +
           QStringLiteral("</p>");
}

void MessageLabel::resizeEvent(QResizeEvent *event) {
    StartLabel::resizeEvent(event);
    relayout();
}

void MessageLabel::changeEvent(QEvent *event) {
    StartLabel::changeEvent(event);
    // The link's colour follows a theme switch.
    const bool linkColour = !m_link.isEmpty() && (event->type() == QEvent::PaletteChange ||
                                                  event->type() == QEvent::StyleChange);
    if (event->type() == QEvent::FontChange || linkColour) {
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
                    [this] { setSelection(0, int(m_shown.size())); });
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace tw
