// The list editor: key/value entries (hosts) as cards, with the add dialog.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/card.h"
#include "widgets/list_page.h"
#include "widgets/navigator.h"

#include <QPlainTextEdit>

namespace {

using namespace tw;

// The page plays the part of the list's owner: the editor reports a changed list, and the callback
// hands that list back to it as the new items.
QWidget *listEditorPage(QWidget *parent) {
    ListPage<KeyValueEntry>::Options options;
    options.title = QStringLiteral("Hosts");
    options.items = {{QStringLiteral("example.com"), QStringLiteral("93.184.216.34")},
                     {QStringLiteral("router.lan"), QStringLiteral("192.168.1.1")},
                     {QStringLiteral("*.test"), QStringLiteral("127.0.0.1")}};
    auto *page = new ListPage<KeyValueEntry>(options);
    // The callback is stored in the very page it uses. A guarded pointer turns null when the page
    // is destroyed, so a late call does nothing.
    QPointer<ListPage<KeyValueEntry>> guard(page);
    page->setOnChange([guard](const QList<KeyValueEntry> &items) {
        if (guard)
            guard->setItems(items);
    });
    return gallery::framed(QStringLiteral("Hosts"), page, parent);
}

// Finds the editor by its base type, which spares the shots the entry type of the template. The
// result is null if the page holds no such widget, and the shots use it without a check.
ListPageBase *editor(QWidget *page) {
    return page->findChild<ListPageBase *>();
}

// The first shot clicks the second card, so the sample list needs at least two entries.
TW_GALLERY_PAGE(
    list_editor, 105, "List editor",
    [](tw::gallery::PageContext &context) { return listEditorPage(context.parent); },
    gallery::Shot{QStringLiteral("edit"), [](QWidget *page) { editor(page)->cards()[1]->click(); }},
    gallery::Shot{QStringLiteral("empty-field"), [](QWidget *page) {
                      editor(page)->addButton()->click();
                      // Gives the dialog opened by the click time to appear before it is searched
                      // for.
                      gallery::settle(page->window());
                      // The search starts at the navigator's root, not at the page. The dialog is
                      // submitted with nothing typed, which is the case this shot is meant to
                      // show.
                      if (auto *dialog = Navigator::rootOf(page)->findChild<AddDialog *>())
                          dialog->submit();
                  }});

} // namespace
