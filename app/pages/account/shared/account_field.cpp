/*
 * Lays out a form field as a caption, a bordered box and a message below it, and keeps the three
 * consistent. The box holds the icon, a frameless line edit and a row for trailing controls.
 * Setters store their value and then call applyCaption() or applyColors(), which derive the whole
 * look from the stored members; changeEvent() repeats the colours or the alignment when the
 * palette, the enabled state or the layout direction changes.
 */
#include "pages/account/shared/account_field.h"

#include "common/color_scheme.h"
#include "widgets/context.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tw {

// Members are initialised in the order the header declares them. m_box must stay declared before
// m_icon and m_edit, which take it as their parent.
AccountField::AccountField(const QString &iconName, const QString &caption, const QString &hint,
                           QWidget *parent)
    : QWidget(parent)
    , m_caption(new QLabel(this))
    , m_box(new QWidget(this))
    , m_icon(new IconView(iconName, 20, m_box))
    , m_edit(new QLineEdit(m_box))
    , m_trailing(new QHBoxLayout)
    , m_message(new QLabel(this))
    , m_captionText(caption)
    , m_hintText(hint) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_caption);
    column->addWidget(m_box);
    column->addWidget(m_message);

    // applyColors() addresses the box by this name, so the border and fill do not spread to the
    // widgets inside it. The two names must match.
    m_box->setObjectName(QStringLiteral("accountFieldBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setMinimumHeight(48);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 2, 4, 2);
    row->setSpacing(8);
    row->addWidget(m_icon);
    row->addWidget(m_edit, 1);
    m_trailing->setSpacing(4);
    row->addLayout(m_trailing);

    m_edit->setFrame(false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_caption->setBuddy(m_edit);
    m_message->setWordWrap(true);
    m_message->hide();
    applyAlignment();

    connect(m_edit, &QLineEdit::textEdited, this, &AccountField::textEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, &AccountField::submitted);
    // Focus given to the field as a whole goes to the edit, so callers can use setFocus() on the
    // field.
    setFocusProxy(m_edit);
    applyCaption();
    applyColors();
}

QString AccountField::text() const {
    return m_edit->text();
}

void AccountField::setText(const QString &text) {
    // QLineEdit::setText() moves the cursor to the end and drops the selection and undo history,
    // so an equal text is not set again.
    if (m_edit->text() != text)
        m_edit->setText(text);
}

void AccountField::setCaption(const QString &caption) {
    m_captionText = caption;
    applyCaption();
}

void AccountField::setHint(const QString &hint) {
    m_hintText = hint;
    applyCaption();
}

void AccountField::setCaptionAbove(bool above) {
    m_captionAbove = above;
    applyCaption();
}

void AccountField::addTrailing(QWidget *control) {
    // The trailing row lies inside m_box, so the control becomes a child of the box and is deleted
    // with it.
    control->setParent(m_box);
    m_trailing->addWidget(control);
}

void AccountField::setMessage(const std::optional<QString> &message) {
    // Stored before applyColors() runs, which picks the border by it. Presence counts, not
    // content: an empty but present message still shows its label and the error border, and only
    // nullopt clears them.
    m_messageValue = message;
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    m_edit->setAccessibleDescription(message.value_or(QString()));
    applyColors();
}

std::optional<QString> AccountField::message() const {
    return m_messageValue;
}

void AccountField::applyCaption() {
    m_caption->setText(m_captionText);
    // Wide, the caption label shows and the hint is the placeholder; compact, the caption becomes
    // the placeholder and the hint moves to the tooltip. The accessible name is the caption in
    // both.
    m_caption->setVisible(m_captionAbove);
    // Compact: the caption is the placeholder, the hint its description.
    m_edit->setPlaceholderText(m_captionAbove ? m_hintText : m_captionText);
    m_edit->setAccessibleName(m_captionText);
    m_edit->setToolTip(m_captionAbove ? QString() : m_hintText);
}

void AccountField::applyColors() {
    const ColorScheme &scheme = colorScheme(this);
    const bool failing = m_messageValue.has_value();
    const QColor border = failing ? scheme.error : scheme.outline;
    // Style and palette are set on the child widgets, not on this one, so they do not raise the
    // PaletteChange here that calls this method again.
    m_box->setStyleSheet(QStringLiteral("#accountFieldBox { border: 1px solid %1; "
                                        "border-radius: 12px; background: %2; }")
                             .arg(border.name(), scheme.surfaceContainerHighest.name()));
    QPalette messagePalette = m_message->palette();
    messagePalette.setColor(QPalette::WindowText, scheme.error);
    m_message->setPalette(messagePalette);
    m_icon->setColor(scheme.onSurfaceVariant);
}

void AccountField::applyAlignment() {
    // Start-aligned whatever the text's own direction: a Latin e-mail in a
    // Persian window starts at the right like the rest of the form.
    const Qt::Alignment start = isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops Qt from swapping left and right for right-to-left content; without it
    // the side chosen above could be mirrored back.
    m_edit->setAlignment(start | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void AccountField::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        applyAlignment();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        applyColors();
}

} // namespace tw
