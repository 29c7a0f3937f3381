#pragma once

// The theme: a preview card, the theme mode (auto, light, dark), the primary
// colour (the system's scheme first, then the colour table) and pure black.
// Each choice writes one field of the theme settings at once; the window
// follows them.

#include "pages/screen_context.h"

#include <QList>
#include <QWidget>

namespace tw {

class AppStore;
class ColorSchemeBox;
class CommonCard;
class ListItem;

class ThemeTab : public QWidget {
    Q_OBJECT
public:
    // Each choice writes the store's theme settings, and nothing else.
    struct Parts {
        AppStore *store = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : store(context.store) {}
    };

    explicit ThemeTab(const Parts &parts, QWidget *parent = nullptr);

    QList<CommonCard *> modeCards() const { return m_modeCards; }
    QList<ColorSchemeBox *> swatches() const { return m_swatches; }
    ListItem *pureBlackItem() const { return m_pureBlack; }

private:
    QList<CommonCard *> m_modeCards;
    QList<ColorSchemeBox *> m_swatches;
    ListItem *m_pureBlack = nullptr;
};

} // namespace tw
