/*
 * Runs one throwaway text layout on a new thread. The lambda holds copies of font and sample, so
 * the caller's own objects may go at once.
 */
#include "ui_support/font_warm_up.h"

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QThread>

namespace tw {

std::unique_ptr<QThread> warmUpFonts(const QFont &font, const QString &sample) {
    std::unique_ptr<QThread> thread(QThread::create([font, sample] {
        QTextLayout layout(sample, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    }));
    thread->setObjectName(QStringLiteral("font warm-up"));
    thread->start();
    return thread;
}

} // namespace tw
