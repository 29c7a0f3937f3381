// bench-support-pages: how long the UI thread is held when a ticket of 2,000
// messages opens and scrolls (the conversation's model and painted bubbles)
// and when 200 open notices (HTML and Markdown bodies sized to their
// content) open and scroll, against a plain list of the same texts and a
// plain column of labels. A scroll frame may take at most 16 ms.
#include "page_bench.h"

#include "pages/support/conversation_view.h"
#include "pages/support/notice_card.h"

#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

namespace tw::bench {

namespace {

// The goal text in printAgainstPlain spells this number out, so the two have to change together.
constexpr double kFrameMs = 16;

// The phrase comes 3 to 19 times depending on the index (index 20 gives 6), so the messages differ
// in length and wrap to different heights.
QString messageText(int i) {
    QString text = QStringLiteral("第 %1 条消息：").arg(i);
    for (int words = 0; words < 3 + i % 17; ++words)
        text += QStringLiteral("the connection drops every few minutes ");
    return text;
}

// Messages lie a minute apart, oldest first, and alternate between the two sides, starting with
// the user's own.
QList<TicketMessage> messages(int count) {
    QList<TicketMessage> list;
    for (int i = 0; i < count; ++i) {
        TicketMessage m;
        m.message = messageText(i);
        m.createdAt = 1765000000 + i * 60;
        m.isMe = i % 2 == 0;
        list << m;
    }
    return list;
}

// Even indexes give an HTML body and odd ones Markdown, so both kinds of rendering are in each
// run. Each notice is an hour older than the one before it.
Json notice(int i) {
    const bool html = i % 2 == 0;
    const std::string body = html ? "<p>第 " + std::to_string(i) +
                                        " 条公告：<b>全部套餐</b>八折，详见<a "
                                        "href=\"https://example.com\">活动页面</a>。</p>"
                                        "<ul><li>年付再送一个月</li><li>邀请好友得佣金</li></ul>"
                                  : "## 第 " + std::to_string(i) +
                                        " 条公告\n\n- 修复若干问题\n- 新增 *工单* 页面\n\n"
                                        "线路维护将在凌晨进行，**请提前安排**。";
    return Json{{"title", "公告 " + std::to_string(i)},
                {"content", body},
                {"show", 1},
                {"created_at", 1765000000 - i * 3600}};
}

// Scrolls the area from top to bottom a page at a time; each step is a frame.
void scrollFrames(QWidget &window, QAbstractScrollArea &area, Runs &frames) {
    QScrollBar *bar = area.verticalScrollBar();
    // Going back to the top happens outside the timed steps, so it is not counted as a frame.
    bar->setValue(0);
    settle();
    // The bar clamps its value, so the last step lands on the maximum and ends the loop. The
    // maximum is read again each time, which follows a range that changes during scrolling.
    // Content that fits the window has nothing to scroll and adds no frame.
    while (bar->value() < bar->maximum()) {
        frames.values << timed(window, [bar] { bar->setValue(bar->value() + bar->pageStep()); });
        // Bounds the loop if the end keeps moving away. The count is of the whole series, which
        // the rounds share.
        if (frames.values.size() > 4000)
            break;
    }
}

// Only scroll frames are held to the limit, and by the slowest frame of the app's widget; the
// plain widget's figures are there for comparison. An opening passes whatever its time.
void printAgainstPlain(const QString &name, const Runs &app, const Runs &base, bool isFrame) {
    printCompared(name, app, base,
                  isFrame ? QStringLiteral("every frame <= 16 ms") : QStringLiteral("reported"),
                  !isFrame || app.max() <= kFrameMs);
}

int run() {
    const Pace pace = paceFromEnvironment();
    const int rounds = pace == Pace::full ? 5 : pace == Pace::quick ? 2 : 1;
    const int messageCount = pace == Pace::smoke ? 200 : 2000;
    const int noticeCount = pace == Pace::smoke ? 20 : 200;
    // Made once and before the timing, so building the texts does not count towards opening a
    // ticket. The plain list gets exactly the same texts.
    const QList<TicketMessage> conversation = messages(messageCount);
    QStringList plainTexts;
    for (const TicketMessage &m : conversation)
        plainTexts << m.message;

    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is shown before the first round, so that its own first display is not charged to
    // whichever widget opens first.
    window.show();
    settle();

    Runs ticketOpen, ticketBaseOpen, ticketFrames, ticketBaseFrames;
    Runs noticeOpen, noticeBaseOpen, noticeFrames, noticeBaseFrames;
    // Each round builds the four widgets anew and deletes each before the next is made, so every
    // opening starts from a fresh widget and only one at a time fills the window. The series
    // collect the samples of all rounds.
    for (int round = 0; round < rounds; ++round) {
        // The ticket and its plain list.
        {
            auto *plain = new QListView(&window);
            auto *model = new QStringListModel(plain);
            plain->setWordWrap(true);
            // In pixels the page step is about the height of the view, as in the scroll areas; by
            // items it would count rows, and the frames would not compare.
            plain->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            // A child made in a visible window stays hidden until it is shown, which the layout
            // sees to, so adding it belongs to the timed opening.
            ticketBaseOpen.values << timed(window, [&] {
                model->setStringList(plainTexts);
                plain->setModel(model);
                layout->addWidget(plain);
            });
            scrollFrames(window, *plain, ticketBaseFrames);
            // Deleting the list also takes it out of the layout and deletes its model, which is
            // its child.
            delete plain;
        }
        {
            auto *view = new ConversationView(&window);
            ticketOpen.values << timed(window, [&] {
                view->setMessages(conversation);
                layout->addWidget(view);
            });
            scrollFrames(window, *view, ticketFrames);
            delete view;
        }
        // The notices, all open, and a plain column of their texts.
        {
            auto *area = new QScrollArea(&window);
            area->setWidgetResizable(true);
            noticeBaseOpen.values << timed(window, [&] {
                // Needs no parent here: setWidget below hands the column to the area, and deleting
                // the area deletes the labels too.
                auto *column = new QWidget;
                auto *rows = new QVBoxLayout(column);
                for (int i = 0; i < noticeCount; ++i) {
                    // The notice is built inside the timed step here and for the cards below, so
                    // both sides carry that cost. QLabel detects HTML by itself, so even bodies
                    // show as rich text while Markdown shows as its source.
                    auto *label =
                        new QLabel(QString::fromStdString(notice(i)["content"].get<std::string>()));
                    label->setWordWrap(true);
                    rows->addWidget(label);
                }
                area->setWidget(column);
                layout->addWidget(area);
            });
            scrollFrames(window, *area, noticeBaseFrames);
            delete area;
        }
        {
            auto *area = new QScrollArea(&window);
            area->setWidgetResizable(true);
            noticeOpen.values << timed(window, [&] {
                auto *column = new QWidget;
                auto *rows = new QVBoxLayout(column);
                rows->setSpacing(8);
                for (int i = 0; i < noticeCount; ++i) {
                    auto *card = new NoticeCard(notice(i), column);
                    // Opened before the column goes into the area, so the timing covers laying out
                    // the full bodies.
                    card->setExpanded(true);
                    rows->addWidget(card);
                }
                area->setWidget(column);
                layout->addWidget(area);
            });
            scrollFrames(window, *area, noticeFrames);
            delete area;
        }
    }
    printAgainstPlain(QStringLiteral("support: 2,000-message ticket, opening"), ticketOpen,
                      ticketBaseOpen, false);
    printAgainstPlain(QStringLiteral("support: 2,000-message ticket, scroll frame"), ticketFrames,
                      ticketBaseFrames, true);
    printAgainstPlain(QStringLiteral("support: 200 open notices, opening"), noticeOpen,
                      noticeBaseOpen, false);
    printAgainstPlain(QStringLiteral("support: 200 open notices, scroll frame"), noticeFrames,
                      noticeBaseFrames, true);
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    // The bubbles and cards in the app's style and palette, and with motion
    // as the system has it: drawn as the customer sees them.
    tw::bench::PageBenchOptions options;
    options.reducedMotion = false;
    options.installTheme = true;
    return tw::bench::runPageBench("bench-support-pages", argc, argv, tw::bench::run, options);
}
