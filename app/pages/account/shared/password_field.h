#pragma once

// An account field for a password: hidden by default, with an eye button at
// its end that shows or hides only this field. The eye is checked while the
// text shows. Its picture by default offers the action (an open eye while
// hidden, a struck-out one while shown); a page may have it tell the state
// instead (a struck-out eye while hidden, an open one while shown).

#include "pages/account/shared/account_field.h"

namespace tw {

class IconButton;

class PasswordField : public AccountField {
    Q_OBJECT
public:
    PasswordField(const QString &iconName, const QString &caption, const QString &hint,
                  QWidget *parent = nullptr);

    bool isTextHidden() const { return m_hidden; }
    void setTextHidden(bool hidden);
    // The eye tells the state: struck out while the text is hidden.
    void setEyeTellsState(bool tellsState);
    IconButton *eye() const { return m_eye; }

signals:
    // The eye was pressed; the page's state decides (setTextHidden).
    void toggleRequested();

private:
    IconButton *m_eye;
    bool m_hidden = true;
    bool m_eyeTellsState = false;
};

} // namespace tw
