/*
 * Places and animates modal dialogs and builds the alerts shown in them. DialogRoute centres its
 * content, looks for a field to focus and draws the opening and closing; AlertDialog stacks title,
 * content and actions, and MessageBox lets a long message scroll. The make functions join these
 * and wire the buttons to closeRoute. The value given there comes back through showCommonDialog,
 * to be returned by showMessage and dropped by showNotice.
 */
#include "widgets/dialogs.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/fade_box.h"
#include "widgets/message_label.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tw {

// An alpha of 97 out of 255 is about 38 %. The barrier gets its dismiss text only when it can in
// fact dismiss the dialog.
DialogRoute::DialogRoute(QWidget *dialog, bool dismissible)
    : ModalRoute(dialog, kForward, kReverse,
                 Barrier{QColor(0, 0, 0, 97),
                         dismissible ? toolkitText(ToolkitText::dismiss) : QString(),
                         {},
                         dismissible},
                 true) {}

namespace {

// A read-only editor does not count, as nothing can be typed there. Combo boxes and spin boxes
// count without such a check.
bool isField(const QWidget *widget) {
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QTextEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return !edit->isReadOnly();
    return qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget);
}

bool takesTabFocus(const QWidget *widget) {
    // isVisible() is true only once the parents are shown too, so a search made before the dialog
    // is shown finds no field.
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The first field inside `dialog` in its Tab order. A dialog's buttons are
// often made before the fields its content adds, so they may come first in
// the chain: a field is looked for past them.
QWidget *firstField(QWidget *dialog) {
    // The focus chain is a ring through the whole window: the walk ends when it is back at the
    // dialog, and widgets outside the dialog are skipped on the way.
    for (QWidget *w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if (dialog->isAncestorOf(w) && takesTabFocus(w) && isField(w))
            return w;
    return nullptr;
}

} // namespace

QWidget *DialogRoute::preferredFocus() const {
    QWidget *dialog = content();
    return dialog ? firstField(dialog) : nullptr;
}

void DialogRoute::placeContent(const QRect &area, double) {
    QWidget *dialog = content();
    if (!dialog)
        return;
    // At least 40 px at the sides and 24 px above and below stay free. An area of 400 by 600
    // leaves 320 by 552, so a dialog that wants 560 by 200 becomes 320 wide and, if its height
    // does not depend on its width, sits at (40, 200).
    const QRect room = area.adjusted(40, 24, -40, -24);
    // The maximum is applied last, so it wins over a larger hint or minimum.
    QSize size = dialog->sizeHint()
                     .expandedTo(dialog->minimumSizeHint())
                     .expandedTo(dialog->minimumSize())
                     .boundedTo(dialog->maximumSize());
    // std::clamp needs a lower bound no higher than the upper one, hence the inner min and max:
    // with room for 200 px both bounds are 200, and with a negative room the width becomes 0.
    size.setWidth(std::clamp(size.width(), std::min(280, room.width()), std::max(0, room.width())));
    // The height can be asked for only now, since wrapped text grows taller when the width has
    // been cut.
    if (dialog->hasHeightForWidth())
        size.setHeight(dialog->heightForWidth(size.width()));
    size.setHeight(std::clamp(size.height(), 0, std::max(0, room.height())));
    const QRect geometry(QPoint(area.x() + (area.width() - size.width()) / 2,
                                area.y() + (area.height() - size.height()) / 2),
                         size);
    if (dialog->geometry() != geometry)
        dialog->setGeometry(geometry);
}

void DialogRoute::paintSnapshot(QPainter &painter, const QPixmap &snapshot, const QRect &geometry,
                                double value) {
    // The status goes along with the value because the same value occurs while opening and while
    // closing.
    const FadeSwitcher::Look look =
        FadeSwitcher::look(FadeSwitcher::Pattern::fadeScale, true, value, animation()->status());
    // The tw:: is needed: inside this method the plain name would find the method itself.
    tw::paintSnapshot(painter, snapshot, geometry, look.opacity, look.scale);
}

AlertDialog::AlertDialog(const QString &title, QWidget *content, const QList<QWidget *> &actions,
                         QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    // The column has no side margins; title, content and actions bring their own 24 px, so
    // setContentPadding can change the sides of the content alone.
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(16);
    m_title = new StartLabel(title, this);
    m_title->setWordWrap(true);
    m_title->setFont(textTheme(this).headlineSmall.font);
    m_title->setContentsMargins(24, 0, 24, 0);
    // The layout skips a hidden title together with its spacing, so an empty title leaves no gap.
    m_title->setVisible(!title.isEmpty());
    column->addWidget(m_title);
    if (content) {
        m_content = new QVBoxLayout;
        m_content->setContentsMargins(24, 0, 24, 0);
        m_content->addWidget(content);
        // The stretch gives spare height to the content, not to the title or the buttons.
        column->addLayout(m_content, 1);
    }
    if (!actions.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(24, 8, 24, 0);
        row->setSpacing(8);
        row->addStretch(1);
        // Once the layout is installed on the dialog its widgets become the dialog's children,
        // which then deletes them with itself.
        for (QWidget *action : actions)
            row->addWidget(action);
        column->addLayout(row);
    }
    setMinimumWidth(280);
    setMaximumWidth(560);
}

void AlertDialog::setContentPadding(const QMargins &padding) {
    if (!m_content)
        return;
    // The content's own layout takes only the sides; the bottom padding becomes the lower margin
    // of the column.
    m_content->setContentsMargins(padding.left(), 0, padding.right(), 0);
    auto *column = static_cast<QVBoxLayout *>(layout());
    // The padding above the content is the gap below the title (or the top).
    column->setSpacing(padding.top());
    const QMargins outer = column->contentsMargins();
    column->setContentsMargins(outer.left(), m_title->isVisible() ? outer.top() : padding.top(),
                               outer.right(), padding.bottom());
}

// Only the rounded surface is painted, so the corners outside the 28 px radius show what lies
// behind.
void AlertDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorScheme(this).surfaceContainerHigh);
    painter.drawRoundedRect(QRectF(rect()), 28, 28);
}

namespace {

constexpr int kMessageWidth = 300;
constexpr int kMessageMaxHeight = 200;

// The message's box: 300 px wide, narrower when the window leaves the
// dialog less room (a 400 px window: the box would stand past the dialog's
// edge and be cut, at the start of each line in right-to-left text), and as
// high as the message at its width, up to 200 px (then it scrolls).
class MessageBox : public QScrollArea {
public:
    explicit MessageBox(MessageLabel *text)
        : m_text(text) {
        // The scroll area takes ownership of the label, so m_text stays valid as long as it
        // remains the area's widget.
        setWidget(text);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setMinimumWidth(120);
        setMaximumWidth(kMessageWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        // This must come after setWidget, which turns the label's background fill on. With both
        // fills off the dialog's surface shows through.
        text->setAutoFillBackground(false);
    }
    // The hint reports the height that fitHeight last fixed, so the box must be fitted before the
    // dialog is measured.
    QSize sizeHint() const override { return {kMessageWidth, height()}; }
    // Fits the height to the message laid out `width` wide, the scroll bar's
    // room kept so that the lines do not change when it shows.
    void fitHeight(int width) {
        // With a scroll bar 10 px wide, a box of 300 gives lines of 290. A message 120 px high
        // then makes the box 120 high, and one of 500 makes it 200 and scrolls. The lower limit of
        // 1 keeps the label's width positive.
        const int textWidth = std::max(1, width - verticalScrollBar()->sizeHint().width());
        m_text->setFixedWidth(textWidth);
        setFixedHeight(std::min(kMessageMaxHeight, m_text->heightForWidth(textWidth)));
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        // fitHeight changes the height and so can cause another resize. Noting the width before
        // the call stops that from fitting again, and the starting value of -1 makes the first
        // resize always fit.
        if (width() != m_fittedWidth) {
            m_fittedWidth = width();
            fitHeight(width());
        }
    }

private:
    MessageLabel *m_text;
    int m_fittedWidth = -1;
};

} // namespace

namespace {

QScrollArea *makeMessageBox(const QString &message, const QString &link = {}) {
    auto *text = new MessageLabel;
    text->setVerticalAlignment(Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(textTheme(text).labelLarge.font);
    auto *scroll = new MessageBox(text);
    // Its width known, a link or token too long for a line breaks anywhere.
    text->setFixedWidth(kMessageWidth - scroll->verticalScrollBar()->sizeHint().width());
    text->setMessage(message);
    text->setLink(link);
    // This fits the full width ahead of any layout, so the first size hint already has the
    // message's height; resizeEvent fits again if the box ends up narrower.
    scroll->fitHeight(kMessageWidth);
    return scroll;
}

} // namespace

AlertDialog *makeMessageDialog(const QString &message, const QString &title,
                               const std::optional<QString> &confirmText, ConfirmLook confirmLook,
                               const QString &link) {
    auto *cancel = new TextButton(appLocalizations().cancel());
    // Only a missing text falls back to the default; an empty string is used as it is.
    const QString confirmLabel = confirmText.value_or(appLocalizations().confirm());
    QPushButton *confirm = nullptr;
    if (confirmLook == ConfirmLook::destructive)
        confirm = new DestructiveButton(confirmLabel);
    else
        confirm = new TextButton(confirmLabel);
    auto *dialog = new AlertDialog(title, makeMessageBox(message, link), {cancel, confirm});
    // Cancel closes with false, which a caller can tell from a dismissal, where no value comes
    // back. With the dialog as context object the connection ends when the dialog is destroyed.
    QObject::connect(cancel, &QAbstractButton::clicked, dialog,
                     [dialog] { closeRoute(dialog, false); });
    QObject::connect(confirm, &QAbstractButton::clicked, dialog,
                     [dialog] { closeRoute(dialog, true); });
    return dialog;
}

AlertDialog *makeNoticeDialog(const QString &message, const QString &title) {
    auto *ok = new TextButton(toolkitText(ToolkitText::ok));
    auto *dialog = new AlertDialog(title, makeMessageBox(message), {ok});
    QObject::connect(ok, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog, true); });
    return dialog;
}

[[nodiscard]] QCoro::Task<void> showNotice(const QWidget *from, const QString &message,
                                           const QString &title) {
    AlertDialog *dialog = makeNoticeDialog(message, title);
    QCoro::Task<std::optional<bool>> pending = showCommonDialog<bool>(from, dialog);
    // The result is not looked at: OK and a dismissal both simply end the wait.
    co_await pending;
}

[[nodiscard]] QCoro::Task<std::optional<bool>>
showMessage(const QWidget *from, const QString &message, const QString &title,
            const std::optional<QString> &confirmText, ConfirmLook confirmLook,
            const QString &link) {
    // The texts are used up here, before the coroutine first waits. The parameters are references
    // that may not outlive the call, so they should not be read after the co_await.
    AlertDialog *dialog = makeMessageDialog(message, title, confirmText, confirmLook, link);
    QCoro::Task<std::optional<bool>> pending = showCommonDialog<bool>(from, dialog);
    co_return co_await pending;
}

} // namespace tw
