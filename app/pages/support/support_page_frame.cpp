/*
 * Builds the common frame of a support page and two helpers for its look. F5 and the body's retry
 * button both end in refreshRequested; the frame loads nothing itself, so its owner has to connect
 * that signal.
 */
#include "pages/support/support_page_frame.h"

#include "common/color_scheme.h"
#include "widgets/context.h"
#include "widgets/load_state_view.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"
#include "widgets/transient_message.h"

#include <QComboBox>
#include <QShortcut>
#include <QVBoxLayout>

namespace tw {

SupportPageFrame::SupportPageFrame(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_body(new LoadStateView(nullptr, this)) {
    setAccessibleName(title);
    m_back = [this] { closeRoute(this); };
    // The wrapper reads m_back at the moment of the click, so an action set later by setBackAction
    // takes effect, and an empty one makes the button do nothing.
    m_scaffold = CommonScaffold::open(
        m_body, title,
        [this] {
            if (m_back)
                m_back();
        },
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on this frame or a widget inside it.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, &SupportPageFrame::refreshRequested);
    connect(m_body, &LoadStateView::retry, this, &SupportPageFrame::refreshRequested);
}

void SupportPageFrame::setActions(const QList<QWidget *> &actions) {
    m_scaffold->setActions(actions);
}

// A plain tone leaves the message's colour at its default.
void showSupportMessage(const QWidget *from, const QString &text, support::Tone tone) {
    TransientMessage message{text};
    if (tone == support::Tone::success)
        message.colour = QColor(0xFF2E7D32);
    else if (tone == support::Tone::failure)
        message.colour = QColor(0xFFC62828);
    showTransientMessage(from, message);
}

// The colours are written into the style sheet as fixed values, so a change of scheme needs
// another call.
void styleDropDown(QComboBox *box) {
    const ColorScheme &scheme = colorScheme(box);
    box->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 8px; padding: 6px 10px; }"
                       "QComboBox:focus { border: 2px solid %4; }")
            .arg(scheme.surfaceContainerHighest.name(), scheme.onSurface.name(),
                 scheme.outline.name(), scheme.primary.name()));
}

} // namespace tw
