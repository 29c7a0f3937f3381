#pragma once

// The frame of every page: an app bar 56 high (title, the page's actions, an
// optional search mode), a thin loading bar along its lower edge, a row of
// keyword chips above the content, the content, a slot for one floating
// action button, an optional bottom navigation bar and an optional side
// navigation at the start edge.
//
// Pages never build an app bar: they hand their actions, button and search
// handlers to the nearest frame (commonScaffoldState(), or the page contract
// in page_contract.h). Changing the title resets what belongs to the page
// (actions, button, search, keywords, keyword callback) but not the loading
// bar. Controls a page hands over stay the page's: the frame shows them and
// gives them back (hidden, to their old parent) when they are replaced.

#include "common/error_text.h"
#include "log/common_print.h"
#include "models/view_state.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace tw {

class FadeBox;
class FadeScaleBox;
class FlowLayout;
class IconButton;
class LinearProgress;

using KeywordsHandler = std::function<void(const QStringList &keywords)>;

class CommonScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAppBarHeight = 56;

    struct Options {
        QWidget *body = nullptr;
        QWidget *bottomNavigationBar = nullptr;
        QWidget *sideNavigation = nullptr;
        QString title;
        QWidget *leading = nullptr;
        // The frame's own actions, shown while the page has given none.
        std::optional<QList<QWidget *>> actions;
        // Shown after whatever the page gives (a side page's close button).
        QList<QWidget *> closingActions;
        bool automaticallyImplyLeading = true;
    };

    explicit CommonScaffold(const Options &options, QWidget *parent = nullptr);
    ~CommonScaffold() override;

    // A frame whose leading control is a back button that calls `onBack`,
    // without implied leading, actions or navigation.
    static CommonScaffold *open(QWidget *body, const QString &title, std::function<void()> onBack,
                                QWidget *parent = nullptr);

    QString title() const { return m_title; }
    // A different title resets the page's part of the frame.
    void setTitle(const QString &title);
    // The same page under a new name (a change of language): unlike
    // setTitle, what the page handed over stays.
    void retitle(const QString &title);
    QWidget *body() const { return m_body; }

    // The page's part.
    const CommonAppBarState &appBarState() const { return m_appBarState; }
    void setActions(const QList<QWidget *> &actions);
    void setOnSearch(SearchHandlerHandle onSearch);
    void setOnSearch(SearchHandler onSearch);
    QWidget *floatingActionButton() const { return m_floatingActionButton; }
    void setFloatingActionButton(QWidget *button);
    void setOnKeywordsUpdate(KeywordsHandler handler) { m_onKeywordsUpdate = std::move(handler); }
    bool hasOnKeywordsUpdate() const { return bool(m_onKeywordsUpdate); }

    QStringList keywords() const { return m_keywords; }
    // Adds a keyword unless an equal one is there.
    void addKeyword(const QString &keyword);

    // The loading bar shows while a run of loadingRun is under way or the
    // outside flag is set (work the frame does not run itself, such as the
    // controller's applies on the home frame).
    bool isLoading() const { return m_loading || m_outsideLoading; }
    void setOutsideLoading(bool loading);
    bool isSearching() const { return m_appBarState.searching; }
    QString searchText() const;

    // Runs the task under the loading bar: its result, or none when it
    // failed; a failure is shown in a message dialog (title `title`, else
    // the catalogue's `tip`) and logged, and never reaches the caller. One
    // flag: when two runs overlap, the first to end hides the bar.
    template <class T>
    [[nodiscard]] QCoro::Task<std::optional<T>>
    loadingRun(QCoro::Task<T> task, std::optional<QString> title = std::nullopt);
    // For tasks without a result: true when the task succeeded.
    [[nodiscard]] QCoro::Task<bool> loadingRun(QCoro::Task<void> task,
                                               std::optional<QString> title = std::nullopt);

    // Search mode, as the bar's controls drive it.
    void enterSearching();
    void exitSearching(); // clears the field (telling onSearch), then leaves
    void clearSearch();   // with text: clears it; on an empty field: leaves
    void deleteKeyword(const QString &keyword);

    // The controls, for tests and keyboard walks.
    QLineEdit *searchField() const { return m_searchField; }
    IconButton *searchButton() const { return m_searchButton; }
    QList<QWidget *> shownActions() const { return m_shownActions; }
    QWidget *keywordArea() const { return m_keywordArea; }
    QWidget *loadingBar() const;
    QWidget *leadingControl() const { return m_leadingShown; }

signals:
    void appBarStateChanged();
    void floatingActionButtonChanged();
    void keywordsChanged(const QStringList &keywords);
    void loadingChanged(bool loading);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setAppBarState(const CommonAppBarState &state);
    void setLoading(bool loading);
    void showLoading(bool wasLoading);
    void setKeywords(const QStringList &keywords);
    void rebuildAppBar();
    void rebuildKeywords();
    void placeFloatingButton();
    void updateImpliedLeading();
    void lend(QWidget *widget);
    void giveBack(QWidget *widget);
    void reportFailure(const QString &message, const std::optional<QString> &title);

    QString m_title;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_leading;
    QList<QWidget *> m_ownActions;
    QList<QWidget *> m_closingActions;
    bool m_hasOwnActions = false;
    bool m_impliesLeading = true;

    CommonAppBarState m_appBarState;
    QPointer<QWidget> m_floatingActionButton;
    QStringList m_keywords;
    bool m_loading = false;
    bool m_outsideLoading = false;
    KeywordsHandler m_onKeywordsUpdate;

    QWidget *m_frame = nullptr;
    QWidget *m_appBarArea = nullptr;
    FadeBox *m_barSwitcher = nullptr;
    QWidget *m_normalBar = nullptr;
    QWidget *m_searchBar = nullptr;
    QHBoxLayout *m_leadingSlot = nullptr;
    QLabel *m_titleLabel = nullptr;
    QHBoxLayout *m_actionRow = nullptr;
    IconButton *m_searchButton = nullptr;
    IconButton *m_impliedBack = nullptr;
    QWidget *m_leadingShown = nullptr;
    QLineEdit *m_searchField = nullptr;
    LinearProgress *m_loadingBar = nullptr;
    QWidget *m_keywordArea = nullptr;
    FlowLayout *m_keywordFlow = nullptr;
    FadeScaleBox *m_fabSlot = nullptr;
    QWidget *m_bottomNavigationBar = nullptr;
    QList<QWidget *> m_shownActions;
    QHash<QWidget *, QPointer<QObject>> m_lenders; // control -> its page-side parent
    bool m_watchingNavigator = false;
};

using CommonScaffoldState = CommonScaffold;

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>>
CommonScaffold::loadingRun(QCoro::Task<T> task, std::optional<QString> title) {
    QPointer<CommonScaffold> self(this);
    setLoading(true);
    std::exception_ptr failure;
    try {
        T result = co_await task;
        if (self)
            self->setLoading(false);
        co_return std::optional<T>(std::move(result));
    } catch (...) {
        failure = std::current_exception();
    }
    const QString message = describeError(failure);
    commonPrint().log(QStringLiteral("loadingRun failed: ") + message);
    if (self) {
        self->reportFailure(message, title);
        self->setLoading(false);
    }
    co_return std::nullopt;
}

} // namespace tw
