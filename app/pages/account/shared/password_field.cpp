/*
 * Keeps echo mode, eye picture and check mark in step by setting all three in setTextHidden; a
 * click only emits a request, and the text stays as it was until the owner calls back.
 */
#include "pages/account/shared/password_field.h"

#include "l10n/app_localizations.h"
#include "widgets/icons.h"

#include <QLineEdit>

namespace tw {

PasswordField::PasswordField(const QString &iconName, const QString &caption, const QString &hint,
                             QWidget *parent)
    : AccountField(iconName, caption, hint, parent)
    , m_eye(new IconButton(QStringLiteral("visibility"), appLocalizations().show(), this)) {
    m_eye->setCheckable(true);
    addTrailing(m_eye);
    connect(m_eye, &IconButton::clicked, this, [this] {
        // The state decides: undo the button's own toggle until it answers.
        m_eye->setChecked(!m_hidden);
        emit toggleRequested();
    });
    setTextHidden(true);
}

void PasswordField::setTextHidden(bool hidden) {
    m_hidden = hidden;
    edit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // Hidden text gives an open eye by default and a struck-out one once m_eyeTellsState is set.
    const bool struckOut = m_eyeTellsState ? hidden : !hidden;
    m_eye->setIconName(struckOut ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    m_eye->setChecked(!hidden);
}

void PasswordField::setEyeTellsState(bool tellsState) {
    m_eyeTellsState = tellsState;
    // Reapplies the current flag so the picture changes at once.
    setTextHidden(m_hidden);
}

} // namespace tw
