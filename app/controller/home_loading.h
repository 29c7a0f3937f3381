#pragma once

// The home frame's loading run: the indicator shows while the work runs; a
// failure is shown in the message dialog (titled with the catalogue's "tip"
// unless another title is given, the failure's text as its body, not
// awaited) and the run ends without a result. Overlapping runs share the one
// indicator, which goes off when the last of them ends.

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tw {

class AppUi;

class HomeLoading : public QObject {
    Q_OBJECT
public:
    HomeLoading(AppUi &ui, QObject *parent)
        : QObject(parent)
        , m_ui(ui) {}

    // True when the work succeeded.
    [[nodiscard]] QCoro::Task<bool> run(QCoro::Task<void> work,
                                        std::optional<QString> title = std::nullopt);
    template <class T>
    [[nodiscard]] QCoro::Task<std::optional<T>> runFor(QCoro::Task<T> work,
                                                       std::optional<QString> title = std::nullopt);

    // The indicator alone: a failure passes to the caller unshown.
    [[nodiscard]] QCoro::Task<void> indicate(QCoro::Task<void> work);

    // The failure dialog alone (not awaited).
    void showFailure(const std::optional<QString> &title, const QString &text);

    bool isLoading() const { return m_active > 0; }

private:
    void begin();
    void end();

    AppUi &m_ui;
    int m_active = 0;
};

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>> HomeLoading::runFor(QCoro::Task<T> work,
                                                                std::optional<QString> title) {
    std::optional<T> result;
    auto keep = [](QCoro::Task<T> task, std::optional<T> *out) -> QCoro::Task<void> {
        out->emplace(co_await task);
    };
    QCoro::Task<bool> done = run(keep(std::move(work), &result), std::move(title));
    co_await done;
    co_return result;
}

} // namespace tw
