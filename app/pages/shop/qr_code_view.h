#pragma once

// A QR code of a text: error-correction level M, the smallest version that
// holds the data, black square modules on white with a white quiet zone,
// 200 logical pixels wide. Data that no version holds shows an error icon
// above "二维码生成失败" in the scheme's error colours instead.

#include <QWidget>

#include <vector>

namespace tw {

class QrCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 200;
    // Modules of white around the symbol inside the view: the whole quiet
    // zone scanners expect, whatever box the view stands in.
    static constexpr int kQuietZone = 4;

    explicit QrCodeView(const QString &data, QWidget *parent = nullptr);

    bool isEncoded() const { return m_width > 0; }
    // Modules per side of the symbol (0 when it could not be encoded).
    int moduleCount() const { return m_width; }
    QString data() const { return m_data; }

    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_data;
    int m_width = 0;
    std::vector<bool> m_dark; // row by row
};

} // namespace tw
