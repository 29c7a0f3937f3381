/*
 * Gives the viewport of a multi-line text field the accessible name of the field around it. Qt
 * calls the installed factory for objects needing an interface, and it answers just for such
 * viewports.
 */
#include "widgets/field_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tw {

namespace {

QAbstractScrollArea *textFieldOf(QWidget *viewport) {
    auto *area = qobject_cast<QAbstractScrollArea *>(viewport->parentWidget());
    // Other children of a scroll area also have it as parent, so the viewport must be compared
    // itself.
    if (!area || area->viewport() != viewport)
        return nullptr;
    if (!qobject_cast<QPlainTextEdit *>(area) && !qobject_cast<QTextEdit *>(area))
        return nullptr;
    return area;
}

class FieldViewportAccessible : public QAccessibleWidget {
public:
    explicit FieldViewportAccessible(QWidget *viewport)
        : QAccessibleWidget(viewport) {}

    QString text(QAccessible::Text t) const override {
        // An unnamed property or a widget no longer in a field falls through to the standard text.
        if (t == QAccessible::Name)
            if (QAbstractScrollArea *field = textFieldOf(widget()))
                if (QAccessibleInterface *named = QAccessible::queryAccessibleInterface(field))
                    return named->text(QAccessible::Name);
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *viewportInterface(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    // A null result lets Qt try its other factories.
    if (!widget || !textFieldOf(widget))
        return nullptr;
    return new FieldViewportAccessible(widget);
}

} // namespace

void installFieldAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(viewportInterface);
}

} // namespace tw
