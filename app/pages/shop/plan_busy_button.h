#pragma once

// The plan pages' filled button: a label in bold on a fill (the primary
// colour, or a card's colour), or, while its action runs, a small ring in
// place of the label: the kit's busy state (widgets/button_busy.h), so a busy
// button keeps the focus, takes no press and says "Loading...".

#include "widgets/painted_button.h"

#include <QColor>

#include <optional>

namespace tw {

class PlanBusyButton : public PaintedButton {
    Q_OBJECT
public:
    explicit PlanBusyButton(const QString &label, int height = 44, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    // None: the scheme's primary colour, with its own content colour.
    void setFill(const std::optional<QColor> &fill);
    // Busy: the ring shows and presses are refused (the action's own flag
    // refuses them too); the button stays enabled, so the focus stays here.
    void setBusy(bool busy);
    bool isBusy() const;
    // Whether the action may run (besides being busy).
    void setAllowed(bool allowed);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    QString m_label;
    int m_height;
    std::optional<QColor> m_fill;
    bool m_allowed = true;
};

} // namespace tw
