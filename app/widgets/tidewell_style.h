#pragma once

// The kit's style over Fusion: pill-shaped buttons (filled, or text buttons
// when flat), outlined text fields (one-line and editable multi-line alike)
// and combo boxes, rounded menus, the kit's
// tabs (no frame or divider, no hover or press highlight, the current tab in
// the primary colour over a short bar) and scroll bars (track and rounded
// thumb, no arrows, nothing drawn while nothing scrolls), tool buttons with a
// soft layer, and a clear focus ring after keyboard use only, all in the
// colour scheme of the widget's place (ThemeScope or the app theme). Qt's own
// dialogs (the file dialog) take the same looks.

#include <QProxyStyle>

class QStyleOptionButton;

namespace tw {

class TidewellStyle : public QProxyStyle {
    Q_OBJECT
public:
    TidewellStyle();

    void polish(QWidget *widget) override;
    void unpolish(QWidget *widget) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override;

private:
    void drawPushButtonLabel(const QStyleOptionButton &button, QPainter *painter,
                             const QWidget *widget) const;
};

} // namespace tw
