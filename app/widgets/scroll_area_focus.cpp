/*
 * Lays a see-through child over a scroll area and steers it by the area's own events: focus shows
 * and hides it, a resize refits it. Being visible is not enough to draw: paintEvent also asks
 * showsKeyboardFocus. The ring's object name is how showScrollAreaFocus recognises an area that
 * already has one.
 */
#include "widgets/scroll_area_focus.h"

#include "widgets/context.h"
#include "widgets/keyboard_focus.h"
#include "widgets/state_layer.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace tw {

namespace {

constexpr const char *kRingName = "twScrollAreaFocusRing";

class ScrollAreaRing : public QWidget {
public:
    explicit ScrollAreaRing(QAbstractScrollArea *area)
        : QWidget(area)
        , m_area(area) {
        setObjectName(QLatin1String(kRingName));
        // The ring covers the whole area, so without this it would take the clicks and wheel turns
        // meant for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        area->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != m_area)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            setGeometry(m_area->rect());
            show();
            raise();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(m_area->rect());
            break;
        case QEvent::ChildAdded:
            // A bar or corner added later must not cover the ring.
            if (isVisible())
                raise();
            break;
        default:
            break;
        }
        // The ring just listens; the area must still handle its events itself.
        return false;
    }

    void paintEvent(QPaintEvent *) override {
        // A click in the area keeps its focus but hides the ring.
        if (!showsKeyboardFocus(m_area))
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The inset of 1 leaves room for the stroke, which the widget's edge would otherwise cut.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        paintFocusRing(p, shape, colorScheme(m_area).primary);
    }

private:
    QAbstractScrollArea *m_area;
};

} // namespace

bool isPlainScrollArea(const QObject *object) {
    // Compares the exact meta-object, since qobject_cast would accept subclasses too. A subclass
    // without Q_OBJECT still counts as plain.
    return object && object->metaObject() == &QScrollArea::staticMetaObject;
}

void showScrollAreaFocus(QAbstractScrollArea *area) {
    // Direct children only, so the ring of an area nested inside does not count as this one's.
    if (!area || area->findChild<QWidget *>(QLatin1String(kRingName), Qt::FindDirectChildrenOnly))
        return;
    trackKeyboardFocus();
    new ScrollAreaRing(area);
}

} // namespace tw
