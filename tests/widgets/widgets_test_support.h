#pragma once

// Helpers of the UI kit's tests: a window of a given size holding a
// navigator, the manual animation clock, and waiting for queued calls
// without the wall clock.

#include "widgets/motion.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tw::test {

// Runs the events queued so far (queued calls, "after this cycle" work).
inline void flushEvents() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The largest difference of one channel (alpha included) between two
// images of one size: drawings that should agree within rounding.
inline int largestDifference(const QImage &a, const QImage &b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

// The result of a task that completed with none (as opposed to not yet).
template <class T> std::optional<std::optional<T>> completedWithNone() {
    return std::optional<std::optional<T>>(std::in_place);
}

// A shown top-level window with a navigator filling it.
struct NavigatorWindow {
    explicit NavigatorWindow(QSize size = {800, 600}) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        navigator = new Navigator(window.get());
        navigator->setGeometry(QRect(QPoint(), size));
        window->show();
        flushEvents();
    }
    std::unique_ptr<QWidget> window;
    Navigator *navigator;
};

// A page beneath routes: bands of colour side by side, each paint counted.
class CountedBands : public QWidget {
public:
    CountedBands(QList<QColor> bands, QWidget *parent)
        : QWidget(parent)
        , m_bands(std::move(bands)) {}
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        ++paints;
        QPainter painter(this);
        const qsizetype count = m_bands.size();
        for (qsizetype i = 0; i < count; ++i) {
            const int left = int(width() * i / count);
            const int right = int(width() * (i + 1) / count);
            painter.fillRect(QRect(left, 0, right - left, height()), m_bands[i]);
        }
    }

private:
    QList<QColor> m_bands;
};

// Starts a task and keeps its result for later checks; the task runs eagerly
// up to its first wait. The result lives in shared state, so a task that
// finishes after the test body (when its navigator goes) writes nowhere
// harmful.
template <class T> struct Pending {
    struct State {
        std::optional<T> value;
        bool done = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    std::optional<T> &value = state->value;
    bool &done = state->done;
    std::optional<QCoro::Task<void>> runner;

    void start(QCoro::Task<T> task) {
        runner = [](std::shared_ptr<State> shared, QCoro::Task<T> inner) -> QCoro::Task<void> {
            shared->value.emplace(co_await inner);
            shared->done = true;
        }(state, std::move(task));
    }
};

} // namespace tw::test
