#pragma once

// A plain-text label that starts at the layout's start edge: QLabel aligns
// plain text by the text's own direction, so a Latin title in a Persian
// window would sit at the left. StartLabel follows the widget's layout
// direction instead (and its changes), whatever the text.

#include <QLabel>

namespace tw {

class StartLabel : public QLabel {
    Q_OBJECT
public:
    explicit StartLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // Vertical part of the alignment (the horizontal part follows the
    // layout direction).
    void setVerticalAlignment(Qt::Alignment vertical);

protected:
    void changeEvent(QEvent *event) override;

private:
    void sync();
    Qt::Alignment m_vertical = Qt::AlignVCenter;
};

} // namespace tw
