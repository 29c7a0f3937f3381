/*
 * Shows the profiles as a grid of cards, or a notice when there are none, and connects the page's
 * buttons and card menus to the actions behind them. Each new state from the store's derived
 * selector goes through showState, which builds the grid anew instead of changing single cards.
 * Card actions either write to the store, open a page, or start a task of the ProfilesController,
 * which shows its questions and results through functions set up in the constructor. The column
 * count is kept apart from that state, as it also follows the page's own width.
 */
#include "tabs/profiles/profiles_tab.h"

#include "common/error_text.h"
#include "controller/app_controller.h"
#include "controller/controller_deps.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/view_state.h"
#include "providers/app_store.h"
#include "providers/derived_rules.h"
#include "providers/derived_states.h"
#include "tabs/profiles/add_profile.h"
#include "tabs/profiles/edit_profile.h"
#include "tabs/profiles/profile_item.h"
#include "tabs/profiles/profile_rules.h"
#include "tabs/profiles/profiles_controller.h"
#include "tabs/profiles/profiles_sort_sheet.h"
#include "ui_support/picker.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/grid.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/safe_run.h"
#include "widgets/scaffold.h"
#include "widgets/scroll.h"
#include "widgets/setting_text_card.h"
#include "widgets/sheets.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tw {

// Keeps the subscription for as long as the page lives.
struct ProfilesTab::Watch {
    reactive::Subscription profiles;
};

ProfilesTab::ProfilesTab(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_app(parts.controller)
    , m_addParts(parts.add)
    , m_editParts(parts.edit)
    , m_stack(new QStackedLayout(this))
    , m_empty(new NullStatus(appLocalizations().nullProfileDesc(), this))
    , m_scroll(new QScrollArea(this))
    , m_sync(new IconButton(QStringLiteral("sync"), appLocalizations().sync(), this))
    , m_sort(new IconButton(QStringLiteral("sort"), appLocalizations().profilesSort(), this))
    , m_add(new FloatingButton(QStringLiteral("add"), appLocalizations().addProfile(), this))
    , m_watch(std::make_unique<Watch>()) {
    setAccessibleName(appLocalizations().profile());
    QPointer<ProfilesTab> self(this);
    ProfilesController::Window window;
    // The functions that capture `this` are called before the controller first waits, or after it
    // has found itself still alive.
    window.ask = [this](const QString &text) {
        return showMessage(this, text, appLocalizations().tip());
    };
    window.tell = [this](const QString &text) {
        return showNotice(this, text, appLocalizations().tip());
    };
    // Unlike the others this one uses `self`: updateProfile keeps its own copy of the functions
    // and may report after the page is gone, when self.data() is null.
    window.report = [self](std::exception_ptr failure) {
        reportSafeRunFailure(self.data(), failure, SafeRunOptions{.silence = false});
    };
    Picker *files = parts.picker;
    window.save = [files](QString name, QByteArray bytes) {
        return files->saveFile(std::move(name), std::move(bytes));
    };
    // Not a coroutine itself: it picks who runs the export and returns that task. The surrounding
    // scaffold is looked up at each export; a page without one runs the export through safeRun.
    window.runShown = [this](QCoro::Task<bool> work) -> QCoro::Task<std::optional<bool>> {
        if (CommonScaffold *frame = commonScaffoldState(this))
            return frame->loadingRun(std::move(work), appLocalizations().tip());
        return safeRun(this, std::move(work), SafeRunOptions{.silence = false});
    };
    window.exported = [this] { showNotifier(this, appLocalizations().exportSuccess()); };
    m_controller = new ProfilesController(parts.profiles, std::move(window), this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    CommonScrollBar::attach(m_scroll);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);
    // These buttons are in none of the page's layouts; actions() and floatingActionButton() hand
    // them out to be placed. Until then they would lie over the page's content.
    m_sync->hide();
    m_sort->hide();
    m_add->hide();

    connect(m_sync, &QAbstractButton::clicked, this,
            [this] { spawnLogged(syncAll(), QStringLiteral("syncing profiles")); });
    connect(m_sort, &QAbstractButton::clicked, this, &ProfilesTab::showSortSheet);
    connect(m_add, &QAbstractButton::clicked, this, &ProfilesTab::showAddPage);

    auto &selector = m_store->derived().profilesSelectorState();
    m_watch->profiles =
        selector.subscribe([this](const ProfilesSelectorState &next) { showState(next); });
    // Draws the page from the state at hand; the subscription serves the ones that follow.
    showState(selector.get());
}

// Defined here, where Watch is a complete type, as deleting it through its smart pointer requires.
ProfilesTab::~ProfilesTab() = default;

QList<QWidget *> ProfilesTab::actions() const {
    // In a side sheet the sheet's own close stands beside these.
    return {m_sync, m_sort};
}

QWidget *ProfilesTab::floatingActionButton() const {
    return m_add;
}

void ProfilesTab::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Runs each time the page is shown, not just the first time.
    initPageState(this);
}

// The state counts columns by the window's width; in a side sheet the page is
// much narrower, so its own width bounds them (350 px a card).
int ProfilesTab::columnsForWidth() const {
    // A page that has no width yet goes by the window's count. With 3 columns for the window and 1
    // for the page's own width, the result is 1; it never falls below 1.
    const int own = width() > 0 ? rules::profilesColumns(width()) : m_windowColumns;
    return std::max(1, std::min(m_windowColumns, own));
}

void ProfilesTab::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int columns = columnsForWidth();
    // Resizing sends many events, and the grid is touched only when the count really changes.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // There is no grid before the first state that has profiles.
    if (m_grid)
        m_grid->setCrossAxisCount(columns);
}

bool ProfilesTab::isEmptyShown() const {
    return m_stack->currentWidget() == m_empty;
}

// Finds the cards as direct children of the latest grid's box, so cards of an earlier build that
// still await deletion are not among them.
QList<ProfileItem *> ProfilesTab::items() const {
    return m_gridHost ? m_gridHost->findChildren<ProfileItem *>(Qt::FindDirectChildrenOnly)
                      : QList<ProfileItem *>{};
}

void ProfilesTab::showState(const ProfilesSelectorState &state) {
    // Only the visible page changes here; a grid built earlier stays in the scroll area until the
    // next state with profiles replaces it.
    if (state.profiles.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // Set before columnsForWidth, which reads it.
    m_windowColumns = std::max(1, state.columns);
    m_columns = columnsForWidth();
    auto *host = new QWidget;
    auto *outer = new QVBoxLayout(host);
    outer->setContentsMargins(16, 16, 16, 88);
    auto *gridBox = new QWidget(host);
    m_grid = new Grid(GridSettings{m_columns, 16, 16}, gridBox);
    outer->addWidget(gridBox);
    outer->addStretch(1);
    ProfileItem::Actions actions;
    // Writes the choice to the store and leaves the cards alone; a card is given its selection
    // from state.currentProfileId when it is built.
    actions.onChanged = [this](const QString &id) {
        m_store->currentProfileId().set(std::optional<QString>(id));
    };
    actions.edit = [this](const Profile &profile) { showEditPage(profile); };
    actions.sync = [this](const Profile &profile) {
        spawnLogged(updateProfile(profile), QStringLiteral("syncing profiles"));
    };
    actions.exportFile = [this](const Profile &profile) {
        spawnLogged(exportFile(profile), QStringLiteral("exporting a profile"));
    };
    actions.remove = [this](const Profile &profile) {
        spawnLogged(deleteProfile(profile), QStringLiteral("deleting a profile"));
    };
    // Each card gets its own copy of the actions, so they need not outlive this method.
    for (const Profile &profile : state.profiles) {
        auto *item = new ProfileItem(profile, state.currentProfileId, actions, gridBox);
        m_grid->addWidget(item, 1);
    }
    m_gridHost = gridBox;
    // Taken out first because setWidget would delete the old content at once. A tap on a card can
    // lead here through the store while that card's handler is still running, so the old cards
    // must last until control is back in the event loop.
    QWidget *previous = m_scroll->takeWidget();
    m_scroll->setWidget(host);
    if (previous)
        previous->deleteLater();
    m_stack->setCurrentWidget(m_scroll);
}

// This and the three methods below return the controller's task itself, so an exception reaches
// whoever awaits it unchanged.
QCoro::Task<void> ProfilesTab::updateProfile(Profile profile) {
    return m_controller->updateProfile(std::move(profile));
}

QCoro::Task<void> ProfilesTab::exportFile(Profile profile) {
    return m_controller->exportFile(std::move(profile));
}

QCoro::Task<void> ProfilesTab::deleteProfile(Profile profile) {
    return m_controller->deleteProfile(std::move(profile));
}

QCoro::Task<void> ProfilesTab::syncAll() {
    return m_controller->syncAll();
}

void ProfilesTab::showSortSheet() {
    // The sheet's callback holds a QPointer, not the page, so Confirm depends only on the
    // controller still being there.
    QPointer<AppController> controller(m_app);
    QWidget *sheet = makeProfilesSortSheet(m_store->config().profiles,
                                           [controller](const QList<Profile> &order) {
                                               if (controller)
                                                   controller->setProfiles(order);
                                           });
    // The sheet's own result is not needed, as the new order arrives through the callback.
    spawnLogged(ignoringResult(showSheet<bool>(
                    this, sheet, [] { return appLocalizations().profilesSort(); }, true, 320)),
                QStringLiteral("the profile order sheet"));
}

void ProfilesTab::showAddPage() {
    showExtendPage(this, new AddProfile(m_addParts),
                   [] { return appLocalizations().addProfile(); });
}

// Builds a new page at each opening, which starts from the profile passed in and not from an
// earlier edit.
void ProfilesTab::showEditPage(const Profile &profile) {
    showExtendPage(this, new EditProfile(m_editParts, profile),
                   [] { return appLocalizations().editProfile(); });
}

} // namespace tw
