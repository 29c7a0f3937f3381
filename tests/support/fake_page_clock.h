#pragma once

// A page clock whose time moves only when the test advances it; due delays
// and countdown ticks run inside advance(), in deadline order.

#include "common/page_clock.h"

#include <algorithm>

namespace tw::test {

class FakePageClock : public PageClock {
public:
    explicit FakePageClock(QObject *parent = nullptr)
        : PageClock(Manual{}, parent) {}

    // Moves time on by `ms`, running what falls due on the way at its own
    // time (a 500 ms delay sees now() == 500 even inside advance(2000)).
    void advance(Millis ms) {
        const Millis end = m_now + ms;
        while (true) {
            const auto next = nextDeadline();
            if (!next || *next > end)
                break;
            m_now = std::max(m_now, *next);
            runDue();
        }
        m_now = end;
        runDue();
    }
    void advance(int ms) { advance(Millis(ms)); }

protected:
    Millis elapsed() const override { return m_now; }

private:
    Millis m_now{0};
};

} // namespace tw::test
