#pragma once

// The round check mark on selected items: a circle 24 wide in the scheme's
// inverse primary colour holding a check mark of 16. A new colour (another
// theme) is reached over 200 ms, at once under reduced motion.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace tw {

class SelectIcon : public QWidget {
    Q_OBJECT
public:
    explicit SelectIcon(QWidget *parent = nullptr);

    QColor fillColor() const { return m_fill; }
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor target() const;
    void follow();

    QColor m_fill;
    QVariantAnimation *m_fade;
};

} // namespace tw
