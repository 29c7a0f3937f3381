/*
 * Shows one page of the home frame at a time and animates the change between two. setItems()
 * registers a builder per navigation item with the stack, then follow() maps the controller's page
 * to an item, and does so again on each moved signal. During a slide the stack is hidden and
 * paintEvent() draws two grabbed pictures; once the controller stops, follow() drops them and the
 * live stack returns.
 */
#include "pages/home/home_page_view.h"

#include "enum/enum_traits.h"
#include "enum/enums.h"
#include "shell/placeholder_page.h"
#include "ui_support/navigation.h"
#include "ui_support/page_builder.h"
#include "widgets/keep_stack.h"
#include "widgets/page_controller.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace tw {

// The controller is kept by reference and read while painting, so it must outlive the view.
HomePageView::HomePageView(PageController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_stack(new KeepStack(this)) {
    connect(&m_controller, &PageController::moved, this, &HomePageView::follow);
}

QString HomePageView::keyOf(const NavigationItem &item) {
    return enumName(item.label);
}

// Tries the item's own fragment, then the registered table's. A fragment that returns null counts
// as missing, so the placeholder at the end keeps the result non-null.
QWidget *HomePageView::buildPage(const NavigationItem &item, QWidget *parent) const {
    if (item.fragment)
        if (QWidget *page = (*item.fragment)(parent))
            return page;
    // The state's table carries no views: a tab registered with the app's
    // navigation table is built from there.
    if (Navigation *table = findNavigation(); table && table->hasTab(item.label))
        for (const NavigationItem &known : table->getItems(true))
            if (known.label == item.label && known.fragment)
                if (QWidget *page = (*known.fragment)(parent))
                    return page;
    return new PlaceholderPage(QStringLiteral("/home/") + keyOf(item), parent);
}

void HomePageView::setItems(const QList<NavigationItem> &items) {
    if (items == m_items && m_shown >= 0)
        return;
    m_items = items;
    // Pages keep their state when the list changes around them: a page is
    // found again by its label's name.
    for (const NavigationItem &item : m_items) {
        const QString key = keyOf(item);
        if (m_stack->hasPage(key)) {
            m_stack->setKeep(key, item.keep);
            continue;
        }
        // The item is captured by value because the builder can run after this list has been
        // replaced.
        m_stack->addPage(
            key, [this, item](QWidget *parent) { return buildPage(item, parent); }, item.keep);
    }
    // The same index may now name another item; forgetting it makes follow() show the page again.
    m_shown = -1;
    follow();
}

void HomePageView::follow() {
    if (m_items.isEmpty())
        return;
    // A page beyond the list lands on the last item: page 5 of 3 items gives 2.
    const int target = std::clamp(m_controller.page(), 0, int(m_items.size()) - 1);
    const bool sliding = m_controller.isMoving() && m_controller.fromPage() != target &&
                         m_controller.fromPage() >= 0 && m_controller.fromPage() < m_items.size();
    if (target != m_shown) {
        // The old page must be grabbed before showPage() replaces it. A hidden view takes no
        // pictures and simply switches.
        if (sliding && m_shown >= 0 && isVisible()) {
            m_slideFrom = m_shown;
            m_fromPicture = m_stack->grab();
        }
        m_shown = target;
        m_stack->showPage(keyOf(m_items.at(target)));
        if (sliding && m_slideFrom >= 0 && isVisible())
            m_toPicture = m_stack->grab();
    }
    const bool drawSlide = sliding && !m_fromPicture.isNull() && !m_toPicture.isNull();
    m_stack->setVisible(!drawSlide);
    if (!drawSlide) {
        m_fromPicture = {};
        m_toPicture = {};
        m_slideFrom = -1;
    }
    update();
}

void HomePageView::resizeEvent(QResizeEvent *event) {
    m_stack->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}

void HomePageView::paintEvent(QPaintEvent *) {
    if (m_stack->isVisible() || m_fromPicture.isNull())
        return;
    // Straight from the old page to the new one: later pages come in from
    // the end edge, earlier ones from the start edge.
    QPainter painter(this);
    const bool forward = m_shown > m_slideFrom;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double direction = (forward ? 1.0 : -1.0) * (rtl ? -1.0 : 1.0);
    // With width 400 and progress 0.25, going forward left to right puts the old picture at -100
    // and the new one at 300; going back puts them at 100 and -300.
    const double shift = width() * m_controller.progress() * direction;
    painter.drawPixmap(QPointF(-shift, 0), m_fromPicture);
    painter.drawPixmap(QPointF(width() * direction - shift, 0), m_toPicture);
}

} // namespace tw
