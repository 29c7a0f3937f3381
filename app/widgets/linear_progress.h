#pragma once

// An indeterminate linear progress bar (4 high): two bars sweep along the
// track in a 1800 ms loop; under reduced motion one still bar shows.

#include <QWidget>

class QVariantAnimation;

namespace tw {

class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_loop;
};

} // namespace tw
