// Sheets: the side sheet, the bottom sheet (mobile form) and the extend page.

#include "gallery.h"

#include "base/process_wide.h"
#include "l10n/app_localizations.h"
#include "widgets/base_navigator.h"
#include "widgets/buttons.h"
#include "widgets/sheets.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace tw;

// Opens overlays over a framed page, from its buttons and from the shots alike: both go through
// openSide, openBottom and openExtend, so a shot shows what a click would. Every opening builds a
// new body, with choices() for the two sheets and extendBody() for the extend page, so a selection
// is not carried over to the next opening by these functions. The sheets' results are dropped.
QWidget *choices() {
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 8, 16, 16);
    // The layout makes the radio buttons children of the same box, which is what makes them
    // exclude one another. None is checked at first.
    for (const QString &name : {appLocalizations().text("rule"), appLocalizations().text("global"),
                                appLocalizations().text("direct")})
        layout->addWidget(new QRadioButton(name));
    layout->addWidget(new QCheckBox(appLocalizations().auto_()));
    auto *done = new TextButton(appLocalizations().confirm());
    // The box is the connection's context object, so the captured pointer is not used once the box
    // is destroyed. The true matches the bool that the sheet is opened with.
    QObject::connect(done, &QAbstractButton::clicked, box, [box] { closeRoute(box, true); });
    layout->addWidget(done, 0, Qt::AlignTrailing);
    layout->addStretch(1);
    return box;
}

QWidget *extendBody() {
    return gallery::column({new QLabel(QStringLiteral("An extend page keeps its state.")),
                            new QCheckBox(appLocalizations().auto_())});
}

void openSide(QWidget *from) {
    // The task is not awaited: dropping it at the end of the function does not cancel the
    // coroutine, so the sheet stays open.
    QCoro::Task<std::optional<bool>> ignored =
        showSheet<bool>(from, choices(), appLocalizations().settings());
}

void openBottom(QWidget *from, std::optional<SheetSnaps> snaps = std::nullopt) {
    // Must be declared before showSheet is called, so that the mobile mode is already in place
    // then. As a local it ends when this function returns, not when the sheet closes.
    const ProcessWideInstance<ViewModeSource> mobile([] { return ViewMode::mobile; });
    QCoro::Task<std::optional<bool>> ignored =
        showSheet<bool>(from, choices(), appLocalizations().settings(), true, 320, snaps);
}

void openExtend(QWidget *from, bool blur, bool scaffold) {
    showExtendPage(from, extendBody(), appLocalizations().general(), std::nullopt, blur, scaffold);
}

QWidget *sheetsPage(QWidget *parent) {
    auto *side = new FilledButton(QStringLiteral("Side sheet"));
    auto *bottom = new FilledButton(QStringLiteral("Bottom sheet"));
    auto *snapping = new TextButton(QStringLiteral("Bottom sheet dragged between 50, 85 and 95 %"));
    auto *extend = new FilledButton(QStringLiteral("Extend page"));
    auto *plain = new TextButton(QStringLiteral("Extend page, no blur, with back button"));
    auto *frame = gallery::framed(QStringLiteral("Sheets"),
                                  gallery::column({side, bottom, snapping, extend, plain}), parent);
    QObject::connect(side, &QAbstractButton::clicked, frame, [frame] { openSide(frame); });
    QObject::connect(bottom, &QAbstractButton::clicked, frame, [frame] { openBottom(frame); });
    // SheetSnaps{} takes the default snap points, while the plain bottom sheet passes none. The
    // percentages in the button's label are fixed text and have to follow those defaults.
    QObject::connect(snapping, &QAbstractButton::clicked, frame,
                     [frame] { openBottom(frame, SheetSnaps{}); });
    QObject::connect(extend, &QAbstractButton::clicked, frame,
                     [frame] { openExtend(frame, true, false); });
    // The two flags are blur, then scaffold; this button swaps both values of the one above.
    QObject::connect(plain, &QAbstractButton::clicked, frame,
                     [frame] { openExtend(frame, false, true); });
    return frame;
}

TW_GALLERY_PAGE(
    sheets, 70, "Sheets",
    [](tw::gallery::PageContext &context) { return sheetsPage(context.parent); },
    gallery::Shot{QStringLiteral("side"), [](QWidget *page) { openSide(page); }},
    gallery::Shot{QStringLiteral("bottom"), [](QWidget *page) { openBottom(page); }},
    gallery::Shot{QStringLiteral("bottom-snapping"),
                  [](QWidget *page) { openBottom(page, SheetSnaps{}); }},
    gallery::Shot{QStringLiteral("extend"), [](QWidget *page) { openExtend(page, true, false); }});

} // namespace
