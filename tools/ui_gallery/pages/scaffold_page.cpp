// The page frame: a page that hands the frame its actions, its floating
// button and its search through the page contract; keywords, loadingRun.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/page_contract.h"
#include "widgets/scaffold.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

#include <stdexcept>

namespace {

using namespace tw;
using namespace std::chrono_literals;

// Shows both directions of the page contract. The frame asks the page for its actions, floating
// button and handlers through the overrides, while the page reaches the frame with
// commonScaffoldState() to add keywords or to run a task under loadingRun.
class DemoPage : public QWidget, public PageContract {
public:
    explicit DemoPage(QWidget *parent = nullptr)
        : QWidget(parent) {
        m_refresh = new IconButton(QStringLiteral("refresh"), appLocalizations().refresh(), this);
        m_sort = new IconButton(QStringLiteral("sort"), QStringLiteral("Sort"), this);
        m_add = new FloatingButton(QStringLiteral("add"), appLocalizations().add(), this);
        // These buttons are children of the page but not in its layout. Left visible, they would
        // appear over the page's top corner. The casts give the braced list one element type.
        for (QWidget *w : {static_cast<QWidget *>(m_refresh), static_cast<QWidget *>(m_sort),
                           static_cast<QWidget *>(m_add)})
            w->hide();
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 16);
        layout->setSpacing(12);
        m_status = new QLabel(QStringLiteral("—"), this);
        m_status->setWordWrap(true);
        layout->addWidget(m_status);
        auto *keyword = new QLineEdit(this);
        keyword->setPlaceholderText(QStringLiteral("Keyword"));
        keyword->setAccessibleName(QStringLiteral("Keyword"));
        layout->addWidget(keyword);
        auto *addKeyword = new TextButton(QStringLiteral("Add keyword"), this);
        layout->addWidget(addKeyword, 0, Qt::AlignLeading);
        // The frame is looked up at the click, not in the constructor, because the page is built
        // before it is put into a frame. Without a frame, or with an empty field, nothing is
        // added.
        connect(addKeyword, &QAbstractButton::clicked, this, [this, keyword] {
            if (auto *frame = commonScaffoldState(this); frame && !keyword->text().isEmpty())
                frame->addKeyword(keyword->text());
        });
        auto *run = new FilledButton(QStringLiteral("Run a 2 s task"), this);
        auto *fail = new TextButton(QStringLiteral("Run a failing task"), this);
        layout->addWidget(run, 0, Qt::AlignLeading);
        layout->addWidget(fail, 0, Qt::AlignLeading);
        // The task is kept in m_task; a later press of either button replaces it.
        connect(run, &QAbstractButton::clicked, this, [this] { m_task = runTask(false); });
        connect(fail, &QAbstractButton::clicked, this, [this] { m_task = runTask(true); });
        layout->addStretch(1);
    }

    // Hands out the same two buttons on each call and creates none.
    QList<QWidget *> actions() const override { return {m_refresh, m_sort}; }
    QWidget *floatingActionButton() const override { return m_add; }
    // The handler captures the label pointer, not the page. Searching for "hong kong" makes the
    // label read "Search: hong kong".
    SearchHandlerHandle onSearch() const override {
        return std::make_shared<const SearchHandler>(
            [label = m_status](const QString &text) { label->setText("Search: " + text); });
    }
    // Joins the keywords it is given, so DIRECT and example.com show as "Keywords: DIRECT,
    // example.com".
    KeywordsHandler onKeywordsUpdate() const override {
        return [label = m_status](const QStringList &keywords) {
            label->setText("Keywords: " + keywords.join(", "));
        };
    }

    // Runs a two-second job through the frame's loadingRun and shows what comes back. Without a
    // frame it ends at once and leaves the label alone.
    [[nodiscard]] QCoro::Task<void> runTask(bool failing) {
        CommonScaffold *frame = commonScaffoldState(this);
        if (!frame)
            co_return;
        // The lambda captures nothing and takes the flag as a parameter, which is copied into the
        // coroutine's own state and so remains valid across the sleep.
        auto work = [](bool fail) -> QCoro::Task<int> {
            auto sleeping = QCoro::sleepFor(2s);
            co_await sleeping;
            // Thrown after the wait, so the failure comes from a task that is already running. It
            // is carried in the task to whoever awaits it, not thrown at the call to work().
            if (fail)
                throw std::runtime_error("the demo task failed on purpose");
            co_return 42;
        };
        QCoro::Task<std::optional<int>> running = frame->loadingRun(work(failing));
        const std::optional<int> result = co_await running;
        // The optional separates the two outcomes: a finished job shows "Result: 42", an empty one
        // "No result".
        m_status->setText(result ? QStringLiteral("Result: %1").arg(*result)
                                 : QStringLiteral("No result"));
    }

private:
    IconButton *m_refresh;
    IconButton *m_sort;
    FloatingButton *m_add;
    QLabel *m_status;
    // Empty until the first run.
    std::optional<QCoro::Task<void>> m_task;
};

// Gives null when the widget is not a CommonScaffold, which the shots check before using it.
CommonScaffold *frameOf(QWidget *page) {
    return qobject_cast<CommonScaffold *>(page);
}

TW_GALLERY_PAGE(
    scaffold, 30, "Page frame",
    [](tw::gallery::PageContext &context) -> QWidget * {
        // The page is created without a parent and handed to framed() first; initPageState() then
        // gets the page itself, not the frame. The frame is what is returned, and so what
        // frameOf() can cast.
        auto *page = new DemoPage;
        auto *frame = gallery::framed(appLocalizations().settings(), page, context.parent);
        initPageState(page);
        return frame;
    },
    gallery::Shot{QStringLiteral("search"),
                  [](QWidget *page) {
                      if (CommonScaffold *frame = frameOf(page)) {
                          // Search mode is entered before the text is set, so the field is filled
                          // while the search is open.
                          frame->enterSearching();
                          frame->searchField()->setText(QStringLiteral("hong kong"));
                      }
                  }},
    gallery::Shot{QStringLiteral("keywords"), [](QWidget *page) {
                      if (CommonScaffold *frame = frameOf(page)) {
                          frame->addKeyword(QStringLiteral("DIRECT"));
                          frame->addKeyword(QStringLiteral("example.com"));
                          frame->addKeyword(QStringLiteral("192.168.1.10"));
                      }
                  }});

} // namespace
