#pragma once

// A full page for editing a configuration text: the title in the app bar,
// undo, redo and (when the caller gave a save action) save. It stores
// nothing itself: the save action gets the text, and a leave check decides
// whether the page may close. The route "/editor" opens it with the title
// "编辑器", an empty text and neither.
//
//     EditorPage::Options options{label, text, onSave, leaveCheck};
//     auto *page = new EditorPage(parts.editor, std::move(options));
//     auto result = co_await navigator->push<QString>(std::make_unique<CommonRoute>(page));

#include "pages/screen_context.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>

namespace tw {

class CodeEditor;
class FindBar;
class IconButton;
class LeaveGuard;

class EditorPage : public QWidget {
    Q_OBJECT
public:
    using SaveAction = std::function<QCoro::Task<void>(QWidget *page, QString text)>;
    using LeaveCheck = std::function<QCoro::Task<bool>(QWidget *page, QString text)>;

    struct Options {
        QString title;
        QString content;
        SaveAction onSave;
        LeaveCheck leaveCheck;
    };

    static constexpr const char *kRouteTitle = "编辑器";

    // The page reaches nothing outside itself: what it does with the text is
    // the caller's save action and leave check.
    struct Parts {
        Parts(const ScreenContext &) {}
    };

    EditorPage(const Parts &parts, Options options, QWidget *parent = nullptr);
    ~EditorPage() override;

    QString title() const { return m_options.title; }
    // The text as the customer left it, in the given text's own characters
    // and line ends: the given text itself until it is edited.
    QString text() const;
    // Whether the text differs from the one given (an undo back to it is no
    // edit).
    bool isEdited() const;
    CodeEditor *editor() const { return m_editor; }
    FindBar *findBar() const { return m_find; }
    IconButton *undoButton() const { return m_undo; }
    IconButton *redoButton() const { return m_redo; }
    // None without a save action.
    IconButton *saveButton() const { return m_save; }

    // What a back request does: closes at once without a leave check, else
    // closes only when the check answers true.
    void requestLeave();

private:
    [[nodiscard]] QCoro::Task<void> leave();
    [[nodiscard]] QCoro::Task<void> save();
    void updateButtons();

    Options m_options;
    CodeEditor *m_editor;
    FindBar *m_find;
    IconButton *m_undo;
    IconButton *m_redo;
    IconButton *m_save = nullptr;
    LeaveGuard *m_guard;
    // What the document held once the given text was set.
    QString m_openedText;
    // The given text's line break, which an edited text is written with.
    QString m_lineBreak;
};

} // namespace tw
