// The container transform: rows that grow into pages.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/open_container.h"
#include "widgets/painted_button.h"
#include "widgets/scaffold.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

using namespace tw;

// A plain settings row: icon, title, chevron; Enter, Space or a press open it.
class Row : public PaintedButton {
public:
    // The text, icon and chevron are child widgets placed by the layout, so the button itself has
    // only its highlight left to paint.
    Row(const QString &icon, const QString &title, QWidget *parent)
        : PaintedButton(title, parent) {
        setText(title);
        setToolTip(QString());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(56);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        row->addWidget(new IconView(icon, 24));
        auto *label = new QLabel(title);
        label->setFont(textTheme(this).bodyLarge.font);
        // Stretch 1 gives the label the spare width, which pushes the chevron to the end of the
        // row.
        row->addWidget(label, 1);
        row->addWidget(new IconView(QStringLiteral("chevron_right"), 24));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // A row that is neither focused nor hovered paints nothing, and the page behind it shows
        // through.
        if (!hasFocus() && !underMouse())
            return;
        QPainter painter(this);
        QColor layer = colorScheme(this).onSurface;
        // Focus wins over hover: a row with both gets the 0.12 layer, and only a row that is
        // merely hovered gets 0.08.
        layer.setAlphaF(hasFocus() ? 0.12f : 0.08f);
        painter.fillRect(rect(), layer);
    }
};

// Hands the container two builders, one for the closed row and one for the page. Both capture
// their strings by value, because the reference parameters may be gone by the time a builder runs.
OpenContainer *containerRow(const QString &icon, const QString &title) {
    return new OpenContainer(
        [icon, title](QWidget *parent, OpenContainer::OpenAction open) {
            auto *row = new Row(icon, title, parent);
            QObject::connect(row, &QAbstractButton::clicked, row, [open] { open(); });
            return row;
        },
        [title](QWidget *parent, OpenContainer::CloseAction close) {
            auto *body = gallery::column({new QLabel(QStringLiteral("The page of ") + title)});
            // The scaffold's close callback is tied to the container's close action, which gets an
            // empty argument, so leaving the page reports no value.
            return CommonScaffold::open(
                body, title, [close] { close({}); }, parent);
        });
}

QWidget *openContainerPage(QWidget *parent) {
    auto *list =
        gallery::column({containerRow(QStringLiteral("settings"), appLocalizations().general()),
                         containerRow(QStringLiteral("lan"), appLocalizations().network()),
                         containerRow(QStringLiteral("dns"), QStringLiteral("DNS")),
                         containerRow(QStringLiteral("info"), appLocalizations().about())});
    return gallery::framed(appLocalizations().tools(), list, parent);
}

TW_GALLERY_PAGE(
    open_container, 90, "Container transform",
    [](tw::gallery::PageContext &context) { return openContainerPage(context.parent); },
    gallery::Shot{QStringLiteral("open"), [](QWidget *page) {
                      // The search goes by type alone, so one of the four rows is opened without
                      // being named. The shot does nothing if no container is found.
                      if (auto *container = page->findChild<OpenContainer *>()) {
                          QCoro::Task<void> ignored = container->openContainer();
                      }
                  }});

} // namespace
