#pragma once

// The swatch of a primary-colour choice: a square card whose circle shows
// the primary colour (left half), the secondary (top-right quarter) and the
// tertiary colour (bottom-right quarter) of a scheme, drawn under that
// scheme. With a primary colour the scheme is the one seeded from it;
// without, the system's scheme (ColorSchemes) with a colour-picker mark in
// the lower right corner. Both follow the theme's brightness. Selected, a
// check mark lies over the card. Named for assistive technology by its
// colour ("#8B4513"), or as the system's choice.

#include "common/color_scheme.h"
#include "models/color_schemes.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tw {

class CommonCard;
class Grid;
class IconView;

class ColorSchemeBox : public QWidget {
    Q_OBJECT
public:
    ColorSchemeBox(std::optional<QColor> primaryColor, bool isSelected,
                   std::function<void()> onPressed, const ColorSchemes &systemSchemes = {},
                   QWidget *parent = nullptr);

    // The scheme the swatch is drawn under, for a brightness.
    ColorScheme schemeFor(Brightness brightness) const;
    ColorScheme scheme() const { return m_scheme; }

    void setSelected(bool selected);
    void setOnPressed(std::function<void()> onPressed);
    void setSystemColorSchemes(const ColorSchemes &schemes);

    CommonCard *card() const { return m_card; }
    Grid *grid() const { return m_grid; }
    IconView *pickerIcon() const { return m_picker; }
    // The three patches' colours: primary, secondary, tertiary (or secondary).
    QList<QColor> patchColors() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyScheme();

    std::optional<QColor> m_primary;
    ColorSchemes m_system;
    ColorScheme m_scheme;
    CommonCard *m_card;
    Grid *m_grid;
    QList<QWidget *> m_patches;
    IconView *m_picker = nullptr;
};

} // namespace tw
