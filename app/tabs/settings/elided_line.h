#pragma once

// One line of text that never asks for more width than its row has: a text
// without break opportunities (an address and a key) is shortened with an
// ellipsis to the width the layout gives it instead of widening the page.

#include <QLabel>

namespace tw {

class ElidedLine : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLine(const QString &text, QWidget *parent = nullptr);

    // The whole text; text() is what fits.
    QString fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QString m_full;
};

} // namespace tw
