/*
 * Asks for one value and closes its route with the result as a string. The public constructors go
 * through makeParts, which builds the field and buttons before the dialog's base exists; the
 * private constructor then hands them to AlertDialog and connects them. Exactly one of the two
 * field pointers is set, and both text and the Enter connection choose by it. Submit and Enter
 * share one path, while Reset closes the route directly.
 */
#include "widgets/input_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/wrapping_line_edit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

constexpr int kInputFieldWidth = 300;
constexpr int kMostWrappedLines = 5;

// A line edit with a suffix label at its end edge; the text keeps clear of it.
class SuffixEdit : public QLineEdit {
public:
    SuffixEdit(const QString &text, const std::optional<QString> &suffix)
        : QLineEdit(text) {
        if (suffix && !suffix->isEmpty()) {
            m_suffix = new QLabel(*suffix, this);
            // The label lies over the field, so clicks on it must pass through to the line edit.
            m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_suffix->setFont(textTheme(this).bodyLarge.font);
            QPalette palette = m_suffix->palette();
            palette.setColor(QPalette::WindowText, colorScheme(this).onSurfaceVariant);
            m_suffix->setPalette(palette);
        }
        sync();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLineEdit::resizeEvent(event);
        sync();
    }
    // A change of direction need not resize the field, so the suffix is moved to the other side
    // here.
    void changeEvent(QEvent *event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            sync();
    }

private:
    // Places the suffix and reserves its room in the text margins. In a field 300 wide with a
    // suffix 20 wide, left to right gives x = 300 - 12 - 20 = 268 and a right margin of 32, so the
    // text stops where the suffix starts; right to left gives x = 12 and a left margin of 32.
    void sync() {
        // Text starts at the layout's start edge, whatever its own direction
        // (digits in a Persian window).
        setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute |
                     (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        if (!m_suffix)
            return;
        const QSize size = m_suffix->sizeHint();
        const int gap = 12;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int x = rtl ? gap : width() - gap - size.width();
        m_suffix->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
        const int room = size.width() + gap;
        setTextMargins(rtl ? room : 0, 0, rtl ? 0 : room, 0);
    }

    QLabel *m_suffix = nullptr;
};

// Grows with its text from one line to kMostWrappedLines, then scrolls.
class GrowingField : public WrappingLineEdit {
public:
    explicit GrowingField(const QString &text)
        : WrappingLineEdit(text) {
        setFont(textTheme(this).bodyLarge.font);
        // The size hint depends on the text, so the layout is told to ask for it again after each
        // change.
        connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The document's height is used as a count of lines: 0 gives 1, 3 stays 3 and 9 gives 5.
        const int lines = std::clamp(int(document()->size().height()), 1, kMostWrappedLines);
        const int margins = int(document()->documentMargin() * 2) + frameWidth() * 2 + 8;
        return {kInputFieldWidth, lines * metrics.lineSpacing() + margins};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

InputDialog::Parts InputDialog::makeParts(const QString &title, const QString &value,
                                          const InputDialogOptions &options) {
    // Value-initialised, so the field that is not built and an absent reset button stay null,
    // which the constructor and text() test for.
    Parts parts{};
    QWidget *field = nullptr;
    if (options.wraps) {
        parts.wrapping = new GrowingField(value);
        field = parts.wrapping;
    } else {
        parts.line = new SuffixEdit(value, options.suffixText);
        parts.line->setFont(textTheme(parts.line).bodyLarge.font);
        field = parts.line;
    }
    field->setAccessibleName(title);
    parts.content = new QWidget;
    parts.content->setFixedWidth(kInputFieldWidth);
    auto *column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(field);
    // An empty reset value still counts as given: it brings the button when the value is "5", but
    // not when the value is empty too.
    if (options.resetValue && value != *options.resetValue)
        parts.reset = new TextButton(appLocalizations().reset());
    parts.submit = new TextButton(appLocalizations().submit());
    return parts;
}

InputDialog::InputDialog(const QString &title, const QString &value,
                         const std::optional<QString> &suffixText,
                         const std::optional<QString> &resetValue, QWidget *parent)
    : InputDialog(title, value,
                  InputDialogOptions{.suffixText = suffixText, .resetValue = resetValue}, parent) {}

InputDialog::InputDialog(const QString &title, const QString &value,
                         const InputDialogOptions &options, QWidget *parent)
    : InputDialog(title, makeParts(title, value, options), options, parent) {}

InputDialog::InputDialog(const QString &title, const Parts &parts,
                         const InputDialogOptions &options, QWidget *parent)
    : AlertDialog(title, parts.content,
                  parts.reset ? QList<QWidget *>{parts.reset, parts.submit}
                              : QList<QWidget *>{parts.submit},
                  parent)
    , m_line(parts.line)
    , m_wrapping(parts.wrapping)
    , m_reset(parts.reset)
    , m_submit(parts.submit)
    , m_requiresText(options.requiresText) {
    // The reset value is copied into the lambda because options may be gone by the time of the
    // click. Reset does not pass through submit, so requiresText does not hold it back.
    if (m_reset)
        connect(
            m_reset, &QAbstractButton::clicked, this,
            [this, reset = options.resetValue.value_or(QString())] { closeRoute(this, reset); });
    connect(m_submit, &QAbstractButton::clicked, this, &InputDialog::submit);
    if (m_line)
        connect(m_line, &QLineEdit::returnPressed, this, &InputDialog::submit);
    else
        connect(m_wrapping, &WrappingLineEdit::returnPressed, this, &InputDialog::submit);
}

QString InputDialog::text() const {
    return m_line ? m_line->text() : m_wrapping->toPlainText();
}

void InputDialog::submit() {
    const QString value = text();
    // Only a text of no characters is held back, leaving the dialog open; a single space passes.
    if (m_requiresText && value.isEmpty())
        return;
    closeRoute(this, value);
}

} // namespace tw
