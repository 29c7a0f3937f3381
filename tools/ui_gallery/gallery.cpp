/*
 * Keeps the list of registered gallery pages and shows one of them at a time in a window. Page
 * files add themselves through registerPage during static initialization, and the window's
 * constructor reads the sorted list once to fill its rows. A row change and a direct call both go
 * through showPage, which records the id and lets rebuild make a new navigator and page. A
 * language change rebuilds the current page as well, while a brightness change only replaces the
 * colour scheme of the shared theme.
 */
#include "gallery.h"

#include "l10n/app_localizations.h"
#include "l10n/toolkit_locale.h"
#include "models/color_schemes.h"
#include "widgets/modal_route.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"
#include "widgets/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tw::gallery {

namespace {
// The list is a function-local static because pages register from static initializers in several
// files, whose order is not fixed. It is constructed on the first call, whichever file comes
// first.
QList<Page> &registry() {
    static QList<Page> pages;
    return pages;
}

// The pointer leads into the registry itself, so use it at once: a later registerPage may move the
// elements. An unknown id gives nullptr, and of two pages with the same id the one registered
// first is found.
const Page *findPage(const QString &id) {
    const QList<Page> &all = registry();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Page &p) { return p.id == id; });
    return it == all.end() ? nullptr : &*it;
}
} // namespace

// The result is there so that TW_GALLERY_PAGE can initialize a static with it, which makes the
// registration run before main.
bool registerPage(Page page) {
    registry().append(std::move(page));
    return true;
}

// Sorts a copy. Registration order depends on how the files are linked, so the id breaks ties:
// order 30 comes before 160, and two pages with order 30 follow their ids.
QList<Page> pages() {
    QList<Page> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const Page &a, const Page &b) {
        return a.order != b.order ? a.order < b.order : a.id < b.id;
    });
    return sorted;
}

QWidget *framed(const QString &title, QWidget *body, QWidget *parent) {
    CommonScaffold::Options options;
    options.body = body;
    options.title = title;
    return new CommonScaffold(options, parent);
}

QWidget *column(const QList<QWidget *> &widgets, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setAccessibleName(QStringLiteral("Content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent: setWidget below hands it to the scroll area, and the layout makes
    // each added widget a child of it.
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);
    for (QWidget *widget : widgets) {
        // Buttons keep their own width, at the start edge.
        if (qobject_cast<QAbstractButton *>(widget))
            layout->addWidget(widget, 0, Qt::AlignLeading);
        else
            layout->addWidget(widget);
    }
    // Takes the spare height, so a short column stays at the top instead of spreading out.
    layout->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

QWidget *heading(const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(theme().textTheme().titleSmall.font);
    return label;
}

void applyBrightness(bool dark) {
    const Brightness brightness = dark ? Brightness::dark : Brightness::light;
    theme().setColorScheme(
        ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), brightness));
}

// Handling one event can post another, such as a layout request, so several rounds run. Their
// number is fixed, so the function returns even if something keeps posting. The second set
// delivers what finishing the backdrops has caused.
void settle(QWidget *window) {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    for (auto *nav : window->findChildren<Navigator *>())
        for (Route *route : nav->routes())
            if (auto *modal = qobject_cast<ModalRoute *>(route))
                modal->finishBackdrop();
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// Builds the list, the switches and an empty host; no page is shown until showPage is called.
GalleryWindow::GalleryWindow(QWidget *parent)
    : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tidewell UI gallery"));
    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *side = new QWidget(central);
    side->setFixedWidth(200);
    auto *sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(8, 8, 8, 8);
    m_list = new QListWidget(side);
    m_list->setAccessibleName(QStringLiteral("Pages"));
    m_list->setFrameShape(QFrame::NoFrame);
    for (const Page &page : pages()) {
        auto *item = new QListWidgetItem(page.title, m_list);
        // The row carries the page's id, so a selection finds its page without relying on
        // positions or titles.
        item->setData(Qt::UserRole, page.id);
    }
    sideColumn->addWidget(m_list, 1);
    auto *dark = new QCheckBox(QStringLiteral("Dark"), side);
    auto *persian = new QCheckBox(QStringLiteral("فارسی"), side);
    persian->setAccessibleName(QStringLiteral("Persian"));
    sideColumn->addWidget(dark);
    sideColumn->addWidget(persian);
    connect(dark, &QCheckBox::toggled, this, &GalleryWindow::setDark);
    connect(persian, &QCheckBox::toggled, this,
            [this](bool on) { setLanguage(on ? QStringLiteral("fa") : QStringLiteral("en")); });
    row->addWidget(side);
    m_host = new QWidget(central);
    auto *hostLayout = new QVBoxLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_host, 1);
    setCentralWidget(central);
    // The row is -1 when the list has no current item.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            showPage(m_list->item(row)->data(Qt::UserRole).toString());
    });
    resize(1100, 720);
}

// An unknown id returns false and leaves the current page alone. Showing the current id again
// builds it afresh, which saveShots relies on.
bool GalleryWindow::showPage(const QString &id) {
    if (!findPage(id))
        return false;
    m_current = id;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == id && m_list->currentRow() != i) {
            // Without the blocker, setCurrentRow would emit currentRowChanged, whose handler calls
            // showPage again, and the page would be built twice.
            QSignalBlocker block(m_list);
            m_list->setCurrentRow(i);
        }
    rebuild();
    return true;
}

void GalleryWindow::rebuild() {
    // A fresh navigator per page: nothing another page opened stays.
    if (m_navigator) {
        // deleteLater takes effect only later, so the old navigator is hidden first; the host's
        // layout skips hidden widgets and gives the new one all the room.
        m_navigator->hide();
        m_navigator->deleteLater();
    }
    m_navigator = new Navigator(m_host);
    m_host->layout()->addWidget(m_navigator);
    const Page *page = findPage(m_current);
    if (!page)
        return;
    // The navigator is offered as the page's parent, so a page that uses it is destroyed together
    // with it.
    PageContext context{m_navigator};
    m_page = page->build(context);
    m_navigator->setInitialPage(m_page);
    m_navigator->show();
}

void GalleryWindow::setDark(bool dark) {
    applyBrightness(dark);
}

// The locale has to be applied before the rebuild, or the new page would read the old texts.
// Before the first showPage there is no current page and nothing to rebuild. A string that
// fromString can't read falls back to English.
void GalleryWindow::setLanguage(const QString &locale) {
    applyToolkitLocale(
        LocaleId::fromString(locale).value_or(LocaleId{QStringLiteral("en"), {}, {}}));
    if (!m_current.isEmpty())
        rebuild(); // texts are read when a page is built
}

} // namespace tw::gallery
