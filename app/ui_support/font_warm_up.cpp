#include "ui_support/font_warm_up.h"

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tw {

QFuture<void> warmUpFonts(const QFont &font, const QString &sample) {
    return QtConcurrent::run([font, sample] {
        QTextLayout layout(sample, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
    });
}

} // namespace tw
