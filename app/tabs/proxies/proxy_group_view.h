#pragma once

// One page of the proxies view: the cards of one group in a grid of the
// state's columns, sorted as the proxies style says, without DIRECT and
// REJECT. It brings back its saved scroll offset once and reports every
// scroll. Keyboard: arrows move between cards, Enter or Space chooses,
// Shift+Enter tests the card.

#include "models/view_state.h"

#include <QListView>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tw {

class ProxySelection;
class AppStore;
class ProxyCardDelegate;
class ProxyGroupController;
class ProxyGroupModel;

class ProxyGroupView : public QListView {
    Q_OBJECT
public:
    // Room below the last row, inside what scrolls: the last cards clear the
    // status strip the server sheet lays over the page's bottom.
    static constexpr int kBottomPadding = 96;

    struct Options {
        QString groupName;
        std::optional<double> initialOffset;
        std::function<void(double offset)> onScroll;
    };

    ProxyGroupView(AppStore &store, ProxySelection &controller, Options options,
                   QWidget *parent = nullptr);
    ~ProxyGroupView() override;

    void doItemsLayout() override;

    const QString &groupName() const { return m_options.groupName; }
    ProxyGroupModel *groupModel() const { return m_model; }
    ProxyCardDelegate *cardDelegate() const { return m_delegate; }
    // Whether the saved offset has been applied (it is applied at most once).
    bool restored() const { return m_restored; }

    // The card's actions, as a tap and the keyboard run them.
    void choose(const QModelIndex &index);
    void testOne(const QModelIndex &index);

    // The members shown for a group state: sorted, DIRECT and REJECT left out.
    static QList<Proxy> withoutBuiltIns(const QList<Proxy> &sorted);

signals:
    // The cards were laid out anew (after a sort).
    void cardsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void updateGeometries() override;

private:
    void showState(const ProxyGroupSelectorState &state);
    void showSorted(const ProxyGroupSelectorState &state, const QList<Proxy> &sorted);
    void applyGrid();
    void restoreOffset();

    AppStore &m_store;
    ProxySelection &m_controller;
    ProxyGroupController *m_grid;
    Options m_options;
    ProxyGroupModel *m_model;
    ProxyCardDelegate *m_delegate;
    QTimer *m_spinner;
    // Where the spinners of cards under test are in their turn (0 to 1).
    double m_spinnerPhase = 0;
    int m_columns = 1;
    bool m_restored = false;
    bool m_stale = false;
    bool m_layoutOnShow = false;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace tw
