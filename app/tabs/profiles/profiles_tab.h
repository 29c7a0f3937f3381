#pragma once

// The profiles page: the stored profiles as cards in floor(width / 350)
// columns (at least one); a tap makes a profile current. Its actions sync
// every URL profile (one message gathers every failure) and sort the list
// (only Confirm changes the order); its floating button adds a profile.
// The home frame opens it as an extend page (ShellUi::toProfiles), after an
// import too.

#include "pages/screen_context.h"
#include "tabs/profiles/add_profile.h"
#include "tabs/profiles/edit_profile.h"
#include "tabs/profiles/profiles_controller.h"
#include "widgets/page_contract.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <memory>

class QScrollArea;
class QStackedLayout;

namespace tw {

class Grid;
class IconButton;
class FloatingButton;
class NullStatus;
class ProfileItem;
struct ProfilesSelectorState;

class ProfilesTab : public QWidget, public PageContract {
    Q_OBJECT
public:
    // The actions' parts, what the page reaches itself (the file dialogs an
    // export is saved through, the store, the controller for the order) and
    // the parts of the pages it opens.
    struct Parts {
        ProfilesController::Parts profiles;
        Picker *picker = nullptr;
        AppStore *store = nullptr;
        AppController *controller = nullptr;
        AddProfile::Parts add;
        EditProfile::Parts edit;

        Parts(const ScreenContext &context)
            : profiles(context)
            , picker(context.picker)
            , store(context.store)
            , controller(context.controller)
            , add(context)
            , edit(context) {}
    };

    explicit ProfilesTab(const Parts &parts, QWidget *parent = nullptr);
    ~ProfilesTab() override;

    QList<QWidget *> actions() const override;
    QWidget *floatingActionButton() const override;

    IconButton *syncButton() const { return m_sync; }
    IconButton *sortButton() const { return m_sort; }
    FloatingButton *addButton() const { return m_add; }
    bool isEmptyShown() const;
    QList<ProfileItem *> items() const;
    int columns() const { return m_columns; }

    // The actions, as their controls run them (the controller's).
    [[nodiscard]] QCoro::Task<void> updateProfile(Profile profile);
    [[nodiscard]] QCoro::Task<void> exportFile(Profile profile);
    [[nodiscard]] QCoro::Task<void> deleteProfile(Profile profile);
    [[nodiscard]] QCoro::Task<void> syncAll();
    void showSortSheet();
    void showAddPage();
    void showEditPage(const Profile &profile);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showState(const ProfilesSelectorState &state);
    int columnsForWidth() const;

    AppStore *m_store;
    AppController *m_app;
    AddProfile::Parts m_addParts;
    EditProfile::Parts m_editParts;
    ProfilesController *m_controller = nullptr;
    QStackedLayout *m_stack;
    NullStatus *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_gridHost = nullptr;
    Grid *m_grid = nullptr;
    IconButton *m_sync;
    IconButton *m_sort;
    FloatingButton *m_add;
    int m_columns = 1;
    // The window's count (the state's); the page's own width may allow fewer.
    int m_windowColumns = 1;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace tw
