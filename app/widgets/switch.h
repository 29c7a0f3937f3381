#pragma once

// The kit's switch: a track 52 by 32 with a round thumb that slides (200 ms,
// at once under reduced motion). It shows the value it is given; a press,
// Space or Enter reports the opposite value through onChanged and changes
// nothing until the owner sets the new value.

#include "widgets/painted_button.h"

#include <functional>

class QVariantAnimation;

namespace tw {

class Switch : public PaintedButton {
    Q_OBJECT
public:
    Switch(bool value, std::function<void(bool)> onChanged, const QString &accessibleName = {},
           QWidget *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged) { m_onChanged = std::move(onChanged); }
    // The thumb's way from off (0) to on (1).
    double thumbPosition() const { return m_position; }

    QSize sizeHint() const override { return {60, 40}; }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_value;
    double m_position;
    std::function<void(bool)> m_onChanged;
    QVariantAnimation *m_slide;
};

// The radio mark of radio rows: a ring 20 wide, filled at its centre when
// selected. A press reports through onPressed.
class RadioMark : public PaintedButton {
    Q_OBJECT
public:
    RadioMark(bool selected, std::function<void()> onPressed, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setOnPressed(std::function<void()> onPressed) { m_onPressed = std::move(onPressed); }

    QSize sizeHint() const override { return {32, 32}; }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    std::function<void()> m_onPressed;
};

} // namespace tw
