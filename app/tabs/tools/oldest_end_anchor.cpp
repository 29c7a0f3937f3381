/*
 * Turns the scroll bar's two signals into one remembered distance from the bottom: a range change
 * puts the bar back at that distance, any other move records a new one.
 */
#include "tabs/tools/oldest_end_anchor.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tw {

OldestEndAnchor::OldestEndAnchor(QScrollBar *bar, RememberedPosition remembered, QObject *parent)
    : QObject(parent)
    , m_bar(bar)
    , m_remembered(std::move(remembered))
    , m_atNewest(!m_remembered || *m_remembered == 0)
    , m_fromOldest(m_remembered ? *m_remembered : 0) {
    connect(bar, &QScrollBar::rangeChanged, this, &OldestEndAnchor::follow);
    connect(bar, &QScrollBar::valueChanged, this, &OldestEndAnchor::onValueChanged);
    follow();
}

void OldestEndAnchor::follow() {
    // setValue() emits valueChanged at once; the flag keeps a clamped position from overwriting
    // the remembered distance.
    m_adjusting = true;
    if (m_atNewest)
        m_bar->setValue(m_bar->minimum());
    else
        m_bar->setValue(std::clamp(int(std::lround(m_bar->maximum() - m_fromOldest)),
                                   m_bar->minimum(), m_bar->maximum()));
    m_adjusting = false;
}

void OldestEndAnchor::onValueChanged(int value) {
    if (m_adjusting)
        return;
    m_atNewest = value <= m_bar->minimum();
    // With maximum 1000, value 700 stores 300; when the maximum grows to 1200, follow() sets 900.
    m_fromOldest = m_atNewest ? 0 : double(m_bar->maximum() - value);
    if (m_remembered)
        *m_remembered = m_fromOldest;
}

} // namespace tw
