// KeepStack: a kept page returns with its state and scroll position, an
// unkept one is built anew.

#include "gallery.h"

#include "widgets/buttons.h"
#include "widgets/keep_stack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using namespace tw;

// Builds a page with two kinds of state to lose: the text in the note field and the scroll
// position. It runs as the builder for both entries of the stack, which differ only in name and in
// the keep flag.
QWidget *longPage(const QString &name, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setAccessibleName(name);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    auto *field = new QLineEdit;
    field->setAccessibleName(name + QStringLiteral(" note"));
    field->setPlaceholderText(QStringLiteral("Type here, switch away and back"));
    layout->addWidget(field);
    // Forty lines make the page long enough to scroll. The name is substituted before the number,
    // so it must not itself contain a marker such as "%2".
    for (int i = 1; i <= 40; ++i)
        layout->addWidget(new QLabel(QStringLiteral("%1 · line %2").arg(name).arg(i)));
    // The inner widget is handed over once its layout is filled, and the scroll area owns it from
    // then on.
    scroll->setWidget(inner);
    return scroll;
}

QWidget *keepStackPage(QWidget *parent) {
    auto *stack = new KeepStack;
    // The stack gets a builder, not a finished widget, so it can build a page again; the last
    // argument says whether the page is kept.
    stack->addPage(
        QStringLiteral("kept"), [](QWidget *p) { return longPage("Kept", p); }, true);
    stack->addPage(
        QStringLiteral("unkept"), [](QWidget *p) { return longPage("Not kept", p); }, false);
    // Pages are found by their string id, so the ids here and in the button handlers must equal
    // those given to addPage.
    stack->showPage(QStringLiteral("kept"));
    auto *kept = new TextButton(QStringLiteral("Kept page"));
    auto *unkept = new TextButton(QStringLiteral("Page that is not kept"));
    QObject::connect(kept, &QAbstractButton::clicked, stack,
                     [stack] { stack->showPage(QStringLiteral("kept")); });
    QObject::connect(unkept, &QAbstractButton::clicked, stack,
                     [stack] { stack->showPage(QStringLiteral("unkept")); });
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(kept);
    buttons->addWidget(unkept);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The stretch gives the stack all the height the button row leaves.
    column->addWidget(stack, 1);
    return gallery::framed(QStringLiteral("Keep stack"), body, parent);
}

TW_GALLERY_PAGE(keep_stack, 110, "Keep stack",
                [](tw::gallery::PageContext &context) { return keepStackPage(context.parent); });

} // namespace
