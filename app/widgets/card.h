#pragma once

// CommonCard: the pressable card of the app (profile, proxy and theme
// entries, list-editor entries). A custom-painted button: rounded 12, a
// 1-pixel border and a background that follow its selection and its
// interaction states (hovered, focused, pressed: underMouse(), showsFocus(),
// isDown()). Without onPressed it shows the same look but takes no press and
// no focus. An optional header (icon and label) sits above the content; an
// optional overlay covers the whole card while it is selected. With
// enterAnimated the card plays a fade-and-scale entry when first shown: add
// view() to layouts, which is then the entry box holding the card.
//
// Accessible name: the given one, else the header's label, else the text of
// the content's first label.

#include "enum/enums.h"
#include "widgets/painted_button.h"

#include <QPointer>

#include <functional>
#include <optional>

class QPainter;
class QVBoxLayout;

namespace tw {

class FadeScaleEnterBox;
struct ColorScheme;

struct Info {
    QString label;
    QString iconName;
    // Lines the label may take before it is cut; past one, the header grows
    // with the label's height at the width it is given.
    int maxLines = 1;
};

// The interaction states a card's look depends on.
struct CardStates {
    bool hovered = false;
    bool focused = false;
    bool pressed = false;
    bool any() const { return hovered || focused || pressed; }
};

struct CardBorder {
    QColor color;
    double width = 1;
};

class CommonCard : public PaintedButton {
    Q_OBJECT
public:
    struct Options {
        QWidget *child = nullptr;
        std::function<void()> onPressed;
        bool isSelected = false;
        QWidget *selectionOverlay = nullptr;
        std::optional<Info> info;
        CommonCardType type = CommonCardType::filled;
        double radius = 12;
        bool enterAnimated = false;
        QString accessibleName;
    };

    explicit CommonCard(Options options, QWidget *parent = nullptr);

    // What to put in a layout: the card, or the entry box holding it.
    QWidget *view() const;
    QWidget *child() const { return m_options.child; }
    QWidget *selectionOverlay() const { return m_options.selectionOverlay; }
    FadeScaleEnterBox *enterBox() const;

    bool isSelected() const { return m_options.isSelected; }
    void setSelected(bool selected);
    void setOnPressed(std::function<void()> onPressed);
    bool isPressable() const { return bool(m_options.onPressed); }

    // The states now (none while the card takes no press).
    CardStates states() const;

    static CardBorder getBorderSide(const ColorScheme &scheme, const CardStates &states,
                                    bool selected);
    // None for a plain card.
    static std::optional<QColor> getBackgroundColor(const ColorScheme &scheme, CommonCardType type,
                                                    bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void syncOverlay();
    void syncPressable();

    Options m_options;
    QVBoxLayout *m_layout;
    QPointer<FadeScaleEnterBox> m_enterBox;
};

// The card's look painted into `rect` (item delegates that paint many cards
// without a widget per card).
void paintCardShape(QPainter &painter, const QRectF &rect, const ColorScheme &scheme,
                    const CardStates &states, bool selected,
                    CommonCardType type = CommonCardType::filled, double radius = 12);

} // namespace tw
