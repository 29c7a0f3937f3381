#include "widgets/kit_accessibility.h"

#include "widgets/painted_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tw {

namespace {

constexpr const char *kReadAsRadio = "twReadAsRadio";

QAbstractScrollArea *textFieldOf(QWidget *viewport) {
    auto *area = qobject_cast<QAbstractScrollArea *>(viewport->parentWidget());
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
        if (t == QAccessible::Name)
            if (QAbstractScrollArea *field = textFieldOf(widget()))
                if (QAccessibleInterface *named = QAccessible::queryAccessibleInterface(field))
                    return named->text(QAccessible::Name);
        return QAccessibleWidget::text(t);
    }
};

// Read each time it is asked: a row turns into a switch row (or back) after
// its interface was made.
class PaintedButtonAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonAccessible(PaintedButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override {
        if (!button()->isCheckable())
            return QAccessible::Button;
        const bool radio = button()->autoExclusive() || button()->property(kReadAsRadio).toBool();
        return radio ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        return state;
    }
    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            return button()->text();
        return text;
    }
    QStringList actionNames() const override {
        return QStringList{button()->isCheckable() ? toggleAction() : pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override {
        if (name == toggleAction() || name == pressAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    PaintedButton *button() const { return static_cast<PaintedButton *>(widget()); }
};

QAccessibleInterface *kitInterface(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    if (textFieldOf(widget))
        return new FieldViewportAccessible(widget);
    if (auto *button = qobject_cast<PaintedButton *>(widget))
        return new PaintedButtonAccessible(button);
    return nullptr;
}

} // namespace

void setReadAsRadio(QWidget *button, bool radio) {
    if (button)
        button->setProperty(kReadAsRadio, radio);
}

void installKitAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(kitInterface);
}

} // namespace tw
