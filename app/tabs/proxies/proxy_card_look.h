#pragma once

// What a proxy card shows and does, apart from its painting: the cell
// height, the delay box, the choice a tap makes and the card's name for
// assistive technology.

#include "enum/enums.h"

#include <QColor>
#include <QString>

#include <optional>

namespace tw {

class AppStore;
class ProxySelection;
class Measure;

// The height of one grid cell for the card type, from the measured line
// heights of body-medium (M), body-small (S) and label-small (L).
double getItemHeight(ProxyCardType type, const Measure &measure);
double getItemHeight(ProxyCardType type, double m, double s, double l);

struct DelayLook {
    enum class Kind { bolt, spinner, text };
    Kind kind = Kind::bolt;
    QString text;
    std::optional<QColor> color; // none: the theme's
    // Whether a tap on the box tests the proxy.
    bool testable = true;
};

inline constexpr QRgb kDelayTimeoutColor = 0xFFF44336;
inline constexpr QRgb kDelayGoodColor = 0xFF4CAF50;
inline constexpr QRgb kDelaySlowColor = 0xFFC57F0A;

// The delay box for a stored delay: never tested, under test (0), no answer
// (below 0), fast (under 600) or slow.
DelayLook delayLook(std::optional<int> delay);

// URLTest and Fallback groups pick their member themselves; a stored choice
// only pins one.
bool isComputedSelected(GroupType type);

enum class ChooseOutcome { chosen, notSelectable };

// A tap on a card: records the choice for the group and sends it after the
// debounce; tapping the pinned member of a URLTest or Fallback group
// removes the pin (an empty choice). LoadBalance and Relay groups cannot be
// chosen in.
ChooseOutcome chooseProxy(AppStore &store, ProxySelection &controller, const QString &groupName,
                          GroupType groupType, const QString &proxyName);

// "<name>, <delay text>" ("<name>" alone while there is no text).
QString proxyCardAccessibleName(const QString &name, std::optional<int> delay);

} // namespace tw
