#include "widgets/input_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/context.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tw {

namespace {

constexpr int kInputFieldWidth = 300;

// A line edit with a suffix label at its end edge; the text keeps clear of it.
class SuffixEdit : public QLineEdit {
public:
    SuffixEdit(const QString &text, const std::optional<QString> &suffix)
        : QLineEdit(text) {
        if (suffix && !suffix->isEmpty()) {
            m_suffix = new QLabel(*suffix, this);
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
    void changeEvent(QEvent *event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            sync();
    }

private:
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

} // namespace

InputDialog::Parts InputDialog::makeParts(const QString &title, const QString &value,
                                          const std::optional<QString> &suffixText,
                                          const std::optional<QString> &resetValue) {
    Parts parts{};
    parts.field = new SuffixEdit(value, suffixText);
    parts.field->setAccessibleName(title);
    parts.field->setFont(textTheme(parts.field).bodyLarge.font);
    parts.content = new QWidget;
    parts.content->setFixedWidth(kInputFieldWidth);
    auto *column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(parts.field);
    if (resetValue && value != *resetValue)
        parts.reset = new TextButton(appLocalizations().reset());
    parts.submit = new TextButton(appLocalizations().submit());
    return parts;
}

InputDialog::InputDialog(const QString &title, const QString &value,
                         const std::optional<QString> &suffixText,
                         const std::optional<QString> &resetValue, QWidget *parent)
    : InputDialog(title, makeParts(title, value, suffixText, resetValue), resetValue, parent) {}

InputDialog::InputDialog(const QString &title, const Parts &parts,
                         const std::optional<QString> &resetValue, QWidget *parent)
    : AlertDialog(title, parts.content,
                  parts.reset ? QList<QWidget *>{parts.reset, parts.submit}
                              : QList<QWidget *>{parts.submit},
                  parent)
    , m_field(parts.field)
    , m_reset(parts.reset)
    , m_submit(parts.submit) {
    if (m_reset)
        connect(m_reset, &QAbstractButton::clicked, this,
                [this, reset = resetValue.value_or(QString())] { closeRoute(this, reset); });
    auto submit = [this] { closeRoute(this, m_field->text()); };
    connect(m_submit, &QAbstractButton::clicked, this, submit);
    connect(m_field, &QLineEdit::returnPressed, this, submit);
}

} // namespace tw
