/*
 * Builds the address dialog and closes it with the chosen text. makeParts() creates the field and
 * buttons first, because the base dialog wants them in its constructor; the private constructor
 * then passes them on and connects them. Submit and the Return key share submit(), while Reset
 * closes the route directly with the default.
 */
#include "tabs/tools/geo_url_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/navigator.h"
#include "widgets/wrapping_line_edit.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

constexpr int kFieldWidth = 300;
constexpr int kMaxLines = 5;

// Grows with its text from one line to five, then scrolls.
class UrlField : public WrappingLineEdit {
public:
    explicit UrlField(const QString &text)
        : WrappingLineEdit(text) {
        setFont(textTheme(this).bodyLarge.font);
        // A changed text may need another number of lines, so the layout is told to ask for
        // sizeHint() again.
        connect(document(), &QTextDocument::contentsChanged, this, [this] { updateGeometry(); });
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // A plain text document reports its height in lines, not pixels. An empty or unlaid
        // document counts as 1 and nine lines count as 5; at a line spacing of 20 and margins of
        // 16, three lines make 76 pixels.
        const int lines = std::clamp(int(document()->size().height()), 1, kMaxLines);
        const int margins = int(document()->documentMargin() * 2) + frameWidth() * 2 + 8;
        return {kFieldWidth, lines * metrics.lineSpacing() + margins};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

GeoUrlDialog::Parts GeoUrlDialog::makeParts(const QString &title, const QString &url,
                                            const std::optional<QString> &defaultValue) {
    Parts parts{};
    parts.field = new UrlField(url);
    parts.field->setAccessibleName(title);
    parts.content = new QWidget;
    parts.content->setFixedWidth(kFieldWidth);
    auto *column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(parts.field);
    parts.reset = nullptr;
    // Reset needs a default that differs from the current address; otherwise the pointer stays
    // null and the constructor leaves the button out of the row.
    if (defaultValue && url != *defaultValue)
        parts.reset = new TextButton(appLocalizations().reset());
    parts.submit = new TextButton(appLocalizations().submit());
    return parts;
}

GeoUrlDialog::GeoUrlDialog(const QString &title, const QString &url,
                           const std::optional<QString> &defaultValue, QWidget *parent)
    : GeoUrlDialog(title, makeParts(title, url, defaultValue), defaultValue, parent) {}

GeoUrlDialog::GeoUrlDialog(const QString &title, const Parts &parts,
                           const std::optional<QString> &defaultValue, QWidget *parent)
    : AlertDialog(title, parts.content,
                  parts.reset ? QList<QWidget *>{parts.reset, parts.submit}
                              : QList<QWidget *>{parts.submit},
                  parent)
    , m_field(parts.field)
    , m_reset(parts.reset)
    , m_submit(parts.submit) {
    // The default is copied into the lambda, since the constructor's reference is gone by the time
    // of the click. A reset button implies a default, so the fallback is not reached.
    if (m_reset)
        connect(m_reset, &QAbstractButton::clicked, this,
                [this, reset = defaultValue.value_or(QString())] { closeRoute(this, reset); });
    connect(m_submit, &QAbstractButton::clicked, this, &GeoUrlDialog::submit);
    // The member is typed as the plain Qt editor, which has no returnPressed; the cast is sound
    // because makeParts() creates a UrlField.
    connect(static_cast<WrappingLineEdit *>(m_field), &WrappingLineEdit::returnPressed, this,
            &GeoUrlDialog::submit);
}

void GeoUrlDialog::submit() {
    const QString text = m_field->toPlainText();
    if (text.isEmpty())
        return;
    closeRoute(this, text);
}

} // namespace tw
