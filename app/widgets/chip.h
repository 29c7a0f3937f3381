#pragma once

// A small chip with a label and an optional leading icon. An action chip runs
// onPressed when pressed; a delete chip shows a delete mark, and pressing the
// mark (or Enter/Space on the focused chip, or Delete) runs onPressed.

#include "enum/enums.h"

#include "widgets/painted_button.h"

#include <functional>
#include <optional>

namespace tw {

class CommonChip : public PaintedButton {
    Q_OBJECT
public:
    CommonChip(const QString &label, std::function<void()> onPressed,
               ChipType type = ChipType::action, std::optional<QString> avatar = std::nullopt,
               QWidget *parent = nullptr);

    QString label() const { return text(); }
    ChipType type() const { return m_type; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the delete mark sits (empty for an action chip).
    QRect deleteMarkRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onPressed;
    ChipType m_type;
    std::optional<QString> m_avatar;
};

} // namespace tw
