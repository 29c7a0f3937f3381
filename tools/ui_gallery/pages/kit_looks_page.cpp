// Qt's controls in the kit's looks: a strip of group tabs that the wheel
// scrolls (no frame, no divider, no hover or press highlight), a horizontal
// scroll bar drawn like the vertical ones, a list whose bar draws nothing
// while nothing scrolls beside one that scrolls, and the combo box and tool
// buttons of Qt's own file dialog.

#include "gallery.h"

#include "widgets/icons.h"
#include "widgets/scroll.h"
#include "widgets/tab_strip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>

#include <tuple>

namespace {

using namespace tw;

// The tabs are decoded as UTF-8 because some group names are not ASCII.
QWidget *tabStrip() {
    auto *strip = new TabStrip;
    // The screenshot at the end of the page finds the strip by this name, so the two strings must
    // stay the same.
    strip->setObjectName(QStringLiteral("groups"));
    strip->tabBar()->setAccessibleName(QStringLiteral("Proxy group"));
    for (const char *name : {"Proxies", "Auto", "Fallback", "香港 Hong Kong", "日本 Japan",
                             "Singapore", "United States", "GLOBAL", "Streaming", "Games"})
        strip->tabBar()->addTab(QString::fromUtf8(name));
    return strip;
}

// A row of swatches wider than the page, as on the theme page.
QWidget *swatches() {
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 8);
    // The colours carry a full alpha byte, but QColor::name() drops it: 0xFF8B4513 becomes
    // "#8b4513" in the style sheet.
    for (const QRgb colour : {0xFF8B4513, 0xFF1E88E5, 0xFFD81B60, 0xFF43A047, 0xFF6D4C41,
                              0xFF5E35B1, 0xFF00897B, 0xFFF4511E, 0xFF3949AB}) {
        auto *swatch = new QLabel;
        swatch->setFixedSize(88, 88);
        swatch->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 12px;").arg(QColor(colour).name()));
        row->addWidget(swatch);
    }
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("swatches"));
    // The area is not made resizable, so the inner row keeps its natural width: nine swatches of
    // 88 pixels take 792 before spacing. That overflow is what brings up the horizontal bar.
    area->setWidget(inner);
    area->setFrameShape(QFrame::NoFrame);
    // Only the horizontal bar is wanted here, so the vertical one is ruled out even if the height
    // falls short.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height adds up the swatch (88), the row's bottom margin (8), 8 more pixels and the
    // scroll bar. A change to the swatch size or the margin has to be repeated here.
    area->setFixedHeight(88 + 8 + 8 + CommonScrollBar::kThickness);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

// Makes a list of fixed height, 5 * 24 = 120 pixels, whatever the number of rows, so that the row
// count alone decides whether there is anything to scroll.
QListWidget *list(const QString &name, int rows) {
    auto *view = new QListWidget;
    view->setAccessibleName(name);
    view->setFrameShape(QFrame::NoFrame);
    for (int i = 1; i <= rows; ++i)
        view->addItem(QStringLiteral("%1 %2").arg(name).arg(i));
    view->setFixedHeight(5 * 24);
    CommonScrollBar::attach(view);
    return view;
}

// Puts both cases side by side at the same height: 2 rows have nothing to scroll, 40 rows do.
QWidget *lists() {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(list(QStringLiteral("Short"), 2));
    row->addWidget(list(QStringLiteral("Long"), 40));
    return box;
}

// What Qt's file dialog is made of.
QWidget *dialogControls() {
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *combo = new QComboBox;
    combo->setObjectName(QStringLiteral("files-of-type"));
    combo->setAccessibleName(QStringLiteral("Files of type"));
    combo->addItems({QStringLiteral("All Files (*)"), QStringLiteral("Profiles (*.yaml)")});
    row->addWidget(combo, 1);
    // Each entry gives the icon name, the text used as both accessible name and tooltip, and the
    // initial state.
    for (const auto &[icon, name, checked] : {std::tuple{"view_list", "List view", true},
                                              std::tuple{"view_module", "Detail view", false}}) {
        auto *button = new QToolButton;
        button->setIcon(materialIcon(QString::fromLatin1(icon), Qt::gray));
        button->setAccessibleName(QString::fromLatin1(name));
        button->setToolTip(QString::fromLatin1(name));
        // This must come before setChecked, because Qt ignores the checked state of a button that
        // is not checkable. The buttons are in no group, so each one toggles by itself.
        button->setCheckable(true);
        button->setChecked(checked);
        button->setAutoRaise(true);
        row->addWidget(button);
    }
    return box;
}

// Pairs each heading with its sample in the order shown.
QWidget *kitLooksPage(QWidget *parent) {
    return gallery::framed(
        QStringLiteral("Qt's controls"),
        gallery::column(
            {gallery::heading(QStringLiteral("Group tabs: the wheel scrolls them")), tabStrip(),
             gallery::heading(QStringLiteral("A horizontal scroll bar")), swatches(),
             gallery::heading(QStringLiteral("Nothing to scroll, and a long list")), lists(),
             gallery::heading(QStringLiteral("Qt's file dialog: combo and views")),
             dialogControls()}),
        parent);
}

TW_GALLERY_PAGE(
    kit_looks, 132, "Qt's controls",
    [](tw::gallery::PageContext &context) { return kitLooksPage(context.parent); },
    gallery::Shot{QStringLiteral("last-group"), [](QWidget *page) {
                      // The strip is looked up from the page because the shot receives only the
                      // finished page widget, not the pointers used to build it.
                      auto *strip = page->findChild<TabStrip *>(QStringLiteral("groups"));
                      strip->tabBar()->setFocus(Qt::TabFocusReason);
                      // The index is taken from the count, so it still means the last tab when
                      // groups are added: with ten tabs it is 9.
                      strip->tabBar()->setCurrentIndex(strip->tabBar()->count() - 1);
                  }});

} // namespace
