#pragma once

// The Material icon font, embedded in the app, and its icons by name
// ("search", "close", "arrow_back"). Names map to code points through a table
// generated at build time from the font package's code-point list.

#include "common/color_scheme.h"
#include "widgets/painted_button.h"

#include <QFont>
#include <QIcon>
#include <QString>
#include <QStringView>

class QPainter;

namespace tw {

// The icon font at a pixel size (loaded from the resources at first use).
QFont iconFont(int pixelSize);
// The icon's code point, 0 for an unknown name.
char32_t iconCodePoint(QStringView name);
bool hasIcon(QStringView name);
// Arrows and the like that point along the reading direction; paintIcon
// mirrors them when the painter's layout direction is right-to-left.
bool isDirectionalIcon(QStringView name);

// Draws the icon centred in `rect`, `size` logical pixels tall, mirrored when
// directional and painted right to left (the direction of the widget painted
// on, else the painter's). An unknown name draws nothing.
void paintIcon(QPainter &painter, const QRectF &rect, QStringView name, const QColor &color,
               int size);

// The icon as a QIcon for standard controls (menus, tool buttons), drawn in
// `color` (greyed when disabled).
QIcon materialIcon(const QString &name, const QColor &color);

// A round icon button (40 by 40, icon 24): the standard control of app bars
// and sheets. Its tooltip is its accessible name.
class IconButton : public PaintedButton {
    Q_OBJECT
public:
    IconButton(const QString &iconName, const QString &accessibleName, QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString &name);
    void setIconSize(int size);
    // The box the button takes (the round state layer stays 40 wide).
    void setBoxSize(int size);
    // The icon's colour; none draws in the scheme's on-surface-variant.
    void setIconColor(const QColor &color);
    // Mirror the icon in right-to-left layouts (directional icons always are).
    void setMirroredInRightToLeft(bool mirrored);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    int m_iconSize = 24;
    int m_boxSize = 40;
    QColor m_color;
    bool m_mirrored = false;
};

// A plain icon (no input), for headers and rows.
class IconView : public QWidget {
    Q_OBJECT
public:
    explicit IconView(const QString &iconName, int size = 24, QWidget *parent = nullptr);
    void setIconName(const QString &name);
    void setColor(const QColor &color);
    // A role of the scheme the view shows (&ColorScheme::primary), looked up
    // at each paint, so that the icon follows a theme switch.
    void setColor(QColor ColorScheme::*role);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    int m_size;
    QColor m_color;
    QColor ColorScheme::*m_role = nullptr;
};

} // namespace tw
