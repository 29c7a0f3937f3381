#pragma once

// The home frame's navigation: a rail at the start edge (wide windows) or a
// bar at the bottom (narrow ones), one destination per navigation item. A
// destination shows its icon in a circle (filled and larger when selected)
// and its label; choosing one (click, Enter or Space) asks for its index.
// Tab reaches every destination; the arrow keys move along the rail or bar.
// Each destination's accessible name is its label, the selected one checked.
// Below the rail a menu button shows or hides the rail's labels.
//
// Labels come from pageTitle, looked up once while the language stays
// (NavigationLabels, which the home page owns for its rail and bar).

#include "models/common_records.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QScrollArea;

namespace tw {

class IconButton;

// The destinations' labels, each looked up once until the language changes
// (at most 50 kept).
class NavigationLabels {
public:
    QString labelOf(PageLabel label);
    void clear() { m_labels.clear(); }
    int size() const { return int(m_labels.size()); }

private:
    QHash<PageLabel, QString> m_labels;
};

class NavigationDestination : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { rail, bar };

    NavigationDestination(const NavigationItem &item, Look look, NavigationLabels &labels,
                          QWidget *parent = nullptr);

    PageLabel label() const { return m_label; }
    QString iconName() const { return m_icon; }
    void setShowsLabel(bool shows);
    bool showsLabel() const { return m_showsLabel; }
    // The bar marks the current page; choosing one is a click.
    void setSelected(bool selected);

    QSize sizeHint() const override;

    // Where the icon's circle and the label are drawn; both inside the
    // destination, so the focus ring never crosses the label.
    struct Boxes {
        QRectF circle;
        QRectF label; // empty when no label shows
    };
    Boxes boxes() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void applyLabel();
    QFont labelFontNow() const;

    PageLabel m_label;
    QString m_icon;
    Look m_look;
    NavigationLabels &m_labels;
    bool m_showsLabel = true;
    bool m_keyboardFocus = false;
    bool m_selecting = false;
};

class HomeNavigation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRailWidth = 88;
    static constexpr int kBarHeight = 65;
    static constexpr int kBarInset = 8;

    using Look = NavigationDestination::Look;

    // `labels` outlives the navigation.
    HomeNavigation(Look look, NavigationLabels &labels, QWidget *parent = nullptr);

    Look look() const { return m_look; }
    // Rebuilds the destinations when the items differ.
    void setItems(const QList<NavigationItem> &items);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    // The rail's labels (the bar always shows them).
    void setShowLabels(bool shows);
    bool showsLabels() const { return m_showLabels; }

    QList<NavigationDestination *> destinations() const { return m_destinations; }
    // The rail's menu button (null on the bar).
    IconButton *labelToggle() const { return m_toggle; }

signals:
    void destinationChosen(int index);
    void labelToggleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void sync();
    QString labelToggleName() const;

    Look m_look;
    NavigationLabels &m_labels;
    QList<NavigationItem> m_items;
    QList<NavigationDestination *> m_destinations;
    int m_current = 0;
    bool m_showLabels = true;
    QWidget *m_strip = nullptr;
    QBoxLayout *m_stripLayout = nullptr;
    QScrollArea *m_scroll = nullptr;
    IconButton *m_toggle = nullptr;
};

} // namespace tw
