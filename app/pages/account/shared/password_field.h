#pragma once

// An account field for a password: hidden by default, with an eye button at
// its end that shows or hides only this field. The eye is checked while the
// text shows (an open eye while hidden, a struck-out one while shown).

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
    IconButton *eye() const { return m_eye; }

signals:
    // The eye was pressed; the page's state decides (setTextHidden).
    void toggleRequested();

private:
    IconButton *m_eye;
    bool m_hidden = true;
};

} // namespace tw
