#pragma once

// What the settings pages share: the Reset action a page hands to its frame,
// a page of rows in one scrolling list, and the list editor page bound to
// one field.

#include "widgets/icons.h"
#include "widgets/page_contract.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tw {

// A round replay button (tooltip "Reset") that asks "Make sure to reset"
// under the title "Reset" and calls `onConfirmed` only on Confirm; Cancel and
// dismissal change nothing.
IconButton *makeResetButton(QWidget *page, std::function<void()> onConfirmed);

// Fills `page` with a vertical scroll area holding `column` (the page's
// content, as wide as the page).
void fillWithScrollingColumn(QWidget *page, QLayout *column);

// A settings page: its content, and a Reset action handed to the nearest
// frame whenever the page shows (none: no action).
class SettingPage : public QWidget, public PageContract {
    Q_OBJECT
public:
    explicit SettingPage(QWidget *parent = nullptr);

    // `content` fills the page.
    void setContent(QWidget *content);
    void setOnReset(std::function<void()> onConfirmed);
    IconButton *resetButton() const { return m_reset; }

    QList<QWidget *> actions() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<IconButton> m_reset;
};

} // namespace tw
