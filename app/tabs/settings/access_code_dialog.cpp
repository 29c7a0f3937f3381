/*
 * Asks for the log access code in a framed field with a show/hide button and an error line, and
 * closes with a bool. The static makeParts builds the widgets first, since the base class takes
 * the finished content; the private constructor then keeps the pointers and connects them. Each
 * edit enables or disables Confirm and clears the error, and submit either closes with true or
 * brings the error up. setErrorShown and setObscured each keep a flag and its widgets in step, so
 * those states should change only through them.
 */
#include "tabs/settings/access_code_dialog.h"

#include "l10n/app_localizations.h"
#include "tabs/settings/access_code.h"
#include "ui_support/color_ext.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tw {

namespace {

// The field's frame: 2 px in the error colour while the error shows, else a
// 1 px outline at 20 %.
class CodeFrame : public QWidget {
public:
    using QWidget::QWidget;
    void setError(bool error) {
        m_error = error;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = colorScheme(this);
        QColor color = scheme.outline;
        int width = 1;
        if (m_error) {
            color = scheme.error;
            width = 2;
        } else {
            color.setAlphaF(0.2);
        }
        p.setPen(QPen(color, width));
        p.setBrush(Qt::NoBrush);
        // The 1 px inset leaves room for half of the 2 px error pen, so the thicker frame is not
        // cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }

private:
    bool m_error = false;
};

// The dialog's badge: the shield on a round disc in the primary colour.
class Badge : public QWidget {
public:
    Badge() { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme &scheme = colorScheme(this);
        p.setPen(Qt::NoPen);
        p.setBrush(scheme.primary);
        p.drawEllipse(QRectF(rect()));
        // Insets of 14 px on the 56 px disc leave a 28 px square, the size the icon is drawn at.
        paintIcon(p, rect().adjusted(14, 14, -14, -14), QStringLiteral("security"),
                  scheme.onPrimary, 28);
    }
};

QLabel *centred(const QString &text, const QFont &font) {
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

} // namespace

AccessCodeDialog::Parts AccessCodeDialog::makeParts() {
    const AppLocalizations &l = appLocalizations();
    Parts parts{};
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *badge = new Badge;
    badge->setObjectName(QStringLiteral("accessBadge"));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    QFont titleFont = content->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    titleFont.setBold(true);
    column->addWidget(centred(l.logPasswordRequired(), titleFont));
    column->addWidget(centred(l.pleaseInputLogPassword(), content->font()));

    auto *frame = new CodeFrame;
    frame->setObjectName(QStringLiteral("codeFrame"));
    auto *fieldRow = new QHBoxLayout(frame);
    fieldRow->setContentsMargins(12, 4, 4, 4);
    auto *lock = new IconView(QStringLiteral("lock"), 20);
    // setErrorShown finds the icon by this name, so the two must change together.
    lock->setObjectName(QStringLiteral("lockIcon"));
    fieldRow->addWidget(lock);
    auto *field = new QLineEdit;
    field->setFrame(false);
    // The frame around the row is the field's only border.
    field->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    field->setPlaceholderText(l.pleaseInputLogPassword());
    field->setAccessibleName(l.pleaseInputLogPassword());
    field->setEchoMode(QLineEdit::Password);
    fieldRow->addWidget(field, 1);
    auto *visibility = new IconButton(QStringLiteral("visibility"), l.pleaseInputLogPassword());
    fieldRow->addWidget(visibility);
    column->addWidget(frame);

    auto *error = new QWidget;
    error->setObjectName(QStringLiteral("accessError"));
    auto *errorRow = new QHBoxLayout(error);
    errorRow->setContentsMargins(8, 6, 8, 6);
    errorRow->addWidget(new IconView(QStringLiteral("error"), 16));
    auto *errorText = new QLabel(l.logPasswordIncorrect());
    errorText->setWordWrap(true);
    errorText->setObjectName(QStringLiteral("accessErrorText"));
    errorRow->addWidget(errorText, 1);
    error->setAttribute(Qt::WA_StyledBackground);
    // Hidden from the start, so the layout gives the line no room until a wrong code.
    error->hide();
    column->addWidget(error);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new TextButton(l.cancel());
    auto *confirm = new FilledButton(l.confirm());
    // The arrow goes after the text: the button takes the direction opposite
    // to the reading direction, which also mirrors a directional glyph, so
    // the glyph drawn is the back arrow, pointing forward once mirrored.
    confirm->setIcon(materialIcon(QStringLiteral("arrow_back"), Qt::white));
    confirm->setLayoutDirection(
        QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);

    parts.content = content;
    parts.field = field;
    parts.fieldFrame = frame;
    parts.visibility = visibility;
    parts.error = error;
    parts.cancel = cancel;
    parts.confirm = confirm;
    return parts;
}

// Delegation lets makeParts run before the base constructor, which takes parts.content as an
// argument.
AccessCodeDialog::AccessCodeDialog(QWidget *parent)
    : AccessCodeDialog(makeParts(), parent) {}

AccessCodeDialog::AccessCodeDialog(const Parts &parts, QWidget *parent)
    : AlertDialog(QString(), parts.content, {}, parent)
    , m_field(parts.field)
    , m_fieldFrame(parts.fieldFrame)
    , m_visibility(parts.visibility)
    , m_error(parts.error)
    , m_cancel(parts.cancel)
    , m_confirm(parts.confirm) {
    setObjectName(QStringLiteral("accessCodeDialog"));
    // The field starts empty and emits no textChanged for that, so the button is disabled by hand.
    m_confirm->setEnabled(false);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_confirm->setEnabled(!text.isEmpty());
        setErrorShown(false);
    });
    // Enter in the field does not pass through the button, so the disabled state has to be checked
    // here.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_confirm->isEnabled())
            submit();
    });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { submit(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { closeRoute(this, false); });
    connect(m_visibility, &QAbstractButton::clicked, this, [this] { setObscured(!m_obscured); });
    // Both setters run once here so that flags, icons and colours agree before the first show.
    setObscured(true);
    setErrorShown(false);
    m_field->setFocus();
}

void AccessCodeDialog::submit() {
    // submit is public and can be called past the disabled button, so it checks for text itself.
    if (m_field->text().isEmpty())
        return;
    if (verifyLogAccessCode(m_field->text())) {
        closeRoute(this, true);
        return;
    }
    setErrorShown(true);
}

void AccessCodeDialog::setErrorShown(bool shown) {
    m_errorShown = shown;
    m_error->setVisible(shown);
    // The cast holds because makeParts creates this widget as a CodeFrame; the header can only
    // name it as QWidget, since CodeFrame is local to this file.
    static_cast<CodeFrame *>(m_fieldFrame)->setError(shown);
    const ColorScheme &scheme = colorScheme(this);
    auto *lock = m_fieldFrame->findChild<IconView *>(QStringLiteral("lockIcon"));
    if (lock)
        lock->setColor(shown ? scheme.error : scheme.primary);
    // Colours are read anew on each call. The Window colour becomes the line's background through
    // setAutoFillBackground, and the child label takes WindowText from its parent's palette.
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::Window, toSoft(scheme.error));
    palette.setColor(QPalette::WindowText, scheme.error);
    m_error->setPalette(palette);
    m_error->setAutoFillBackground(true);
    // Showing or hiding the line changes the height the content needs, so layouts are told to ask
    // again.
    updateGeometry();
}

void AccessCodeDialog::setObscured(bool obscured) {
    m_obscured = obscured;
    m_field->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // An open eye while the text is hidden, a crossed eye while it shows.
    m_visibility->setIconName(obscured ? QStringLiteral("visibility")
                                       : QStringLiteral("visibility_off"));
}

void AccessCodeDialog::showEvent(QShowEvent *event) {
    AlertDialog::showEvent(event);
    // 400 wide in windows wider than 768, else as wide as the window allows.
    const int windowWidth = window()->width();
    // Up to 768 the dialog leaves 48 px of the window free, within 280 to 400. A 400 px window
    // gives 352, a 300 px one gives 280, and from 448 px up the result is 400 already.
    setFixedWidth(windowWidth > 768 ? 400 : std::clamp(windowWidth - 48, 280, 400));
}

void AccessCodeDialog::keyPressEvent(QKeyEvent *event) {
    // Esc cancels wherever the focus is in the dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted here and not passed on, so the base class cannot also react to the key; Esc
        // with a modifier does go to the base.
        event->accept();
        closeRoute(this, false);
        return;
    }
    AlertDialog::keyPressEvent(event);
}

bool AccessCodeDialog::event(QEvent *event) {
    // A back request ends like Cancel, with false; returning true marks it handled and keeps it
    // from the base class.
    if (event->type() == BackRequestEvent::eventType()) {
        event->accept();
        closeRoute(this, false);
        return true;
    }
    return AlertDialog::event(event);
}

} // namespace tw
