#pragma once

// The header of a card: an icon and a label at the start (the label on one
// line unless the info allows more, cut with an ellipsis, its whole text as
// a tooltip when cut), actions at the end.

#include "widgets/card.h"

#include <QMargins>
#include <QWidget>

namespace tw {

class IconView;
class TooltipText;

class InfoHeader : public QWidget {
    Q_OBJECT
public:
    InfoHeader(const Info &info, const QList<QWidget *> &actions = {},
               std::optional<QMargins> insets = std::nullopt, QWidget *parent = nullptr);

    TooltipText *label() const { return m_label; }
    IconView *icon() const { return m_icon; }

private:
    void applyColours();

    IconView *m_icon;
    TooltipText *m_label;
};

} // namespace tw
