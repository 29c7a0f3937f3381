/*
 * Describes a page slide by target, start page and eased progress, and emits moved() so that views
 * can follow. At rest both pages are equal and the progress is 1; jumpTo() restores that state at
 * once, the end of the animation does so for animateTo().
 */
#include "widgets/page_controller.h"

#include "widgets/motion.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace tw {

PageController::PageController(QObject *parent)
    : QObject(parent)
    , m_slide(new QVariantAnimation(this)) {
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        emit moved();
    });
    connect(m_slide, &QAbstractAnimation::finished, this, [this] {
        m_from = m_page;
        m_progress = 1.0;
        emit moved();
    });
}

bool PageController::isMoving() const {
    return m_slide->state() == QAbstractAnimation::Running;
}

void PageController::jumpTo(int index) {
    m_slide->stop();
    const bool changed = index != m_page || m_from != m_page || m_progress != 1.0;
    m_page = index;
    m_from = index;
    m_progress = 1.0;
    if (changed)
        emit moved();
}

void PageController::animateTo(int index) {
    if (reducedMotion()) {
        jumpTo(index);
        return;
    }
    if (index == m_page)
        return; // already there, or on the way
    // A new target mid-slide starts from the page that shows most.
    const int from = isMoving() && m_progress < 0.5 ? m_from : m_page;
    // The start page is chosen before this stop, since isMoving() is false after it. Turning back
    // early ends in a jump: from 0 towards 2 at progress 0.3, animateTo(0) finds index equal to
    // from.
    m_slide->stop();
    if (index == from) {
        jumpTo(index);
        return;
    }
    m_from = from;
    m_page = index;
    m_progress = 0.0;
    emit moved();
    m_slide->start();
}

} // namespace tw
