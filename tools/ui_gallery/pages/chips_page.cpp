// Chips: action chips (with and without an icon) and delete chips.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/chip.h"
#include "widgets/flow_layout.h"

#include <QLabel>

namespace {

using namespace tw;

// Builds the chips and wires each one to the given label, which the caller must create first and
// keep alive as long as the chips.
QWidget *chips(QLabel *status) {
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, 8, 8);
    // A callback factory: each call returns a closure with its own copy of the text. The copy is
    // needed because the closure runs long after report has returned. For example, report("edit")
    // gives a callback that later writes "edit", whatever the localized chip label says.
    auto report = [status](const QString &text) {
        return [status, text] { status->setText(text); };
    };
    flow->addWidget(new CommonChip(appLocalizations().edit(), report("edit"), ChipType::action,
                                   QStringLiteral("edit")));
    flow->addWidget(new CommonChip(appLocalizations().upload(), report("upload"), ChipType::action,
                                   QStringLiteral("upload")));
    flow->addWidget(new CommonChip(appLocalizations().sync(), report("sync"), ChipType::action,
                                   QStringLiteral("sync")));
    flow->addWidget(new CommonChip(QStringLiteral("DIRECT"), report("DIRECT"), ChipType::action));
    // The keywords are decoded as UTF-8 because one of them is not ASCII. Pressing a delete chip
    // only reports, for instance "delete example.com"; the callback removes nothing from the flow.
    for (const char *keyword : {"example.com", "192.168.1.10", "香港 01"})
        flow->addWidget(new CommonChip(
            QString::fromUtf8(keyword),
            report(QStringLiteral("delete ") + QString::fromUtf8(keyword)), ChipType::delete_));
    return box;
}

TW_GALLERY_PAGE(chips, 40, "Chips", [](tw::gallery::PageContext &context) {
    auto *status = new QLabel(QStringLiteral("—"));
    return gallery::framed(QStringLiteral("Chips"), gallery::column({chips(status), status}),
                           context.parent);
});

} // namespace
