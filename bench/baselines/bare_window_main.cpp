// bench-bare-window: a plain Qt Widgets window with a label, the floor the
// app's start-up and idle memory are set against. It honours the same hooks
// as the app: TIDEWELL_BENCH_MARKS=<file> (appends "first-frame <ns>" once its
// window's first frame has been drawn) and TIDEWELL_BENCH_HIDE_AFTER_MS=<ms> (hides the window
// that long after the first frame, as closing it with minimise-on-exit does).
// It runs until it is stopped.
#include "marks.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() {
        auto *layout = new QVBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("Tidewell bench: a bare window"), this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        setWindowTitle(QStringLiteral("bench-bare-window"));
        resize(960, 640);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QWidget::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        // Marked once the paint pass has ended and the frame has gone to the
        // window system, as the app marks its own: in an event posted at high
        // priority, which comes before posted work of normal priority.
        QCoreApplication::postEvent(this, new QEvent(firstFrameEventType()), Qt::HighEventPriority);
    }

    bool event(QEvent *event) override {
        if (event->type() != firstFrameEventType())
            return QWidget::event(event);
        onFirstFrame();
        return true;
    }

private:
    static QEvent::Type firstFrameEventType() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    void onFirstFrame() {
        const QString marks = qEnvironmentVariable("TIDEWELL_BENCH_MARKS");
        if (!marks.isEmpty() && !tw::bench::appendMark(marks.toStdString(), "first-frame"))
            std::fprintf(stderr, "bench-bare-window: cannot write %s\n", qPrintable(marks));
        bool ok = false;
        const int hideAfter = qEnvironmentVariableIntValue("TIDEWELL_BENCH_HIDE_AFTER_MS", &ok);
        if (ok && hideAfter >= 0)
            QTimer::singleShot(hideAfter, this, &QWidget::hide);
    }

    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Hiding the only window must not end the program: the app stays in the tray.
    app.setQuitOnLastWindowClosed(false);
    BareWindow window;
    window.show();
    return app.exec();
}
