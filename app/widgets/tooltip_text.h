#pragma once

// A text that offers its whole content as a tooltip, shown above it, when it
// does not fit: its natural width (Measure::computeTextSize) is compared with
// the width it has at every resize; an equal width fits. The text is cut at
// its line limit with an ellipsis.

#include "ui_support/text_style.h"
#include "widgets/text_block.h"

#include <QWidget>

#include <optional>

namespace tw {

class TooltipText : public QWidget {
    Q_OBJECT
public:
    TooltipText(const QString &text, const TextStyle &style, std::optional<int> maxLines = 1,
                QWidget *parent = nullptr);

    QString text() const { return m_block.text(); }
    void setText(const QString &text);
    void setStyle(const TextStyle &style);
    // The natural width the tooltip rule compares with.
    double measuredWidth() const { return m_measuredWidth; }
    // True while the tooltip is offered.
    bool offersTooltip() const { return !toolTip().isEmpty(); }
    // Where the tooltip is shown: above the text, in global coordinates, for
    // a tip `tipHeight` high.
    QPoint tooltipPosition(int tipHeight) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A text that may wrap is as high as its lines at the width given.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void updateTooltip();

    TextStyle m_style;
    std::optional<int> m_maxLines;
    TextBlock m_block;
    double m_measuredWidth = 0;
};

} // namespace tw
