#pragma once

// Platform-neutral questions and actions: the operating system's major
// version, whether the engine can run with raised rights (the helper service
// runs and answers), arranging that it can, hiding and ending the app.

#include "enum/enums.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>

namespace tw {

class Windows;

class System : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The Windows operations; null where there are none (Linux).
        Windows *windows = nullptr;
        // Without Windows operations: whether a helper service answers.
        std::function<QCoro::Task<bool>()> pingHelper;
        std::function<void()> hideWindow;  // Window.hide
        std::function<void()> closeWindow; // Window.close
    };

    System(QObject *parent = nullptr); // this process's hooks
    explicit System(Hooks hooks, QObject *parent = nullptr);

    // The operating system's major version number.
    int version() const;
    [[nodiscard]] QCoro::Task<bool> checkIsAdmin();
    [[nodiscard]] QCoro::Task<AuthorizeCode> authorizeCore();
    void back();
    void exit();

    void setWindowHooks(std::function<void()> hide, std::function<void()> close);

private:
    Hooks m_hooks;
};

// The one instance, made by the composition root (see base/process_wide.h).
System &system();

} // namespace tw
