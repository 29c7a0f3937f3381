#include "widgets/options_dialog.h"

#include "widgets/list_item.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

namespace {

constexpr int kContentWidth = 250;

// A scroll area as tall as its content wants (the dialog route shortens it
// when the window is lower).
class FittingScrollArea : public QScrollArea {
public:
    QSize sizeHint() const override {
        const QWidget *inner = widget();
        const QSize content = inner ? inner->sizeHint() : QSize();
        return {content.width(), content.height()};
    }
};

} // namespace

OptionsDialog::OptionsDialog(const QString &title, const QStringList &texts, int selectedIndex,
                             QWidget *parent)
    : OptionsDialog(title, texts, selectedIndex, new FittingScrollArea, parent) {}

OptionsDialog::OptionsDialog(const QString &title, const QStringList &texts, int selectedIndex,
                             QWidget *content, QWidget *parent)
    : AlertDialog(title, content, {}, parent) {
    setContentPadding(QMargins(8, 16, 8, 16));
    auto *scroll = static_cast<QScrollArea *>(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFixedWidth(kContentWidth);
    scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < texts.size(); ++i) {
        ListItemOptions options;
        options.title = listText(texts[i]);
        options.insets = rowInsets::radioOption;
        options.horizontalTitleGap = 8;
        auto *row =
            new ListItem(options, RadioRow{i == selectedIndex, [this, i] { closeRoute(this, i); }});
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on
    // The keyboard starts on the value the row holds (the dialog route gives
    // the focus to its content's proxy).
    if (selectedIndex >= 0 && selectedIndex < m_rows.size())
        setFocusProxy(m_rows[selectedIndex]->tile());
}

} // namespace tw
