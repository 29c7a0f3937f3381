#pragma once

// A filled button across the form that shows a white ring instead of its
// label, and takes no press, while its request runs.

#include "widgets/buttons.h"

namespace tw {

class BusySpinner;

class BusyButton : public FilledButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString &label, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_label;
    bool m_busy = false;
    BusySpinner *m_ring;
};

} // namespace tw
