#pragma once

// A chat web view without a web engine: it records what the page asked of
// it and lets the test play the page's side (load events, handler calls,
// script results); and a chat runtime that makes such views, answers the
// engine check as the test says and counts its cache clears.

#include "common/completer.h"
#include "pages/chat/chat_runtime.h"
#include "pages/chat/chat_view.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tw::test {

class FakeChatView : public ChatView {
public:
    FakeChatView(ChatViewOptions options, ChatViewEvents events, QWidget *parent = nullptr)
        : options(std::move(options))
        , events(std::move(events))
        , m_widget(new QWidget(parent)) {
        m_widget->setObjectName(QStringLiteral("fakeChatView"));
    }
    ~FakeChatView() override { delete m_widget.data(); }

    QWidget *widget() override { return m_widget; }
    QObject *lifetime() override { return m_widget; }
    void load(const QUrl &url) override { loads.push_back(url); }
    void reload() override { ++reloads; }
    void runScript(const QString &body, std::function<void(const ScriptResult &)> done) override {
        scripts.push_back({body, std::move(done)});
    }
    void removeHandlers() override { handlersRemoved = true; }
    void dispose() override {
        disposed = true;
        m_widget->hide();
    }

    // The page's side.
    void finishLoad(const QUrl &url = QUrl(QStringLiteral("https://chat.example/"))) {
        if (events.loadFinished)
            events.loadFinished(url);
    }
    void failLoad(const QString &type = QStringLiteral("CONNECTION -105"),
                  const QString &description = QStringLiteral("no such host")) {
        if (events.loadError)
            events.loadError(type, description);
    }
    QJsonValue call(const QString &name, const QJsonArray &arguments = {}) {
        if (handlersRemoved || !options.handlers.contains(name) || !events.handlerCalled)
            return QJsonValue(QJsonValue::Undefined);
        return events.handlerCalled(name, arguments);
    }
    // Answers the oldest script still waiting; false when none waits.
    bool answerScript(const ScriptResult &result) {
        for (auto &s : scripts)
            if (s.done) {
                auto done = std::move(s.done);
                s.done = nullptr;
                done(result);
                return true;
            }
        return false;
    }
    int waitingScripts() const {
        int n = 0;
        for (const auto &s : scripts)
            n += s.done ? 1 : 0;
        return n;
    }

    struct Script {
        QString body;
        std::function<void(const ScriptResult &)> done;
    };
    ChatViewOptions options;
    ChatViewEvents events;
    std::vector<QUrl> loads;
    std::vector<Script> scripts;
    int reloads = 0;
    bool handlersRemoved = false;
    bool disposed = false;

private:
    QPointer<QWidget> m_widget;
};

// Makes fake views and keeps every one it made (the controller disposes
// them; the factory deletes them at the end).
struct FakeViewFactory {
    std::vector<std::unique_ptr<FakeChatView>> made;

    FakeChatView *last() const { return made.empty() ? nullptr : made.back().get(); }
    int count() const { return int(made.size()); }

    std::function<ChatView *(const QStringList &, const ChatViewEvents &)> factory() {
        return [this](const QStringList &handlers, const ChatViewEvents &events) -> ChatView * {
            ChatViewOptions options;
            options.handlers = handlers;
            made.push_back(std::make_unique<FakeChatView>(options, events));
            return made.back().get();
        };
    }
    std::function<ChatView *(const ChatViewOptions &, const ChatViewEvents &, QWidget *)>
    pageFactory() {
        return [this](const ChatViewOptions &options, const ChatViewEvents &events,
                      QWidget *parent) -> ChatView * {
            made.push_back(std::make_unique<FakeChatView>(options, events, parent));
            return made.back().get();
        };
    }
};

// The chat pages' runtime without a web engine.
class FakeChatRuntime : public ChatRuntime {
public:
    // What the engine check answers, and how often it was asked.
    bool runtime = true;
    int probes = 0;
    // While set, the check waits for the test to complete it (the engine
    // still loading).
    std::optional<Completer<bool>> held;
    int cacheClears = 0;
    ChatSettings chatSettings;
    // Makes the views (the factory's pageFactory() by default).
    std::function<ChatView *(const ChatViewOptions &, const ChatViewEvents &, QWidget *)> makeView;

    ChatSettings settings() const override { return chatSettings; }
    ChatView *createView(const ChatViewOptions &options, const ChatViewEvents &events,
                         QWidget *parent) override {
        return makeView ? makeView(options, events, parent) : nullptr;
    }
    void clearCaches() override { ++cacheClears; }
    void dropProfiles() override {}

protected:
    QCoro::Task<bool> probe() override {
        ++probes;
        if (held) {
            QCoro::Task<bool> waiting = held->future();
            co_return co_await waiting;
        }
        co_return runtime;
    }
};

} // namespace tw::test
