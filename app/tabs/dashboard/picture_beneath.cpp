#include "tabs/dashboard/picture_beneath.h"

#include <QEvent>
#include <QPalette>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace tw {

const QPixmap &PictureBeneath::of(const QWidget &widget) {
    QWidget *window = widget.window();
    const QPoint place = widget.mapTo(window, QPoint(0, 0));
    const qreal ratio = widget.devicePixelRatioF();
    if (!m_picture.isNull() && place == m_place && widget.size() == m_size &&
        window->size() == m_windowSize && ratio == m_ratio)
        return m_picture;
    m_place = place;
    m_size = widget.size();
    m_windowSize = window->size();
    m_ratio = ratio;
    ++m_made;

    m_picture = QPixmap((QSizeF(m_size) * ratio).toSize().expandedTo(QSize(1, 1)));
    m_picture.setDevicePixelRatio(ratio);
    // What a window is filled with before anything is drawn on it; all that
    // a widget that is a window of its own stands on.
    m_picture.fill(window->palette().color(QPalette::Window));
    std::vector<QWidget *> ancestors;
    for (QWidget *up = widget.isWindow() ? nullptr : widget.parentWidget(); up;
         up = up->isWindow() ? nullptr : up->parentWidget())
        ancestors.push_back(up);
    // From the window down, each ancestor alone: its children (the widget's
    // siblings and the ancestors' other children) are left out.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        QWidget *ancestor = *it;
        const QRect area(widget.mapTo(ancestor, QPoint(0, 0)), m_size);
        const QRect shown = area & ancestor->rect();
        if (shown.isEmpty())
            continue;
        ancestor->render(&m_picture, shown.topLeft() - area.topLeft(), QRegion(shown),
                         ancestor->isWindow() ? QWidget::DrawWindowBackground
                                              : QWidget::RenderFlags());
    }
    return m_picture;
}

void PictureBeneath::follow(QWidget &widget, const QEvent &event) {
    switch (event.type()) {
    case QEvent::Polish:
        widget.setAttribute(Qt::WA_OpaquePaintEvent);
        break;
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        forget();
        widget.update();
        break;
    default:
        break;
    }
}

} // namespace tw
