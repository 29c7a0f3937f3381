/*
 * Lays out and paints an outlined text field that grows with its text, and builds from one or two
 * of them a dialog that closes with what was typed. Text changes, resizes and error changes all
 * run through fitLines(), which places the editor and the error label by hand; painting then
 * derives the outline from the editor's geometry. The hidden flag of the error label is the
 * field's record of whether it has failed. On confirm, submit() checks the fields and closes the
 * route only when they pass.
 */
#include "widgets/add_dialog.h"

#include "l10n/app_localizations.h"
#include "ui_support/color_ext.h"
#include "widgets/buttons.h"
#include "widgets/context.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <cmath>

namespace tw {

namespace {
constexpr int kFieldWidth = 300;
constexpr int kLabelHeight = 8; // half the label rises above the box
constexpr int kPaddingX = 12;   // inside the outline
constexpr int kPaddingY = 12;
constexpr int kErrorGap = 4;

bool notEmpty(const QString &text) {
    return !text.isEmpty();
}
} // namespace

FormTextField::FormTextField(const QString &label, const QString &value, int minLines, int maxLines,
                             QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_editor(new QPlainTextEdit(this))
    , m_error(new QLabel(this))
    , m_minLines(minLines)
    , m_maxLines(maxLines) {
    m_editor->setPlainText(value);
    m_editor->setFrameShape(QFrame::NoFrame);
    // Tab moves the focus on instead of typing a tab, so the keyboard can leave the field.
    m_editor->setTabChangesFocus(true);
    m_editor->setAccessibleName(label);
    m_editor->setFont(textTheme(this).bodyLarge.font);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setAutoFillBackground(false);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without a margin the text's height is its lines times the line spacing, as the sums in
    // fitLines() and sizeHint() assume.
    m_editor->document()->setDocumentMargin(0);
    m_editor->installEventFilter(this);
    m_error->setFont(textTheme(this).bodySmall.font);
    m_error->setWordWrap(true);
    m_error->hide();
    // Connected after the initial text is set, so the first fit comes from the explicit call
    // below.
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &FormTextField::fitLines);
    // The fixed vertical policy makes a layout use exactly the height of sizeHint(), so a new line
    // count shows only after updateGeometry().
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fitLines();
}

QString FormTextField::text() const {
    return m_editor->toPlainText();
}

// Text and visibility are set first, because fitLines() and sizeHint() read the hidden flag to
// decide whether the error takes room. The editor gets the same text as its accessible
// description, since the focus is on the editor and not on the label.
void FormTextField::setError(const std::optional<QString> &error) {
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_editor->setAccessibleDescription(error.value_or(QString()));
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, colorScheme(this).error);
    m_error->setPalette(palette);
    updateGeometry();
    update();
    if (layout())
        layout()->invalidate();
    fitLines();
}

std::optional<QString> FormTextField::error() const {
    // isHidden() is the label's own flag. isVisible() would also be false while the dialog is not
    // on screen yet, and an error set by then would be lost.
    if (m_error->isHidden())
        return std::nullopt;
    return m_error->text();
}

void FormTextField::fitLines() {
    // QPlainTextEdit's document counts its height in lines.
    const int lines =
        int(std::ceil(m_editor->document()->documentLayout()->documentSize().height()));
    // With limits of 1 and 3, five lines of text give 3 and the editor scrolls.
    m_lines = std::clamp(lines, m_minLines, m_maxLines);
    const QFontMetrics metrics(m_editor->font());
    // The four spare pixels appear in sizeHint() too; the two sums must agree, or the field's
    // height no longer fits the box.
    const int editorHeight = m_lines * metrics.lineSpacing() + 4;
    const QRect box = QRect(0, kLabelHeight, width(), 2 * kPaddingY + editorHeight);
    m_editor->setGeometry(box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY));
    // QRect::bottom() is top + height - 1, so one more gives the first row below the box.
    int y = box.bottom() + 1;
    if (!m_error->isHidden()) {
        // Keeps the width from going negative while the field is narrower than its padding.
        const int w = std::max(0, width() - 2 * kPaddingX);
        m_error->setGeometry(kPaddingX, y + kErrorGap, w, m_error->heightForWidth(w));
    }
    updateGeometry();
    update();
}

QRect FormTextField::boxRect() const {
    // Undoes the inset made in fitLines(), so the outline follows the editor wherever it was
    // placed.
    return m_editor->geometry().adjusted(-kPaddingX, -kPaddingY, kPaddingX, kPaddingY);
}

// Repeats the vertical sum of fitLines() for the last line count: two lines with a spacing of 24
// give 8 + 24 + 48 + 4 = 84. The error is measured at the fixed dialog width, not at the current
// one.
QSize FormTextField::sizeHint() const {
    const QFontMetrics metrics(m_editor->font());
    int height = kLabelHeight + 2 * kPaddingY + m_lines * metrics.lineSpacing() + 4;
    if (!m_error->isHidden()) {
        const int w = std::max(0, kFieldWidth - 2 * kPaddingX);
        height += kErrorGap + m_error->heightForWidth(w);
    }
    return {kFieldWidth, height};
}

QSize FormTextField::minimumSizeHint() const {
    return sizeHint();
}

void FormTextField::resizeEvent(QResizeEvent *) {
    fitLines();
}

// This widget paints the outline and label, so it has to repaint when the editor gains or loses
// the focus. The events are only watched and still reach the editor.
bool FormTextField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_editor &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
         event->type() == QEvent::Resize))
        update();
    if (watched == m_editor && event->type() == QEvent::Resize)
        m_editor->document()->setTextWidth(m_editor->viewport()->width());
    return QWidget::eventFilter(watched, event);
}

void FormTextField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const bool focused = m_editor->hasFocus();
    const bool failed = !m_error->isHidden();
    QColor border = focused ? scheme.primary : scheme.outline;
    // An error outranks the focus, so a failed field keeps the error colour while it is being
    // corrected, until setError() clears it.
    if (failed)
        border = scheme.error;
    // A 2-pixel pen is centred on its path; moving the path in by one pixel keeps the whole stroke
    // inside the box.
    const QRectF box = QRectF(boxRect()).adjusted(1, 1, -1, -1);
    // The label sits in a gap of the outline at its top, at the start edge.
    const QFont labelFont = textTheme(this).bodySmall.font;
    const QFontMetrics metrics(labelFont);
    const int labelWidth = metrics.horizontalAdvance(m_label) + 8;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The gap is the label plus 4 pixels on either side. A label 40 wide gives a gap from left + 8
    // to left + 56, so its text starts at left + 12, the padding; right-to-left mirrors this.
    const QRectF gap(rtl ? box.right() - kPaddingX - labelWidth + 4 : box.left() + kPaddingX - 4,
                     box.top() - metrics.height() / 2.0, labelWidth, metrics.height());
    // Cutting the gap out of the clip leaves a real break in the outline, so no background colour
    // is needed behind the label. The restore must come before the text, which lies in the very
    // area that is clipped away.
    painter.save();
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath hole;
    hole.addRect(gap);
    painter.setClipPath(outside.subtracted(hole));
    painter.setPen(QPen(border, focused || failed ? 2 : 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 4, 4);
    painter.restore();
    painter.setFont(labelFont);
    painter.setPen(failed ? scheme.error : (focused ? scheme.primary : scheme.onSurfaceVariant));
    painter.drawText(gap, Qt::AlignCenter, m_label);
}

// Runs before the base class is constructed, because AlertDialog's constructor takes the content
// and the button. The delegating constructors carry the parts across. Without a key field `key`
// stays null, which submit() relies on.
AddDialog::Parts AddDialog::makeParts(const std::optional<Field> &keyField,
                                      const Field &valueField) {
    Parts parts{};
    parts.content = new QWidget;
    parts.content->setFixedWidth(kFieldWidth);
    auto *column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (keyField) {
        parts.key = new FormTextField(keyField->label, keyField->value, 1, 2);
        column->addWidget(parts.key);
    }
    parts.value = new FormTextField(valueField.label, valueField.value, 1, 3);
    column->addWidget(parts.value);
    parts.confirm = new TextButton(appLocalizations().confirm());
    return parts;
}

AddDialog::AddDialog(const QString &title, const std::optional<Field> &keyField,
                     const Field &valueField, QWidget *parent)
    : AddDialog(title, makeParts(keyField, valueField), parent) {}

AddDialog::AddDialog(const QString &title, const Parts &parts, QWidget *parent)
    : AlertDialog(title, parts.content, {parts.confirm}, parent)
    , m_key(parts.key)
    , m_value(parts.value)
    , m_confirm(parts.confirm) {
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { submit(); });
}

bool AddDialog::submit() {
    bool passed = true;
    // Does not stop at the first failure: two empty fields both show their error, and a field
    // filled since the last try loses its own.
    for (FormTextField *field : {m_key, m_value}) {
        if (!field)
            continue;
        const bool ok = notEmpty(field->text());
        field->setError(ok ? std::nullopt : std::optional<QString>(appLocalizations().notEmpty()));
        passed = passed && ok;
    }
    if (!passed)
        return false; // the route grows the dialog to show the error lines
    if (m_key)
        closeRoute(this, KeyValueEntry{m_key->text(), m_value->text()});
    else
        closeRoute(this, m_value->text());
    return true;
}

} // namespace tw
