#pragma once

// A rounded outlined surface that holds other widgets (the account tab's
// cards): the low container colour inside a 1-pixel outline-variant border,
// rounded 12. It takes no press and no focus; lay its content out on it as
// on any widget.

#include <QWidget>

namespace tw {

class OutlinedBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tw
