#pragma once

// A recording stand-in for the window around the controller: every call is
// kept in order in `events`, answers are scripted.

#include "common/completer.h"
#include "controller/app_ui.h"
#include "models/view_state.h"

#include <QStringList>

#include <stdexcept>

namespace tw::test {

class FakeUi : public AppUi {
public:
    struct Message {
        QString title;
        QString text;
        // The run of the text shown as a link.
        QString link;
    };

    // Scripted answers.
    bool homeShown = true;
    bool windowVisible = true;
    std::optional<bool> messageAnswer = true;
    std::optional<PickedFile> pickedFile;
    QString pickFailure; // non-empty: pickFile throws this text

    // What happened, in order: "loading on", "loading off", "message",
    // "notice", "notifier", "pop", "toProfiles", "page <index>[ animated]", "pickFile",
    // "showWindow", "hideWindow", "tray", "autoCheckUpdate", "exit", "checkUpdate", "exportLogs",
    // "listenLinks", "updateOffer".
    QStringList events;
    QList<Message> messages;
    QStringList notifiers;
    QList<TrayState> trays;
    QList<std::pair<std::optional<Json>, bool>> updateOffers;
    QList<QStringList> exportedLogs;
    bool exportAnswer = true;
    QString exportFailure; // non-empty: exportLogLines throws this text
    // When set, the export waits until the test completes it.
    std::optional<Completer<bool>> exportWaits;
    // When set, the update check runs this (a page's test scripts its answer).
    std::function<QCoro::Task<void>()> updateCheck;
    // Moves the test's page view, when it has one.
    std::function<void(int index, bool animate)> movePage;
    // The listener of the last listenForAppLinks call.
    std::function<void(const QString &)> linkListener;

    bool isHomeShown() const override { return homeShown; }
    void setHomeLoading(bool loading) override {
        events << (loading ? QStringLiteral("loading on") : QStringLiteral("loading off"));
    }
    QCoro::Task<std::optional<bool>> showMessage(QString title, QString message,
                                                 std::optional<QString>, QString link) override {
        events << QStringLiteral("message");
        messages.append({title, message, link});
        co_return messageAnswer;
    }
    QCoro::Task<void> showNotice(QString title, QString message) override {
        events << QStringLiteral("notice");
        messages.append({title, message, {}});
        co_return;
    }
    void showNotifier(const QString &text) override {
        events << QStringLiteral("notifier");
        notifiers << text;
    }
    void popToFirstRoute() override { events << QStringLiteral("pop"); }
    void toProfiles() override { events << QStringLiteral("toProfiles"); }
    void movePageView(int index, bool animate) override {
        events << QStringLiteral("page %1%2").arg(index).arg(animate ? " animated" : "");
        if (movePage)
            movePage(index, animate);
    }
    QCoro::Task<std::optional<PickedFile>> pickFile() override {
        events << QStringLiteral("pickFile");
        if (!pickFailure.isEmpty())
            throw std::runtime_error(pickFailure.toStdString());
        co_return pickedFile;
    }
    bool isWindowVisible() const override { return windowVisible; }
    void showWindow() override {
        events << QStringLiteral("showWindow");
        windowVisible = true;
    }
    void hideWindow() override {
        events << QStringLiteral("hideWindow");
        windowVisible = false;
    }
    void updateTray(const TrayState &state) override {
        events << QStringLiteral("tray");
        trays.append(state);
    }
    QCoro::Task<void> autoCheckUpdate() override {
        events << QStringLiteral("autoCheckUpdate");
        co_return;
    }
    QCoro::Task<void> handleExit() override {
        events << QStringLiteral("exit");
        co_return;
    }
    QCoro::Task<void> checkUpdate() override {
        events << QStringLiteral("checkUpdate");
        if (updateCheck) {
            QCoro::Task<void> checking = updateCheck();
            co_await checking;
        }
    }
    QCoro::Task<void> checkUpdateResultHandle(std::optional<Json> data, bool handleError) override {
        events << QStringLiteral("updateOffer");
        updateOffers.append({std::move(data), handleError});
        co_return;
    }
    QCoro::Task<bool> exportLogLines(QStringList lines) override {
        events << QStringLiteral("exportLogs");
        exportedLogs.append(lines);
        if (!exportFailure.isEmpty())
            throw std::runtime_error(exportFailure.toStdString());
        if (exportWaits) {
            const Completer<bool> waits = *exportWaits;
            auto waiting = waits.future();
            co_return co_await waiting;
        }
        co_return exportAnswer;
    }
    void listenForAppLinks(std::function<void(const QString &)> onInstallConfig) override {
        events << QStringLiteral("listenLinks");
        linkListener = std::move(onInstallConfig);
    }

    int count(const QString &event) const { return int(events.count(event)); }
};

} // namespace tw::test
