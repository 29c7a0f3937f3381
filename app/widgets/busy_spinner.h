#pragma once

// The kit's circular progress indicator: a turning arc in the primary colour
// (or a given one). It turns only while shown; under reduced motion it
// stands still. Pages, overlays and busy buttons use this one indicator.

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace tw {

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultSize = 36;
    static constexpr int kTurnMs = 1333;

    explicit BusySpinner(QWidget *parent = nullptr, int size = kDefaultSize);

    // None: the scheme's primary colour.
    void setColor(const std::optional<QColor> &color);
    void setDiameter(int size);
    int diameter() const { return m_size; }
    // Whether the arc is turning now.
    bool isTurning() const;
    // The arc's start angle in degrees (tests, screenshots).
    double angle() const { return m_angle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    std::optional<QColor> m_color;
    double m_angle = 0;
    QVariantAnimation *m_turn;
};

} // namespace tw
