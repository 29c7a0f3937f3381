#pragma once

// The account tab's gift-card box: a collapsible panel with the code field
// (its clear button shows while it holds text) and the redeem button,
// disabled while a redemption runs. It takes no space when hidden.

#include "pages/screen_context.h"
#include "tabs/account/gift_card_controller.h"

#include <QWidget>

class QLineEdit;

namespace tw {

class FilledButton;
class IconView;
class PushButton;

class GiftCardBox : public QWidget {
    Q_OBJECT
public:
    // The redemption's parts.
    struct Parts {
        GiftCardController::Parts redemption;

        Parts(const ScreenContext &context)
            : redemption(context) {}
    };

    explicit GiftCardBox(const Parts &parts, QWidget *parent = nullptr);

    GiftCardController *controller() const { return m_controller; }
    PushButton *header() const { return m_header; }
    QLineEdit *codeField() const { return m_code; }
    FilledButton *redeemButton() const { return m_redeem; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

signals:
    // A redemption succeeded: the tab loads again.
    void redeemed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redeem();
    void render();

    GiftCardController *m_controller;
    PushButton *m_header;
    IconView *m_arrow;
    QWidget *m_body;
    QLineEdit *m_code;
    FilledButton *m_redeem;
    bool m_expanded = false;
};

} // namespace tw
