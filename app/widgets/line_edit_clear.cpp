#include "widgets/line_edit_clear.h"

#include "widgets/toolkit_texts.h"

#include <QLineEdit>
#include <QToolButton>

namespace tw {

void enableClearButton(QLineEdit *field) {
    field->setClearButtonEnabled(true);
    // The clear button is the field's only button of its own (Qt makes it a
    // tool button child of the field).
    const QString name = toolkitText(ToolkitText::clear);
    for (QToolButton *button : field->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
}

} // namespace tw
