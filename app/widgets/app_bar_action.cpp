/*
 * Gives a control one shared handle by storing it in a small child object of the control, so a
 * later request returns the same pointer and comparison by identity works. The keeper dies with
 * its control; a handle still held elsewhere then answers null through its QPointer.
 */
#include "widgets/app_bar_action.h"

#include <QObject>
#include <QWidget>

#include <memory>

namespace tw {

namespace {
// Keeps a control's handle beside the control, found again by its name.
class AppBarActionKeeper : public QObject {
public:
    AppBarActionKeeper(QWidget *control, AppBarActionHandle handle)
        : QObject(control)
        , m_handle(std::move(handle)) {
        // Must match the name appBarAction() searches for, or each call would make a new handle.
        setObjectName(QStringLiteral("tw_app_bar_action"));
    }
    const AppBarActionHandle &handle() const { return m_handle; }

private:
    AppBarActionHandle m_handle;
};
} // namespace

AppBarAction::AppBarAction(QWidget *control)
    : m_control(control) {}

AppBarActionHandle appBarAction(QWidget *control) {
    if (!control)
        return {};
    // A deeper search could return the keeper of a control nested in this one.
    const auto keepers = control->findChildren<QObject *>(QStringLiteral("tw_app_bar_action"),
                                                          Qt::FindDirectChildrenOnly);
    // The keeper class has no Q_OBJECT, so dynamic_cast tells it from another child of that name.
    for (QObject *object : keepers)
        if (auto *keeper = dynamic_cast<AppBarActionKeeper *>(object))
            return keeper->handle();
    auto handle = std::make_shared<const AppBarAction>(control);
    // The control owns the keeper as its parent.
    new AppBarActionKeeper(control, handle);
    return handle;
}

QList<AppBarActionHandle> appBarActions(const QList<QWidget *> &controls) {
    QList<AppBarActionHandle> actions;
    actions.reserve(controls.size());
    // A null control still takes a place, as an empty handle; appBarControls() drops it.
    for (QWidget *control : controls)
        actions.append(appBarAction(control));
    return actions;
}

QList<QWidget *> appBarControls(const QList<AppBarActionHandle> &actions) {
    QList<QWidget *> controls;
    controls.reserve(actions.size());
    for (const AppBarActionHandle &action : actions)
        if (action && action->control())
            controls.append(action->control());
    return controls;
}

} // namespace tw
